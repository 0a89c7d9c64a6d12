/*
 * Builds the about box and the program's icon. ProgramIcon turns the built-in pixel table into a
 * QIcon. TInformation lays out a sunken frame, the icon at 32×32, three text labels and one button
 * at fixed pixel positions, with fonts from PixelFont, and ends with 1 when its button is pressed.
 */
#include "splash.h"

#include "fonts.h"
#include "lunaletta_icon.h"
#include "showmessage.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

QIcon ProgramIcon() {
    // The table is read as IconWidth × IconHeight pixels of 32-bit ARGB.
    const QImage pixels(IconPixels, IconWidth, IconHeight, QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(pixels));
}

TInformation::TInformation(QWidget *parent) : QDialog(parent) {
    setObjectName("Information");
    setWindowTitle(QStringLiteral("Information"));
    // Unlike the story dialogs, the frame keeps a close button, so the box can be dismissed from
    // its frame as well as by its button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(315, 152);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(PixelFont("ＭＳ Ｐゴシック", 12));
    // With this off, closing the box never makes Qt quit the application, even when it was the
    // last window shown.
    setAttribute(Qt::WA_QuitOnClose, false);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 297, 137);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(24, 24, 32, 32);
    // The program's icon, read once at start-up; read again only where nothing set it (tests).
    const QIcon icon = QApplication::windowIcon().isNull() ? ProgramIcon() : QApplication::windowIcon();
    // The icon is drawn at the 32×32 size that Image1's geometry gives it.
    Image1->setPixmap(icon.pixmap(32, 32));

    Label1 = new QLabel(QStringLiteral("daride"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(88, 24, 126, 26);
    Label1->setFont(PixelFont("ＭＳ ゴシック", 21));

    Label2 = new QLabel(QStringLiteral("QMB-Orvi23 Ver 0.83"), this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(72, 48, 158, 19);
    Label2->setFont(PixelFont("ＭＳ ゴシック", 16));

    Label3 = new QLabel(QStringLiteral("Lunaletta project, 2026"), this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(184, 72, 100, 26);
    Label3->setWordWrap(true);

    Button1 = new QPushButton(QStringLiteral("りょうかい"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(80, 104, 153, 33);
    connect(Button1, &QPushButton::clicked, this, &TInformation::Button1Click);
    // The button takes the focus, so the keyboard answers the box at once.
    Button1->setFocus();
}

void TInformation::Button1Click() {
    // Ends exec() with 1, the same value as Accepted; a close from the frame gives Rejected
    // instead.
    done(1);
}
