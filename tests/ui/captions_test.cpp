// Every caption of every form fits in the room its component gives it, measured with the font the
// component actually draws in (the installed family that stands in for the one the form names).

#include "game.h"

#include "resdialog.h"
#include "sndaccept.h"
#include "snddialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <sstream>

namespace {

// The room a caption has and the room it takes, for one component.
struct TCaption {
    QString Text;
    QRect Room;
    QRect Taken;
};

TCaption LabelCaption(const QLabel &label) {
    const QFontMetrics metrics(label.font());
    const QRect room = label.contentsRect();
    if (label.wordWrap())
        return {
            label.text(), room,
            metrics.boundingRect(room, int(label.alignment()) | Qt::TextWordWrap, label.text())};
    return {label.text(), room, QRect(room.topLeft(), metrics.size(0, label.text()))};
}

TCaption ButtonCaption(const QAbstractButton &button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const bool check = qobject_cast<const QCheckBox *>(&button) != nullptr;
    const QRect room = button.style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, &button);
    const QFontMetrics metrics(button.font());
    return {button.text(), room, QRect(room.topLeft(), metrics.size(0, button.text()))};
}

// Every caption of the form that does not fit, one line each.
std::string CaptionsRunningOver(const QWidget &form) {
    std::ostringstream over;
    auto check = [&](const QWidget &component, const TCaption &caption) {
        if (caption.Text.isEmpty()) return;
        if (caption.Taken.width() <= caption.Room.width() &&
            caption.Taken.height() <= caption.Room.height())
            return;
        over << form.objectName().toStdString() << "." << component.objectName().toStdString()
             << " \"" << caption.Text.toStdString() << "\" in "
             << QFontInfo(component.font()).family().toStdString() << " "
             << component.font().pixelSize() << " px takes " << caption.Taken.width() << " x "
             << caption.Taken.height() << ", has " << caption.Room.width() << " x "
             << caption.Room.height() << "\n";
    };
    // A check box drawn over a sunken frame lies inside it.
    for (const QCheckBox *box : form.findChildren<QCheckBox *>())
        for (const QFrame *frame :
             box->parentWidget()->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<const QLabel *>(frame) &&
                frame->geometry().intersects(box->geometry()) &&
                !frame->geometry().marginsRemoved(QMargins(1, 1, 1, 1)).contains(box->geometry()))
                over << form.objectName().toStdString() << "." << box->objectName().toStdString()
                     << " runs past its frame " << frame->objectName().toStdString() << "\n";
    for (const QLabel *label : form.findChildren<QLabel *>())
        if (label->pixmap().isNull()) check(*label, LabelCaption(*label));
    for (const QAbstractButton *button : form.findChildren<QAbstractButton *>())
        if (qobject_cast<const QPushButton *>(button) || qobject_cast<const QCheckBox *>(button))
            check(*button, ButtonCaption(*button));
    return over.str();
}

TEST(Captions, EveryCaptionOfEveryFormFitsInItsComponent) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    // The mail pages take their font when they are first shown; measured as the player sees them.
    game.Main().MailManeger->show();
    // The story dialogs are made anew for each showing; one of each is measured here.
    TReceiveDialog receive(&game.Main());
    TSendDialog send(&game.Main());
    TDoSendAccept accept(&game.Main());
    const QWidget *forms[] = {&game.Main(),
                              game.Forms->Selecter.get(),
                              &game.MessageWindow(),
                              game.Forms->Config.get(),
                              game.Forms->Information.get(),
                              &receive,
                              &send,
                              &accept};
    int captions = 0;
    for (const QWidget *form : forms) {
        SCOPED_TRACE(form->objectName().toStdString());
        EXPECT_EQ(CaptionsRunningOver(*form), "");
        captions += int(form->findChildren<QLabel *>().size());
    }
    EXPECT_GT(captions, 10) << "the walk found the forms' labels";
}

} // namespace
