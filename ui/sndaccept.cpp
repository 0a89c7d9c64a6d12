/*
 * Builds the send confirmation at fixed pixel positions on the shared story-dialog look; each
 * button ends exec() with its own code, Send (1) or Rewrite (6).
 */
#include "sndaccept.h"

#include "resdialog.h"

#include <QLabel>
#include <QPushButton>

TDoSendAccept::TDoSendAccept(QWidget *parent) : QDialog(parent) {
    setObjectName("SendAccept");
    PrepareStoryDialog(this, QStringLiteral("Send Accept"), QSize(289, 97));

    Label1 = new QLabel(QStringLiteral("手紙の内容はこれでよろしいですか"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 16, 256, 19);
    Label1->setWordWrap(true);
    Label1->setFont(DialogFont("ＭＳ Ｐゴシック", 16));

    Accept = new QPushButton(QStringLiteral("手紙を送る"), this);
    Accept->setObjectName("Accept");
    Accept->setGeometry(56, 56, 75, 25);
    connect(Accept, &QPushButton::clicked, this, &TDoSendAccept::AcceptClick);

    Retry = new QPushButton(QStringLiteral("書き直す"), this);
    Retry->setObjectName("Retry");
    Retry->setGeometry(144, 56, 75, 25);
    connect(Retry, &QPushButton::clicked, this, &TDoSendAccept::RetryClick);
    // Default and focused, so Enter posts the letter.
    Accept->setDefault(true);
    Accept->setFocus();
}

void TDoSendAccept::AcceptClick() {
    done(Send);
}

void TDoSendAccept::RetryClick() {
    // Ends exec() with 6, a value apart from Rejected (0).
    done(Rewrite);
}
