/*
 * Sets the story dialogs' shared look and builds the mail-arrived notice on it. PrepareStoryDialog
 * gives a fixed size, a frame with only a title, the button-coloured background, a 12-pixel
 * default font and a centred place; TReceiveDialog places its label and button at fixed pixel
 * positions.
 */
#include "resdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

QFont DialogFont(const char *family, int pixels) {
    QFont font(QString::fromUtf8(family));
    // A pixel size rather than a point size keeps the text at the height the fixed geometry was
    // laid out for, whatever the screen's DPI.
    font.setPixelSize(pixels);
    return font;
}

void PrepareStoryDialog(QDialog *dialog, const QString &caption, QSize size) {
    dialog->setWindowTitle(caption);
    // CustomizeWindowHint with only WindowTitleHint keeps the caption but leaves no close,
    // minimise or maximise button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setFixedSize(size);
    dialog->setAutoFillBackground(true);
    dialog->setBackgroundRole(QPalette::Button);
    dialog->setFont(DialogFont("ＭＳ Ｐゴシック", 12));
    // With this off, closing the dialog never makes Qt quit the application, even when it was the
    // last window shown.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    // With no screen known yet, Qt's own placement stays.
    if (const QScreen *screen = dialog->screen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
}

TReceiveDialog::TReceiveDialog(QWidget *parent) : QDialog(parent) {
    setObjectName("ReceiveDialog");
    PrepareStoryDialog(this, QStringLiteral("Lunaletta"), QSize(189, 101));

    Message = new QLabel(QStringLiteral("郵便が届きました"), this);
    Message->setObjectName("Message");
    Message->setGeometry(8, 16, 168, 26);
    Message->setFont(DialogFont("ＭＳ 明朝", 21));

    Accept = new QPushButton(QStringLiteral("開封する"), this);
    Accept->setObjectName("Accept");
    Accept->setGeometry(40, 56, 105, 33);
    Accept->setFont(DialogFont("ＭＳ ゴシック", 16));
    connect(Accept, &QPushButton::clicked, this, &TReceiveDialog::AcceptClick);
    Accept->setDefault(true);
    Accept->setFocus();
}

void TReceiveDialog::AcceptClick() {
    // Ends exec() with 1, the same value as Accepted.
    done(1);
}
