/*
 * Edits one title's texts, lyrics and readings through a dialog that works on controls first and
 * on the title only when saving. Construction builds the controls, copies the title into them and
 * clears FChange, which every later change of a control sets again. Closing, filling in readings
 * and starting the timing mode all pass through ConfirmSave first, because they work from the
 * stored title and not from the controls. SaveWords copies the controls back, writes the file and
 * hands the lines to LearnReadings, which compares them with what the last fill recorded. Message
 * boxes run their own event loop, so a QPointer tells whether the editor still exists afterwards.
 */
#include "windows/WordsEditUnit.h"

#include "data/LearnedWordsUnit.h"
#include "data/ReadingAlignUnit.h"
#include "data/WordsUnit.h"
#include "reading/DoubtRecorderUnit.h"
#include "reading/LearnedReadingUnit.h"
#include "reading/ReadingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/FaceUnit.h"
#include "windows/IconUnit.h"
#include "windows/LearnedWordsFormUnit.h"
#include "windows/MemoUnit.h"
#include "windows/ReadingMarkUnit.h"
#include "windows/TapTimingUnit.h"
#include "windows/ToolBarUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The two initial lines are ordinary memo text, not placeholders: they stand until FormCreate puts
// a title's own lines in their place.
const QString Memo1Initial = QStringLiteral("歌詞を入力してください");
const QString Memo2Initial = QStringLiteral("ひらがなで歌詞を入力してください");
const QString SaveQuestion = QStringLiteral("内容が変更されています\r\n保存しますか？");
const QString FillQuestion = QStringLiteral("現在のひらがな入力が削除されます\r\nよろしいですか？");

constexpr int RowHeight = 21;
constexpr int LabelWidth = 65;
constexpr int Memo1Width = 231;

