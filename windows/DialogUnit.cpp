/*
 * Puts modal questions to the player and gives each answer back as a plain value. Every function
 * looks first at one shared pointer to the living responder and, if that takes the request, shows
 * nothing. Otherwise a Qt dialog runs in a nested event loop, during which the parent window may
 * be destroyed. That is why the dialogs made here are held through QPointer and tested again
 * before anything is read from them.
 */
#include "windows/DialogUnit.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

// Borrowed, not owned: the responder's constructor sets it and its destructor clears it. There is
// no lock around it.
TDialogResponder* ActiveResponder = nullptr;

// "description|*.a;*.b|..." as Qt writes it: "description (*.a *.b);;...".
QString QtFilter(const QString& AFilter) {
    // Parts are taken in pairs, so a last description without patterns is dropped.
    // "Pictures|*.bmp;*.jpg" splits into two parts and gives "Pictures (*.bmp *.jpg)"; an empty
    // filter gives an empty string.
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The two-argument form of arg fills both places in one pass, so a "%2" inside a
        // description is not replaced.
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QLatin1String(";;"));
}

// Runs a dialog made on the heap: the program may close while it runs (the
// desktop session ends), and the dialog then goes with its parent. True on OK.
template <class TDialog> bool RunDialog(QPointer<TDialog>& ADialog) {
    const int result = ADialog->exec();
    // The caller's own QPointer comes in by reference and turns null when the parent deletes the
    // dialog. Answering false then keeps the caller from asking a dead dialog for its selection.
    if (!ADialog)
        return false;
    return result == QDialog::Accepted;
}

} // namespace

TDialogResponder::TDialogResponder(std::function<int(const TMessageRequest&)> AOnMessage,
                                   std::function<QString(const TInputRequest&)> AOnInput,
                                   std::function<QString(const TOpenFileRequest&)> AOnOpenFile)
    : FOnMessage(std::move(AOnMessage)), FOnInput(std::move(AOnInput)),
      FOnOpenFile(std::move(AOnOpenFile)) {
    // The responder made last takes over; an earlier one is not put back when it goes.
    ActiveResponder = this;
}

TDialogResponder::~TDialogResponder() {
    // Clears only its own registration, so a responder that has already been replaced does not
    // unregister its successor.
    if (ActiveResponder == this)
        ActiveResponder = nullptr;
}

int MessageDlg(QWidget* AParent, const QString& AText, TMsgDlgType AType, int AButtons) {
    // A responder without a message function lets the real box appear, unlike in the font, colour,
    // picture and several-files dialogs. The text is passed on with its CR LF breaks as they are.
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
    // Read in both directions: first to add the buttons whose bits are set in AButtons, then to
    // turn Qt's answer back into a TMsgDlgBtn. A new button needs a row here for both.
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
    // For mbYes | mbNo (3) the test against mbCancel (8) gives 0, so the fallback is mbNo.
    const int closedOtherwise = (AButtons & mbCancel) ? mbCancel : mbNo;
    if (!box)
        return closedOtherwise;
    // The answer is already held in a plain int, so the box can go before it is translated.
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
    // The flag tells Cancel from an empty entry: OK on an empty line returns the empty text, not
    // ADefault.
    return ok ? text : ADefault;
}

QString OpenFileDialog(QWidget* AParent, const QString& ACaption, const QString& ADirectory) {
    if (ActiveResponder && ActiveResponder->FOnOpenFile)
        return ActiveResponder->FOnOpenFile({ACaption, ADirectory});
    return QFileDialog::getOpenFileName(AParent, ACaption, ADirectory);
}

QStringList OpenFilesDialog(QWidget* AParent, const QString& ACaption, const QString& AFilter) {
    // While a responder lives this never reaches the real dialog; a missing function counts as a
    // cancel and gives an empty list.
    if (ActiveResponder)
        return ActiveResponder->OnOpenFiles ? ActiveResponder->OnOpenFiles({ACaption, AFilter})
                                            : QStringList();
    QPointer<QFileDialog> dialog = new QFileDialog(AParent, ACaption);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QtFilter(AFilter));
    QStringList chosen;
    if (RunDialog(dialog))
        chosen = dialog->selectedFiles();
    // Does nothing when the parent has already deleted the dialog, because the QPointer is null by
    // then.
    delete dialog;
    return chosen;
}

std::optional<QFont> FontDialog(QWidget* AParent, const QFont& AFont) {
    if (ActiveResponder)
        return ActiveResponder->OnFont ? ActiveResponder->OnFont(AFont) : std::nullopt;
    QPointer<QFontDialog> dialog = new QFontDialog(AFont, AParent);
    std::optional<QFont> chosen;
    if (RunDialog(dialog))
        chosen = dialog->selectedFont();
    delete dialog;
    return chosen;
}

std::optional<QColor> ColorDialog(QWidget* AParent, const QColor& AColor) {
    if (ActiveResponder)
        return ActiveResponder->OnColor ? ActiveResponder->OnColor(AColor) : std::nullopt;
    QPointer<QColorDialog> dialog = new QColorDialog(AColor, AParent);
    std::optional<QColor> chosen;
    if (RunDialog(dialog))
        chosen = dialog->selectedColor();
    delete dialog;
    return chosen;
}

QString OpenPictureDialog(QWidget* AParent, const QString& AFileName, const QString& AFilter) {
    if (ActiveResponder)
        return ActiveResponder->OnPicture ? ActiveResponder->OnPicture({AFileName, AFilter})
                                          : QString();
    QPointer<QFileDialog> dialog = new QFileDialog(AParent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QtFilter(AFilter));
    dialog->selectFile(AFileName);
    QString chosen;
    // The list is tested as well because constFirst must not be called on an empty one.
    if (RunDialog(dialog) && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog;
    return chosen;
}
