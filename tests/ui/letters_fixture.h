#pragma once

#include "forms.h"
#include "scenario_dir.h"

#include <QColor>
#include <QImage>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QMimeData;

// Answers the modal dialogs that the story opens inside its hand-over, in the order the test
// expects them. A modal loop keeps the test's own code from running until it ends, so the answers
// are given from a timer that looks at the active modal widget.
class TModalAnswers : public QObject {
public:
    using TAnswer = std::function<void(QWidget *)>;

    TModalAnswers();
    // Expects a modal widget of the object name next and answers it.
    void Expect(const QString &objectName, TAnswer answer);
    bool Done() const { return Steps.empty(); }
    // Object names of modal widgets that came out of order; they were closed unless LeaveOthers.
    QStringList Unexpected;
    bool LeaveOthers = false;

private:
    struct TStep {
        QString Name;
        TAnswer Answer;
    };
    std::deque<TStep> Steps;
    QTimer Timer;
    void Look();
};

// The game on a scenario written by the test: the real forms in a temporary folder with letter
// paper pictures of known colours.
class TLetterGame {
public:
    static inline const QColor HeaderColour{0x30, 0x60, 0xC0};
    static inline const QColor FooterColour{0x20, 0xA0, 0x40};
    static inline const QColor ShutterColour{0x80, 0x80, 0x80};
    static constexpr int HeaderHeight = 48;
    static constexpr int FooterHeight = 24;

    TLetterGame();
    ~TLetterGame();

    // Writes "title.mle" from UTF-8 text, makes the forms and starts the story.
    void Play(const std::string &title);
    // Makes the forms without a story.
    void MakeForms();

    void WritePicture(const std::string &name, QSize size, QColor colour) const;

    TScenarioDir Dir;
    std::unique_ptr<TForms> Forms;
    TDorazuMain *Main = nullptr;
    TSelecter *Selecter = nullptr;
    TModalAnswers Answers;
};

// Waits, processing events, until the condition holds; false after the time.
bool Until(const std::function<bool()> &condition, int milliseconds = 15000);
// Sends a drag entering the target and a drop there, as a drag from the palette would; true when
// the drop was taken.
bool DropOn(QWidget *target, const QMimeData &data);
// Clicks the dialog's button whose text is the given one.
void ClickButton(QWidget *dialog, const QString &text);
// The colour shown at the point of a picture control.
QColor ShownAt(const QWidget *control, int x, int y);
// A script text of the main window's lists as readable UTF-8.
std::string Text(const std::string &euc);
