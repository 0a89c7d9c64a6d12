/*
 * Builds the resume question: a label above two buttons in a row, with "つづきから" the default. exec()
 * gives Accepted for going on, and Begin only once the restart question has been answered yes.
 */
#include "resumedialog.h"

#include "showmessage.h"
#include "storyrun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TResumeDialog::TResumeDialog(QWidget *parent) : QDialog(parent) {
    setObjectName("ResumeDialog");
    setWindowTitle(ApplicationTitle);
    setModal(true);
    Question = new QLabel(QStringLiteral("前回の進みぐあいが保存されています。"), this);
    Question->setObjectName("Question");
    Continue = new QPushButton(QStringLiteral("つづきから"), this);
    Continue->setObjectName("Continue");
    Continue->setDefault(true);
    // "つづきから" calls accept() directly, so it ends the dialog with Accepted.
    connect(Continue, &QPushButton::clicked, this, &QDialog::accept);
    Restart = new QPushButton(QStringLiteral("はじめから"), this);
    Restart->setObjectName("Restart");
    connect(Restart, &QPushButton::clicked, this, &TResumeDialog::RestartClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Continue);
    buttons->addWidget(Restart);
    auto *column = new QVBoxLayout(this);
    column->addWidget(Question);
    column->addLayout(buttons);
}

void TResumeDialog::reject() {
    // Escape or a close goes through accept(), so exec() never gives Rejected; callers see only
    // Accepted or Begin.
    accept();
}

void TResumeDialog::RestartClick() {
    // If the confirmation is declined, the dialog stays open for another answer.
    if (TStoryRun::AskRestart(this)) done(Begin);
}
