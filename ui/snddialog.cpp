/*
 * Builds the write-a-reply notice at fixed pixel positions on the shared story-dialog look, with a
 * single button that ends it.
 */
#include "snddialog.h"

#include "resdialog.h"

#include <QLabel>
#include <QPushButton>

TSendDialog::TSendDialog(QWidget *parent) : QDialog(parent) {
    setObjectName("SendDialog");
    PrepareStoryDialog(this, QStringLiteral("Lunaletta"), QSize(333, 96));

    Label1 = new QLabel(QStringLiteral("読んだら返事を書いてあげましょう"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 16, 304, 22);
    Label1->setWordWrap(true);
    Label1->setFont(DialogFont("ＭＳ ゴシック", 19));

    Accept = new QPushButton(QStringLiteral("つづく"), this);
    Accept->setObjectName("Accept");
    Accept->setGeometry(112, 48, 105, 33);
    Accept->setFont(DialogFont("ＭＳ ゴシック", 16));
    connect(Accept, &QPushButton::clicked, this, &TSendDialog::AcceptClick);
    // Default and focused, so Enter goes on at once.
    Accept->setDefault(true);
    Accept->setFocus();
}

void TSendDialog::AcceptClick() {
    // Ends exec() with 1, the same value as Accepted.
    done(1);
}
