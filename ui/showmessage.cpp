#include "showmessage.h"

#include "euc2uni.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QWindow>

void ShowMessage(const QString &text, QWidget *parent) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Ok, parent);
    box.setObjectName("ShowMessage");
    box.exec();
}

QString CannotOpen(const std::string &file) {
    return TE2Uni::ConvertDirect(file) + QStringLiteral(" がオープンできません");
}

QString CannotOpen(const std::string &file, const std::string &why) {
    return CannotOpen(file) + QStringLiteral("\n'") + TE2Uni::ConvertDirect(file) +
           QStringLiteral("' ") + QString::fromStdString(why);
}

namespace {

// A box or a dialog: whatever asks the player something or tells something to be read.
bool IsBox(const QWidget &window) {
    return qobject_cast<const QDialog *>(&window) != nullptr;
}

} // namespace

TBoxesAbove::TBoxesAbove(QObject &owner) : QObject(&owner) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool TBoxesAbove::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::ZOrderChange) return false;
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !window->isWindow()) return false;
    if (IsBox(*window)) {
        // The window manager stacks a window by its layer first: a box of the main window's
        // normal layer would stand under the windows kept on top however it is raised. Told
        // before the window is first mapped, as the show event comes first.
        if (type == QEvent::Show && !(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
            window->overrideWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
            if (QWindow *handle = window->windowHandle()) handle->setFlags(window->windowFlags());
        }
        return false;
    }
    // One of the windows kept on top comes up: the boxes go over it once it has.
    if ((window->windowFlags() & Qt::WindowStaysOnTopHint) && !RaisePosted) {
        RaisePosted = true;
        QMetaObject::invokeMethod(
            this, [this] { RaiseBoxes(); }, Qt::QueuedConnection);
    }
    return false;
}

void TBoxesAbove::RaiseBoxes() {
    RaisePosted = false;
    QWidget *modal = QApplication::activeModalWidget();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != modal && window->isVisible() && IsBox(*window)) window->raise();
    // The question being answered stands above the other boxes.
    if (modal && modal->isVisible()) modal->raise();
}