// One row of the form: a centred label in the left 65 pixels, AField in the rest.
QWidget* NewRow(QWidget* AParent, const QString& AName, const QString& ALabelName,
                const QString& ALabel, QWidget* AField, QWidget* AExtra = nullptr) {
    auto* row = new QWidget(AParent);
    row->setObjectName(AName);
    row->setFixedHeight(RowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(ALabel, row);
    label->setObjectName(ALabelName);
    label->setFixedWidth(LabelWidth);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // The fields are created without a parent, so this hands their ownership to the row.
    AField->setParent(row);
    // Stretch 1 gives the field all the width that the label and AExtra leave.
    layout->addWidget(AField, 1);
    if (AExtra) {
        AExtra->setParent(row);
        layout->addWidget(AExtra);
    }
    return row;
}

QComboBox* NewGenreBox(const QString& AName) {
    // A free text field: no items, no completion, Enter adds nothing to the list.
    auto* box = new QComboBox;
    box->setObjectName(AName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

QPlainTextEdit* NewMemo(const QString& AName, const QString& AInitialLine) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(AName);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetMemoLines(memo, {AInitialLine});
    return memo;
}

} // namespace

TWordsEditForm::TWordsEditForm(QWidget* AOwner, TWordsItem* AWords, TReadingService* AReading)
    : QDialog(AOwner), FWords(AWords), FReading(AReading) {
    // The order matters: FormCreate writes into controls that BuildForm creates.
    BuildForm();
    FormCreate();
}

TWordsEditForm::~TWordsEditForm() = default;

void TWordsEditForm::BuildForm() {
    setObjectName(QStringLiteral("WordsEditForm"));
    setWindowTitle(QStringLiteral("歌詞編集"));
    // 8 points, 11 pixels as Windows sizes a point on a standard screen.
    setFont(FormFont(QStringLiteral("Tahoma"), 11));
    resize(474, 399);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar* toolBar = NewToolBar(
        this,
        {{"ToolButton4", TToolIcon::Save, nullptr, [this] { ToolButton4Click(); }},
         {"ToolButton5", TToolIcon::FillReadings, nullptr, [this] { ToolButton5Click(); }},
         {"ToolButton6", TToolIcon::LearnedWords, "覚えた読み", [this] { ToolButton6Click(); }},
         {"ToolButton7", TToolIcon::Start, "タイミングを打ち込む",
          [this] { ToolButton7Click(); }}});
    // Found by object name, so the name here must match the one in the table above.
    ToolButton7 = toolBar->findChild<QAction*>(QStringLiteral("ToolButton7"));
    // Off until SetTapPlayer brings a player.
    ToolButton7->setEnabled(false);
    layout->addWidget(toolBar);

    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    layout->addWidget(panel1, 1);

    Edit4 = new QLineEdit;
    Edit4->setObjectName(QStringLiteral("Edit4"));
    ComboBox1 = NewGenreBox(QStringLiteral("ComboBox1"));
    ComboBox2 = NewGenreBox(QStringLiteral("ComboBox2"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = new QToolButton;
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(ToolIcon(TToolIcon::Browse));
    SpeedButton1->setFixedSize(23, RowHeight);

    panelLayout->addWidget(NewRow(panel1, QStringLiteral("Panel5"), QStringLiteral("Label4"),
                                  QStringLiteral("タイトル"), Edit4));
    panelLayout->addWidget(NewRow(panel1, QStringLiteral("Panel4"), QStringLiteral("Label3"),
                                  QStringLiteral("ジャンル1"), ComboBox1));
    panelLayout->addWidget(NewRow(panel1, QStringLiteral("Panel3"), QStringLiteral("Label2"),
                                  QStringLiteral("ジャンル2"), ComboBox2));
    panelLayout->addWidget(NewRow(panel1, QStringLiteral("Panel2"), QStringLiteral("Label1"),
                                  QStringLiteral("データ設定"), Edit1, SpeedButton1));

    Memo1 = NewMemo(QStringLiteral("Memo1"), Memo1Initial);
    Memo2 = NewMemo(QStringLiteral("Memo2"), Memo2Initial);
    FMarks = new TReadingMarks(Memo2);
    FMarks->setObjectName(QStringLiteral("ReadingMarks"));
    Splitter2 = new QSplitter(Qt::Horizontal, panel1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(Memo1);
    Splitter2->addWidget(Memo2);
    // When the window is widened the extra width goes to Memo2, while Memo1 keeps its own.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // Uses the width set by resize above: 474 - 231 leaves 243 pixels, less the handle, for Memo2.
    Splitter2->setSizes({Memo1Width, width() - Memo1Width - Splitter2->handleWidth()});
    panelLayout->addWidget(Splitter2, 1);

    // From here on a change made by code counts like one made by the player, since these signals
    // fire for both.
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TWordsEditForm::Memo1Change);
    connect(Memo2, &QPlainTextEdit::textChanged, this, &TWordsEditForm::Memo2Change);
    connect(Edit1, &QLineEdit::textChanged, this, &TWordsEditForm::Edit1Change);
    connect(Edit4, &QLineEdit::textChanged, this, &TWordsEditForm::Edit1Change);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TWordsEditForm::Edit1Change);
    connect(ComboBox2, &QComboBox::editTextChanged, this, &TWordsEditForm::Edit1Change);
    connect(SpeedButton1, &QToolButton::clicked, this, &TWordsEditForm::SpeedButton1Click);
}

void TWordsEditForm::FormCreate() {
    Edit4->setText(FWords->Title());
    ComboBox1->setEditText(FWords->Genre1());
    ComboBox2->setEditText(FWords->Genre2());
    Edit1->setText(FWords->ExecData());
    // An empty list is skipped so that the initial line stays visible.
    if (!FWords->Base().isEmpty())
        SetMemoLines(Memo1, FWords->Base());
    if (!FWords->Input().isEmpty())
        SetMemoLines(Memo2, FWords->Input());
    // Must come last: the setters above have already fired the change handlers, and without this
    // an untouched title would ask to be saved.
    FChange = false;
}

// Asks before QDialog::done, so the dialog is still open behind the question. The question has no
// cancel: answering No closes as well, without storing the edits.
void TWordsEditForm::done(int AResult) {
    const QPointer<TWordsEditForm> self(this);
    FormClose();
    // The owner may have freed the editor while the save question was open.
    if (self)
        QDialog::done(AResult);
}

void TWordsEditForm::FormClose() {
    ConfirmSave();
}

void TWordsEditForm::ConfirmSave() {
    const QPointer<TWordsEditForm> self(this);
    // The test of self stands last so that it runs after the box has closed.
    if (FChange &&
        MessageDlg(this, SaveQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mbYes && self)
        SaveWords();
    if (self)
        FChange = false;
}

// The title in memory takes the new values before the file is written, so they stay there even
// when writing fails.
void TWordsEditForm::SaveWords() {
    FChange = false;
    FWords->SetTitle(Edit4->text());
    FWords->SetGenre1(ComboBox1->currentText());
    FWords->SetGenre2(ComboBox2->currentText());
    FWords->SetWords(MemoLines(Memo1), MemoLines(Memo2));
    FWords->SetExecData(Edit1->text());
    // A saved song is on disk at once, not only when the game closes.
    const QPointer<TWordsEditForm> self(this);
    if (const std::optional<TFileError> error = FWords->WriteFile())
        MessageDlg(this,
                   QStringLiteral("次のファイルを保存できませんでした:\n%1: %2")
                       .arg(error->FileName, error->Message),
                   TMsgDlgType::mtError, mbOK);
    if (self)
        LearnReadings(FWords->Base(), FWords->Input());
}

void TWordsEditForm::LearnReadings(const QStringList& ALyrics, const QStringList& AReadings) {
    // Nothing has been recorded by a fill yet, so there is nothing to compare with.
    if (FFilledReadings.isEmpty())
        return;
    // Only lines whose lyrics are still those that were read can teach anything.
    QStringList lyrics, filled, saved;
    for (qsizetype i = 0; i < ALyrics.size() && i < AReadings.size(); ++i) {
        if (i < FFilledLyrics.size() && i < FFilledReadings.size() &&
            FFilledLyrics[i] == ALyrics[i]) {
            lyrics << ALyrics[i];
            filled << FFilledReadings[i];
            saved << AReadings[i];
        }
    }
    // Moved forward before the early return below, so the next save compares with this one and
    // does not learn the same correction twice.
    FFilledLyrics = ALyrics;
    FFilledReadings = AReadings;
    const QList<TLearnedWord> learned = LearnCorrections(lyrics, filled, saved);
    if (learned.isEmpty())
        return;
    TLearnedWords words;
    std::optional<TFileError> error = words.Load();
    // Saving is skipped when loading failed, so a file that could not be read is not overwritten.
    // The message below serves both failures.
    if (!error) {
        for (const TLearnedWord& word : learned)
            words.Learn(word);
        error = words.Save();
    }
    if (error)
        MessageDlg(this,
                   QStringLiteral("覚えた読みを保存できませんでした:\n%1: %2")
                       .arg(error->FileName, error->Message),
                   TMsgDlgType::mtError, mbOK);
}

void TWordsEditForm::ToolButton4Click() {
    // Saves without a question, even when nothing has changed.
    SaveWords();
}

void TWordsEditForm::SetTapPlayer(TTapPlayer* APlayer, int AReaction) {
    FTapPlayer = APlayer;
    FReaction = AReaction;
    ToolButton7->setEnabled(APlayer != nullptr);
}

void TWordsEditForm::ToolButton7Click() {
    // The times belong to the lines as the title holds them.
    ConfirmSave();
    // A target that is not a local file, such as a web address, gives an empty path here and ends
    // in the warning below.
    const QString music = FWords->ExecUrl().toLocalFile();
    if (!FTapPlayer || !QFileInfo(music).isFile()) {
        MessageDlg(this,
                   QStringLiteral("音楽ファイルが見つからないため、タイミングを打ち込めません。"),
                   TMsgDlgType::mtWarning, mbOK);
        return;
    }
    TTapTimingForm form(this, FWords, FTapPlayer, FReaction);
    form.exec();
}

void TWordsEditForm::ToolButton5Click() {
    const QPointer<TWordsEditForm> self(this);
    // Comes first because the fill reads the stored lyrics: after No it uses the old ones, though
    // Memo1 still shows the edited text.
    ConfirmSave();
    // self is tested twice, before the editor serves as the box's owner and again once the box has
    // closed.
    if (!self ||
        MessageDlg(this, FillQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mbYes || !self)
        return;
    FillReadings();
}

void TWordsEditForm::FillReadings() {
    // Reads the title's stored lyrics, not Memo1, and replaces its readings at once.
    // The recorder keeps the doubtful words of each line on the way.
    // The player's own readings come first; a file of them that cannot be read
    // leaves the fill to the dictionary alone.
    std::unique_ptr<TReadingService> service;
    if (!FReading)
        service = CreateReadingService();
    TLearnedWords words;
    words.Load();
    TLearnedReading learned(FReading ? *FReading : *service, words.Words());
    // The services are nested: AutoInput asks the recorder, which wraps the learned readings,
    // which wrap the dictionary service.
    TDoubtRecorder recorder(learned);
    FWords->AutoInput(recorder);
    Memo2->clear();
    // Changing Memo2 sets FChange, so a fill counts as unsaved although the title already holds
    // the readings.
    SetMemoLines(Memo2, FWords->Input());
    // Follows the new text, since the doubts belong to the lines just put into Memo2.
    FMarks->SetDoubts(recorder.Doubts());
    // Otherwise the lines recorded earlier, if there are any, stay as they are.
    if (learned.Opened()) {
        FFilledLyrics = FWords->Base();
        FFilledReadings = FWords->Input();
    }
}

void TWordsEditForm::ToolButton6Click() {
    auto* form = new TLearnedWordsForm(this);
    // open() returns at once, so the form has to delete itself when closed. Later fills and saves
    // load the learned words afresh.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
}

void TWordsEditForm::SpeedButton1Click() {
    // The data files are found relative to the current directory, which a file
    // dialog may move.
    const QString current = QDir::currentPath();
    const QPointer<TWordsEditForm> self(this);
    const QString fileName = OpenFileDialog(this, QString(), QString());
    // Only the control changes here, which sets FChange; the title receives the path at the next
    // save.
    if (self && !fileName.isEmpty())
        Edit1->setText(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    // Runs even if the dialog was cancelled or the editor is gone, as it needs only the local
    // copy.
    QDir::setCurrent(current);
}

void TWordsEditForm::Memo1Change() {
    // The text is not compared with the stored one: typing a letter and removing it still counts
    // as a change.
    FChange = true;
}

void TWordsEditForm::Memo2Change() {
    FChange = true;
}

// Shared by both line edits and both genre boxes, since just the flag matters.
void TWordsEditForm::Edit1Change() {
    FChange = true;
}
