// The one way the program asks the player something: modal message boxes and the
// one-line input box. Tests install a responder that answers in place of the player.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons of a message box, combinable; the answer is one of them.
enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

struct TMessageRequest {
    QString Text;
    TMsgDlgType Type;
    int Buttons;
};

struct TInputRequest {
    QString Caption;
    QString Prompt;
    QString Default;
};

struct TOpenFileRequest {
    QString Caption;
    QString Directory;
};

struct TOpenFilesRequest {
    QString Caption;
    QString Filter; // "description|*.a;*.b", as OpenFilesDialog was given it
};

struct TPictureRequest {
    QString FileName; // the file the dialog starts on
    QString Filter;   // "description|*.a;*.b", as OpenPictureDialog was given it
};

// Shows a modal message box; returns the button pressed (mbCancel, or mbNo when
// there is no Cancel button, if the box is closed otherwise).
int MessageDlg(QWidget* AParent, const QString& AText, TMsgDlgType AType, int AButtons);

// Shows the one-line input box; Cancel gives ADefault.
QString InputBox(QWidget* AParent, const QString& ACaption, const QString& APrompt,
                 const QString& ADefault);

// Shows the file open dialog (no filter); returns the full path of the chosen
// file, or an empty string when the player cancels.
QString OpenFileDialog(QWidget* AParent, const QString& ACaption, const QString& ADirectory);

// Shows the file open dialog for several files with AFilter ("description|*.a;*.b",
// more pairs after further bars); the full paths of the chosen files, none when
// the player cancels.
QStringList OpenFilesDialog(QWidget* AParent, const QString& ACaption, const QString& AFilter);

// Shows the font dialog preset to AFont; the chosen font, or none on Cancel.
std::optional<QFont> FontDialog(QWidget* AParent, const QFont& AFont);

// Shows the colour dialog preset to AColor; the chosen colour, or none on Cancel.
std::optional<QColor> ColorDialog(QWidget* AParent, const QColor& AColor);

// Shows the picture file dialog on AFileName with AFilter ("description|*.a;*.b",
// more pairs after further bars); the chosen file, or an empty string on Cancel.
QString OpenPictureDialog(QWidget* AParent, const QString& AFileName, const QString& AFilter);

// Replaces the real dialogs while it lives (for tests): every box is handed to
// the functions instead of being shown. Not nestable.
class TDialogResponder {
public:
    TDialogResponder(std::function<int(const TMessageRequest&)> AOnMessage,
                     std::function<QString(const TInputRequest&)> AOnInput = {},
                     std::function<QString(const TOpenFileRequest&)> AOnOpenFile = {});
    ~TDialogResponder();
    TDialogResponder(const TDialogResponder&) = delete;
    TDialogResponder& operator=(const TDialogResponder&) = delete;

    // The font, colour and picture dialogs; a dialog without a function is cancelled.
    std::function<std::optional<QFont>(const QFont&)> OnFont;
    std::function<std::optional<QColor>(const QColor&)> OnColor;
    std::function<QString(const TPictureRequest&)> OnPicture;
    // The several-files dialog; without a function it is cancelled.
    std::function<QStringList(const TOpenFilesRequest&)> OnOpenFiles;

private:
    friend int MessageDlg(QWidget*, const QString&, TMsgDlgType, int);
    friend QString InputBox(QWidget*, const QString&, const QString&, const QString&);
    friend QString OpenFileDialog(QWidget*, const QString&, const QString&);
    friend std::optional<QFont> FontDialog(QWidget*, const QFont&);
    friend std::optional<QColor> ColorDialog(QWidget*, const QColor&);
    friend QString OpenPictureDialog(QWidget*, const QString&, const QString&);
    friend QStringList OpenFilesDialog(QWidget*, const QString&, const QString&);
    std::function<int(const TMessageRequest&)> FOnMessage;
    std::function<QString(const TInputRequest&)> FOnInput;
    std::function<QString(const TOpenFileRequest&)> FOnOpenFile;
};
