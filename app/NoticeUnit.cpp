#include "app/NoticeUnit.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowNotice(QWidget* AParent, const QString& AText) {
    // On the heap, gone when closed or with its parent.
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), AText,
                                QMessageBox::Ok, AParent);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The keys keep going to the window being typed in.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setObjectName(QStringLiteral("Notice"));
    box->show();
}
