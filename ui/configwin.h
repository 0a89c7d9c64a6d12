#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TDorazuMain;
class TMessageWindow;

// The configuration dialog: the font family of event messages, received letters and posted
// letters, and whether event messages appear in the message window or over the picture screen.
// Not modal; every change acts at once and lasts for this run only.
class TZazaConfig : public QDialog {
    Q_OBJECT

public:
    TZazaConfig(TDorazuMain &main, TMessageWindow &messageWindow);

    QLabel *Label1;
    QComboBox *ComboBox1;
    QLabel *Label2;
    QComboBox *ComboBox2;
    QLabel *Label3;
    QComboBox *ComboBox3;
    QFrame *Bevel2;
    QCheckBox *CheckBox2;
    QFrame *Bevel1;
    QCheckBox *CheckBox1;
    QPushButton *Button1;

protected:
    // The font lists are filled when the dialog is first opened.
    void showEvent(QShowEvent *event) override;

private slots:
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void ComboBox3Change(int index);
    void CheckBox1Click();
    void Button1Click();

private:
    TDorazuMain &Main;
    TMessageWindow &MessageWindow;
    bool FontsListed = false;
};
