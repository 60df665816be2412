// The lyrics editor: a modal dialog that edits one title in memory (its texts,
// the file to open, the lyrics and reading lines) and fills in the readings.
// Saving writes the title's file at once; filled readings wait for the
// closing save or the next save here. The readings the player corrected by hand
// after a fill are learned when they are saved, and every later fill reads them
// first.
#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class TReadingMarks;
class TReadingService;
class TTapPlayer;
class TWordsItem;

class TWordsEditForm : public QDialog {
    Q_OBJECT
public:
    // AWords belongs to the title collection and must outlive the editor. The
    // readings come from AReading when given, which the caller keeps from editor to
    // editor so that its dictionaries load once; else each fill makes the program's
    // service.
    TWordsEditForm(QWidget* AOwner, TWordsItem* AWords, TReadingService* AReading = nullptr);
    ~TWordsEditForm() override;

    // The timing mode plays the title's music on APlayer (borrowed; none: the
    // mode is off) and stamps lines AReaction milliseconds before the presses.
    void SetTapPlayer(TTapPlayer* APlayer, int AReaction);

    // True when a control changed since the last load, save or save question.
    bool Change() const { return FChange; }

    // Closing in any way (close box, Esc, accept or reject) asks to save first.
    void done(int AResult) override;

    void ToolButton4Click();
    void ToolButton5Click();
    // Opens the list of the learned words.
    void ToolButton6Click();
    // The timing mode for the title's lines as saved.
    void ToolButton7Click();
    void SpeedButton1Click();
    void Memo1Change();
    void Memo2Change();
    void Edit1Change();

private:
    void BuildForm();
    void FormCreate();
    void FormClose();
    void ConfirmSave();
    void SaveWords();
    void FillReadings();
    // Learns the words whose reading the player changed since the last fill or save.
    void LearnReadings(const QStringList& ALyrics, const QStringList& AReadings);

    TWordsItem* FWords;
    bool FChange = false;
    TReadingService* FReading;
    TTapPlayer* FTapPlayer = nullptr;
    int FReaction = 0;
    QAction* ToolButton7 = nullptr; // the timing mode

    QLineEdit* Edit4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    // The doubtful words of the readings last filled in, marked on Memo2.
    TReadingMarks* FMarks = nullptr;
    // The lines as the last fill gave them, then as last saved after it: what a
    // save compares with. Empty until the first fill.
    QStringList FFilledLyrics;
    QStringList FFilledReadings;
};
