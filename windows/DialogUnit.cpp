#include "windows/DialogUnit.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace {
TDialogResponder* ActiveResponder = nullptr;
}

TDialogResponder::TDialogResponder(std::function<int(const TMessageRequest&)> AOnMessage,
                                   std::function<QString(const TInputRequest&)> AOnInput,
                                   std::function<QString(const TOpenFileRequest&)> AOnOpenFile)
    : FOnMessage(std::move(AOnMessage)), FOnInput(std::move(AOnInput)),
      FOnOpenFile(std::move(AOnOpenFile)) {
    ActiveResponder = this;
}

TDialogResponder::~TDialogResponder() {
    if (ActiveResponder == this)
        ActiveResponder = nullptr;
}

int MessageDlg(QWidget* AParent, const QString& AText, TMsgDlgType AType, int AButtons) {
    if (ActiveResponder && ActiveResponder->FOnMessage)
        return ActiveResponder->FOnMessage({AText, AType, AButtons});

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (AType) {
    case TMsgDlgType::mtWarning:
        icon = QMessageBox::Warning;
        break;
    case TMsgDlgType::mtError:
        icon = QMessageBox::Critical;
        break;
    case TMsgDlgType::mtInformation:
        icon = QMessageBox::Information;
        break;
    case TMsgDlgType::mtConfirmation:
        icon = QMessageBox::Question;
        break;
    }
    // Texts are written with CR LF line breaks; the box breaks lines at LF alone.
    QString text = AText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // On the heap: the program may close while the box runs (the desktop session
    // ends), and the box then goes with its parent.
    QPointer<QMessageBox> box = new QMessageBox(icon, QCoreApplication::applicationName(), text,
                                                QMessageBox::NoButton, AParent);
    static constexpr struct {
        TMsgDlgBtn Btn;
        QMessageBox::StandardButton Std;
    } Buttons[] = {{mbYes, QMessageBox::Yes},
                   {mbNo, QMessageBox::No},
                   {mbOK, QMessageBox::Ok},
                   {mbCancel, QMessageBox::Cancel}};
    for (const auto& b : Buttons)
        if (AButtons & b.Btn)
            box->addButton(b.Std);
    const int pressed = box->exec();
    const int closedOtherwise = (AButtons & mbCancel) ? mbCancel : mbNo;
    if (!box)
        return closedOtherwise;
    delete box;
    for (const auto& b : Buttons)
        if (pressed == b.Std)
            return b.Btn;
    return closedOtherwise;
}

QString InputBox(QWidget* AParent, const QString& ACaption, const QString& APrompt,
                 const QString& ADefault) {
    if (ActiveResponder && ActiveResponder->FOnInput)
        return ActiveResponder->FOnInput({ACaption, APrompt, ADefault});
    bool ok = false;
    const QString text =
        QInputDialog::getText(AParent, ACaption, APrompt, QLineEdit::Normal, ADefault, &ok);
    return ok ? text : ADefault;
}

QString OpenFileDialog(QWidget* AParent, const QString& ACaption, const QString& ADirectory) {
    if (ActiveResponder && ActiveResponder->FOnOpenFile)
        return ActiveResponder->FOnOpenFile({ACaption, ADirectory});
    return QFileDialog::getOpenFileName(AParent, ACaption, ADirectory);
}
