/*
 * Sets up the game that the letter tests drive. TLetterGame writes header, footer, shutter and
 * message-back pictures of known colours into a scenario folder, and Play then writes the title
 * script, makes the forms and starts the story. TModalAnswers checks the active modal widget every
 * 5 ms and answers the expected ones in order, so dialogs opened inside a modal loop get answered
 * while the test's own code is blocked. Answers.Expect must therefore be called before Play or
 * before the call that opens the dialog. The free helpers wait on conditions, deliver drops, click
 * buttons by their text and read pixels from picture controls.
 */
#include "letters_fixture.h"

#include "euc.h"
#include "picture.h"
#include "qmb_select.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

// The timer starts here, so Look runs every 5 ms from the moment the game exists, including inside
// nested modal loops that still process timer events.
TModalAnswers::TModalAnswers() {
    connect(&Timer, &QTimer::timeout, this, &TModalAnswers::Look);
    Timer.start(5);
}

// Steps is first in, first out: tests must call Expect in the order the dialogs appear, and two
// dialogs of one name need two calls.
void TModalAnswers::Expect(const QString &objectName, TAnswer answer) {
    Steps.push_back({objectName, std::move(answer)});
}

void TModalAnswers::Look() {
    QWidget *modal = QApplication::activeModalWidget();
    // Nothing is modal yet, or the modal widget is not shown yet; the next tick looks again.
    if (!modal || !modal->isVisible()) return;
    // A name that differs from the front step, or any modal once no steps are left, counts as
    // unexpected. It is recorded and closed so the story's loop ends instead of hanging, unless
    // LeaveOthers leaves it for the test.
    if (Steps.empty() || Steps.front().Name != modal->objectName()) {
        if (LeaveOthers) return;
        Unexpected << modal->objectName();
        modal->close();
        return;
    }
    // The step comes off the queue before its answer runs. A Look that fires again while the
    // answer is still working, such as inside a loop the answer starts, then sees the next step
    // instead of answering this one twice.
    TStep step = std::move(Steps.front());
    Steps.pop_front();
    step.Answer(modal);
}

TLetterGame::TLetterGame() {
    // Each game begins as a fresh install's: a choice of the configuration an earlier game in this
    // process made is remembered in the desktop's settings. The saving switch a test sets stays.
    QSettings(QSettings::UserScope, "Lunaletta", "Lunaletta").remove("config");
    // 573 wide with the heights that tests add up; for example, header 48 plus footer 24 plus
    // three strips is the height a three-line letter must have.
    WritePicture("header.bmp", {573, HeaderHeight}, HeaderColour);
    WritePicture("footer.bmp", {573, FooterHeight}, FooterColour);
    // A 129-high picture of ShutterColour is how the tests recognise a closed pad.
    WritePicture("shuter01.bmp", {573, 129}, ShutterColour);
    WritePicture("mesback.bmp", {585, 137}, QColor(0x20, 0x20, 0x40));
}

TLetterGame::~TLetterGame() {
    // In the body the reset runs before any member is destroyed, Answers and its timer included.
    // Main and Selecter point into Forms and dangle from here on.
    Forms.reset(); // joins the story before the folder goes
}

// Saves a solid RGB32 image as BMP at Dir.Path/name. Tests call it for their own pictures before
// MakeForms.
void TLetterGame::WritePicture(const std::string &name, QSize size, QColor colour) const {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(QString::fromStdString((Dir.Path / name).string()), "BMP");
}

void TLetterGame::MakeForms() {
    // Main and Selecter are raw pointers into Forms. They stay valid only while Forms lives, and a
    // second call replaces the forms and refreshes both pointers.
    Forms = std::make_unique<TForms>();
    Main = Forms->Main.get();
    Selecter = Forms->Selecter.get();
}

void TLetterGame::Play(const std::string &title) {
    // The script must exist in the folder before StartStory reads it.
    Dir.Write("title.mle", title);
    MakeForms();
    Main->StartStory();
    Main->show();
}

bool Until(const std::function<bool()> &condition, int milliseconds) {
    // Events are processed while it waits, so the Answers timer and the story's hand-overs keep
    // running. The result is the condition's last value.
    return QTest::qWaitFor(condition, milliseconds);
}

// Unlike a drop delivered by the window system, this targets the widget itself at its centre and
// never looks for a parent that accepts drops.
bool DropOn(QWidget *target, const QMimeData &data) {
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag-enter ends the drop, as it does for a real drag.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(centre), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    // The drop starts unaccepted, so only a handler that accepts it makes the result true.
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void ClickButton(QWidget *dialog, const QString &text) {
    // The first descendant button whose text matches exactly is clicked.
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    // With no match, the failure is non-fatal and the dialog is closed so its modal loop ends
    // instead of hanging the test.
    ADD_FAILURE() << "no button " << text.toStdString();
    dialog->close();
}

QColor ShownAt(const QWidget *control, int x, int y) {
    const auto *picture = qobject_cast<const TPictureControl *>(control);
    // Reads the control's Shown() image, so the coordinates are pixels of what the control
    // displays.
    return QColor(picture->Shown().pixel(x, y));
}

std::string Text(const std::string &euc) {
    return Readable(euc);
}
