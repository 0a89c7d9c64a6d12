#include "game.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

TGame::TGame() : TGame(TOptions{}) {}

TGame::TGame(TOptions options) : Options(options) {
    // Each game begins as a fresh install's: a choice of the configuration an earlier game in this
    // process made is remembered in the desktop's settings. The saving switch a test sets stays.
    QSettings(QSettings::UserScope, "Lunaletta", "Lunaletta").remove("config");
    if (Options.Shutter) Picture("shuter01.bmp", {573, 129}, QColor(90, 90, 90));
    if (Options.MessageBack) Picture("mesback.bmp", {585, 137}, QColor(20, 40, 160));
    // A queued call that looks for a box each few milliseconds, also inside the loops of modal
    // boxes that start-up and the story's hand-overs run.
    BoxAnswerer.setInterval(5);
    QObject::connect(&BoxAnswerer, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        Boxes << box->text();
        if (OnBox) OnBox(*box);
        if (Options.AnswerBoxes && box->isVisible()) box->button(QMessageBox::Ok)->click();
    });
    BoxAnswerer.start();
}

TGame::~TGame() {
    BoxAnswerer.stop();
    Forms.reset();
}

void TGame::Picture(const std::string &name, QSize size, QColor colour) const {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(QString::fromStdString((Dir.Path / name).string()), "BMP");
}

void TGame::Start() {
    Forms = std::make_unique<TForms>();
    Main().MainMessage->PieceDrawn = [this](const QString &piece, QRect) { MainText += piece; };
    MessageWindow().WinMessage->PieceDrawn = [this](const QString &piece, QRect) {
        WinText += piece;
    };
    Main().show();
    Main().StartStory();
}

void TGame::Click(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool TGame::WaitFor(const std::function<bool()> &condition, int milliseconds) {
    return QTest::qWaitFor(condition, milliseconds);
}
