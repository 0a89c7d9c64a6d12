#include "showmessage.h"

#include "euc2uni.h"

#include <QMessageBox>

void ShowMessage(const QString &text, QWidget *parent) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Ok, parent);
    box.setObjectName("ShowMessage");
    box.exec();
}

QString CannotOpen(const std::string &file) {
    return TE2Uni::ConvertDirect(file) + QStringLiteral(" がオープンできません");
}
