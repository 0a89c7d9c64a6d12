#pragma once

#include "forms.h"
#include "scenario_dir.h"

#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

// One game for a test: a scenario folder with the fixed pictures, the program's forms made in it
// as start-up makes them, and the story started. Every message box is answered as it comes up,
// from a queued call, and its text kept; the text each message view draws is kept too.
class TGame {
public:
    struct TOptions {
        bool Shutter = true;     // write "shuter01.bmp"
        bool MessageBack = true; // write "mesback.bmp"
        bool AnswerBoxes = true; // close each message box at once
    };
    // A box shown inside the story's hand-over runs its own loop below which the test waits, so
    // whatever a test does while one is open it does from here; the box is closed afterwards
    // when AnswerBoxes is set.
    std::function<void(QMessageBox &)> OnBox;

    TGame();
    explicit TGame(TOptions options);
    ~TGame();

    // Writes a script file; the UTF-8 text is stored as EUC-JP.
    void Write(const std::string &name, const std::string &utf8) const { Dir.Write(name, utf8); }
    // Writes a picture of the size filled with the colour.
    void Picture(const std::string &name, QSize size, QColor colour) const;

    // Makes the forms and starts the story.
    void Start();

    TDorazuMain &Main() const { return *Forms->Main; }
    TMessageWindow &MessageWindow() const { return *Forms->MessageWindow; }

    // A click on the widget, as the player makes it.
    static void Click(QWidget *widget);
    // Runs the event loop until the condition holds; false when 5 s went by first.
    static bool WaitFor(const std::function<bool()> &condition, int milliseconds = 5000);

    TScenarioDir Dir;
    TOptions Options;
    std::unique_ptr<TForms> Forms;
    QStringList Boxes; // texts of the message boxes shown, in order
    QString MainText;  // what MainMessage drew, piece by piece
    QString WinText;   // what WinMessage drew

private:
    QTimer BoxAnswerer;
};
