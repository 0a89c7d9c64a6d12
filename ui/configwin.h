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
// letters, whether event messages appear in the message window or over the picture screen, and
// music. Not modal; every change acts at once and is remembered for the next start.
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

    // At start-up: music on when the player left it on.
    void PlayRememberedMusic();

protected:
    // The font lists are filled, and the music box learns whether it can play, when the dialog
    // is opened, not at start-up.
    void showEvent(QShowEvent *event) override;

private slots:
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void ComboBox3Change(int index);
    void CheckBox1Click();
    void CheckBox2Click();
    void Button1Click();

private:
    // The music box can be ticked only when a synthesizer and a SoundFont are there; its tooltip
    // says what is missing otherwise.
    void ShowMusicAvailable();
    // Every choice kept in the desktop's settings, as the player has just changed one.
    void Remember();

    TDorazuMain &Main;
    TMessageWindow &MessageWindow;
    bool FontsListed = false;
};
