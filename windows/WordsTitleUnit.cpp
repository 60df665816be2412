#include "windows/WordsTitleUnit.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/LearnedWordsUnit.h"
#include "data/LyricImportUnit.h"
#include "data/ScoresUnit.h"
#include "data/TimingUnit.h"
#include "data/TitleDemandUnit.h"
#include "data/WordsUnit.h"
#include "reading/LearnedReadingUnit.h"
#include "reading/ReadingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/FaceUnit.h"
#include "windows/IconUnit.h"
#include "windows/MessageUnit.h"
#include "windows/ReportListUnit.h"
#include "windows/TitleRowUnit.h"
#include "windows/ToolBarUnit.h"
#include "windows/WordsEditUnit.h"

#include <QCollator>
#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const QString StartNoSelection = QStringLiteral("リストから実行対象を選択してください");
const QString DeleteNoSelection = QStringLiteral("リストから削除対象を選択してください");
const QString EditNoSelection = QStringLiteral("リストから選択してください");
const QString DeleteQuestion = QStringLiteral("選択項目が削除されます\r\nよろしいですか？");
const QString NameTaken =
    QStringLiteral("同じタイトル・ファイルが存在します\r\nタイトル名を変更してください");
const QString NameNotAllowed =
    QStringLiteral("タイトル名にファイル名として使えない文字が含まれています\r\n"
                   "タイトル名を変更してください");
const QString AddCaption = QStringLiteral("追加");
const QString AddPrompt = QStringLiteral("追加するタイトル名を入力してください");
const QString ImportCaption = QStringLiteral("歌詞ファイルを取り込む");
const QString ImportFilter =
    QStringLiteral("歌詞ファイル|*.lrc;*.ass;*.ssa;*.txt|すべてのファイル|*");
const QString ImportFailed = QStringLiteral("次のファイルを取り込めませんでした");

// The value a column of figures sorts by; rows without one sort first.
constexpr int SortRole = Qt::UserRole;

void SetFigure(QTreeWidgetItem* ARow, int AColumn, const QString& AText, double AValue) {
    ARow->setText(AColumn, AText);
    ARow->setData(AColumn, SortRole, AValue);
    ARow->setTextAlignment(AColumn, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

TLyrikeyTitleForm::TLyrikeyTitleForm(QWidget* AOwner, QObject* AParent, TConfig* AConfig,
                                     TWords* AWords, TScores* AScore)
    : QWidget(AOwner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FParent(AParent), FConfig(AConfig), FWords(AWords), FScore(AScore),
      FReading(CreateReadingService()) {
    FCollator.setCaseSensitivity(Qt::CaseSensitive);
    BuildForm();
    FormCreate();
    // A row counts its title's characters when first shown: a title about to
    // go is no longer counted, and one whose lines changed is counted anew.
    const auto retitle = [this](int AIndex, bool AStays) {
        const TWordsItem* title = FWords->GetItem(AIndex);
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            auto* row = dynamic_cast<TTitleRow*>(ListView1->topLevelItem(i));
            if (row && row->Title() == title)
                row->SetTitle(AStays ? title : nullptr);
        }
    };
    connect(FWords, &TWords::TitleAboutToBeRemoved, this,
            [retitle](int AIndex) { retitle(AIndex, false); });
    connect(FWords, &TWords::TitleChanged, this, [retitle](int AIndex) { retitle(AIndex, true); });
}

TLyrikeyTitleForm::~TLyrikeyTitleForm() {
    FormDestroy();
}

void TLyrikeyTitleForm::BuildForm() {
    setObjectName(QStringLiteral("LyrikeyTitleForm"));
    setWindowTitle(QStringLiteral("一覧"));
    setFont(FormFont(QStringLiteral("Tahoma"), 11));
    resize(430, 354);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(NewToolBar(
        this, {
                  {"ToolButton5", TToolIcon::Start, "選択したタイトルを開始",
                   [this] { ToolButton5Click(); }},
                  ToolSeparator("ToolButton6"),
                  {"ToolButton1", TToolIcon::Add, "タイトルを追加", [this] { ToolButton1Click(); }},
                  {"ToolButton7", TToolIcon::Import, "歌詞ファイルを取り込む",
                   [this] { ToolButton7Click(); }},
                  {"ToolButton2", TToolIcon::Delete, "選択したタイトルを削除",
                   [this] { ToolButton2Click(); }},
                  {"ToolButton4", TToolIcon::Edit, "選択したタイトルを編集",
                   [this] { ToolButton4Click(); }},
              }));

    ListView1 = NewReportList(this, QStringLiteral("ListView1"),
                              {{QStringLiteral("タイトル名"), 200},
                               {QStringLiteral("ジャンル1"), 100},
                               {QStringLiteral("ジャンル2"), 100},
                               {QStringLiteral("曲に合わせて"), 90},
                               {QStringLiteral("かな数"), 60},
                               {QStringLiteral("最高 かな/秒"), 85},
                               {QStringLiteral("必要レベル"), 85}});
    ListView1->setIconSize(QSize(RankIconSize, RankIconSize));
    // Rows are ordered only by a header click, never by the view on its own.
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            &TLyrikeyTitleForm::ListView1ColumnClick);
    // A double click on a row starts it; one beside the rows does nothing.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            &TLyrikeyTitleForm::ListView1DblClick);
    // Enter on the list starts the selected title as a double click does.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), ListView1);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, &TLyrikeyTitleForm::ListView1DblClick);
    }
    layout->addWidget(ListView1, 1);
    // Lyric files dropped on the list are imported.
    ListView1->setAcceptDrops(true);
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->viewport()->installEventFilter(this);
}

bool TLyrikeyTitleForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched != ListView1->viewport())
        return QWidget::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(AEvent);
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(AEvent);
        QStringList files;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        drop->acceptProposedAction();
        ImportFiles(files);
        return true;
    }
    default:
        return QWidget::eventFilter(AWatched, AEvent);
    }
}

void TLyrikeyTitleForm::FormCreate() {
    UpdateList();
    move(FConfig->TitleFormX(), FConfig->TitleFormY());
    resize(FConfig->TitleFormWidth(), FConfig->TitleFormHeight());
}

// Mirrors FormCreate. It runs from the destructor, so the settings object must still exist then.
void TLyrikeyTitleForm::FormDestroy() {
    FConfig->SetTitleFormX(x());
    FConfig->SetTitleFormY(y());
    FConfig->SetTitleFormWidth(width());
    FConfig->SetTitleFormHeight(height());
}

void TLyrikeyTitleForm::UpdateList() {
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(FWords->Count());
    // One icon per rank, shared by its rows: an icon drawn for each of
    // thousands of titles took much of the start, and memory besides. The
    // icons are kept for the next refill: the application's pixmap cache keeps
    // the drawn forms (plain and selected) of every icon pixmap shown, so new
    // icons at every stored play would pile up there, never drawn again.
    QHash<int, QIcon>& icons = FRankIcons;
    const auto rankIcon = [&icons](int ARank) {
        auto icon = icons.constFind(ARank);
        if (icon == icons.cend())
            icon = icons.insert(ARank, QIcon(RankIcon(ARank)));
        return *icon;
    };
    // Every row a copy of a pattern row of its rank, with the rank's icon: a
    // copy has all its columns at once, where a new row grows them one column
    // at a time.
    QHash<int, TTitleRow*> rankRows;
    // The stored ranks by file name, made once: the store's own search per row
    // would compare every title with every stored score. Made from the last
    // record to the first, so that the first of equal names is the one kept,
    // as the search finds it.
    QHash<QString, int> ranks;
    ranks.reserve(FScore->Count());
    for (int i = FScore->Count() - 1; i >= 0; --i)
        ranks.insert(FScore->GetItem(i)->Name(), FScore->GetItem(i)->Rank());
    // The best speeds from the history and the timing files there are, each
    // read once for the whole list.
    std::vector<THistoryPlay> plays;
    if (FHistory)
        FHistory->ReadFile(plays);
    const QHash<QString, double> best = BestSpeeds(plays);
    const QString timingFolder = QString::fromLatin1(TimingFolder);
    QSet<QString> timed;
    for (const QString& name : QDir(timingFolder).entryList(QDir::Files | QDir::System))
        timed.insert(timingFolder + u'/' + name);
    for (int i = 0; i < FWords->Count(); ++i) {
        const TWordsItem* words = FWords->GetItem(i);
        const int rank = ranks.value(words->FileName(), RankNone);
        auto pattern = rankRows.constFind(rank);
        if (pattern == rankRows.cend()) {
            auto* made = new TTitleRow(ListView1->columnCount(), CharsColumn, SortRole);
            made->setIcon(0, rankIcon(rank));
            made->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
            pattern = rankRows.insert(rank, made);
        }
        auto* row = static_cast<TTitleRow*>((*pattern)->clone());
        row->SetTitle(words);
        row->setText(0, words->Title());
        row->setText(1, words->Genre1());
        row->setText(2, words->Genre2());
        // The rank of the best timed play beside, where the title has one.
        if (FTimedScore && FTimedScore->SearchItem(words->FileName()) >= 0) {
            const int timed = FTimedScore->GetRank(words->FileName());
            row->setIcon(3, rankIcon(timed));
        }
        if (const auto at = best.constFind(words->FileName()); at != best.cend())
            SetFigure(row, BestColumn, QString::number(*at, 'f', 2), *at);
        else
            row->setData(BestColumn, SortRole, -1.0);
        row->setData(LevelColumn, SortRole, -1.0);
        if (timed.contains(TimingFileName(words->FileName()))) {
            if (const std::optional<TTiming> timing = LoadTiming(*words).Timing) {
                if (const std::optional<double> needed = NeededSpeed(words->Input(), *timing))
                    SetFigure(row, LevelColumn,
                              QStringLiteral("Lv.%1（%2）")
                                  .arg(SpeedLevel(*needed))
                                  .arg(*needed, 0, 'f', 1),
                              *needed);
            }
        }
        rows.append(row);
    }
    qDeleteAll(rankRows);
    ListView1->addTopLevelItems(rows);
    ListView1->setUpdatesEnabled(true);
}

// The sort state is the column number plus one, with a minus sign for descending; the one added
// lets column 0 carry a sign too. Clicking column 0 gives 1, a second click -1 and a third 1
// again, and column 2 after that starts at 3.
void TLyrikeyTitleForm::ListView1ColumnClick(int AColumn) {
    const int k = AColumn + 1;
    if (k == std::abs(FListViewSort))
        FListViewSort = -FListViewSort;
    else
        FListViewSort = k;
    SortList();
}

int TLyrikeyTitleForm::ListView1Compare(const QTreeWidgetItem* AItem1,
                                        const QTreeWidgetItem* AItem2) const {
    if (FListViewSort == 0)
        return 0;
    const int column = std::abs(FListViewSort) - 1;
    int compare = 0;
    if (column >= CharsColumn) {
        const double a = AItem1->data(column, SortRole).toDouble();
        const double b = AItem2->data(column, SortRole).toDouble();
        compare = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        compare = FCollator.compare(AItem1->text(column), AItem2->text(column));
    }
    return FListViewSort < 0 ? -compare : compare;
}

void TLyrikeyTitleForm::SortList() {
    // Taking the rows out of the view clears the selection and the current row, so both are
    // remembered here. The pointers stay valid because the items are moved, not deleted.
    QTreeWidgetItem* selected =
        ListView1->selectedItems().isEmpty() ? nullptr : ListView1->selectedItems().first();
    QTreeWidgetItem* current = ListView1->currentItem();

    ListView1->setUpdatesEnabled(false);
    std::vector<QTreeWidgetItem*> rows;
    // takeTopLevelItem hands the item over to the caller, so each row taken must be added back
    // below or it would leak.
    while (ListView1->topLevelItemCount() > 0)
        rows.push_back(ListView1->takeTopLevelItem(0));
    // Stable, so rows that compare equal keep their order.
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const auto* a, const auto* b) { return ListView1Compare(a, b) < 0; });
    ListView1->addTopLevelItems(QList<QTreeWidgetItem*>(rows.begin(), rows.end()));
    // NoUpdate moves the current row without selecting it, so the selection is restored on its own
    // just after.
    if (current)
        ListView1->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    if (selected)
        selected->setSelected(true);
    ListView1->setUpdatesEnabled(true);
}

// Shows AWarning and returns -1 when no row is selected. Otherwise it returns the collection's
// index for the row's title, and callers stop on any negative result.
int TLyrikeyTitleForm::SelectedTitle(const QString& AWarning) {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        MessageDlg(this, AWarning, TMsgDlgType::mtWarning, mbOK);
        return -1;
    }
    return FWords->Search(selected.first()->text(0));
}

// The index is that of the collection, so it does not depend on how the list is sorted.
void TLyrikeyTitleForm::StartTitle() {
    const int index = SelectedTitle(StartNoSelection);
    if (index >= 0)
        PostMessage(FParent, WM_TITLESTART, index, 0);
}

void TLyrikeyTitleForm::AddTitle() {
    const QPointer<TLyrikeyTitleForm> self(this);
    const QString name = InputBox(this, AddCaption, AddPrompt, QString());
    // self is tested before any member is used, and an empty name ends the step without a message.
    if (!self || name.isEmpty())
        return;
    // The name must be new, since SelectedTitle finds titles by name alone.
    if (FWords->Search(name) >= 0) {
        MessageDlg(this, NameTaken, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // The title's name has to serve as a file name, so it is checked with its extension before
    // anything is added.
    if (!TWords::IsFileNameAllowed(name + QStringLiteral(".txt"))) {
        MessageDlg(this, NameNotAllowed, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    FWords->Add(name);
    UpdateList();
}

QString TLyrikeyTitleForm::ImportName(QString AName) {
    const QPointer<TLyrikeyTitleForm> self(this);
    for (;;) {
        if (FWords->Search(AName) >= 0)
            MessageDlg(this, NameTaken, TMsgDlgType::mtWarning, mbOK);
        else if (!TWords::IsFileNameAllowed(AName + QStringLiteral(".txt")))
            MessageDlg(this, NameNotAllowed, TMsgDlgType::mtWarning, mbOK);
        else
            return AName;
        if (!self)
            return QString();
        const QString name = InputBox(this, AddCaption, AddPrompt, AName);
        if (!self || name.isEmpty() || name == AName)
            return QString();
        AName = name;
    }
}

void TLyrikeyTitleForm::ImportFiles(const QStringList& AFileNames) {
    if (AFileNames.isEmpty())
        return;
    const QPointer<TLyrikeyTitleForm> self(this);
    // The list's own service, with its dictionaries already loaded, and the
    // player's own readings before it, as the editor's fill reads them.
    TLearnedWords words;
    words.Load();
    TLearnedReading service(*FReading, words.Words());
    QStringList failed;
    for (const QString& fileName : AFileNames) {
        TFileError error;
        const std::optional<TLyricSheet> sheet = ReadLyricFile(fileName, &error);
        if (!sheet) {
            failed << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(error.FileName),
                                                   error.Message);
            continue;
        }
        const TImportedTitle title = MakeImportedTitle(*sheet, fileName, service);
        const QString name = ImportName(title.Title);
        if (!self)
            return;
        if (name.isEmpty())
            continue;
        if (std::optional<TFileError> added = AddImportedTitle(*FWords, name, title))
            failed << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName),
                                                   QDir::toNativeSeparators(added->FileName) +
                                                       QStringLiteral(": ") + added->Message);
    }
    UpdateList();
    if (!failed.isEmpty())
        MessageDlg(this,
                   ImportFailed + QStringLiteral("\r\n") + failed.join(QStringLiteral("\r\n")),
                   TMsgDlgType::mtError, mbOK);
}

void TLyrikeyTitleForm::DeleteTitle() {
    const int index = SelectedTitle(DeleteNoSelection);
    if (index < 0)
        return;
    const QPointer<TLyrikeyTitleForm> self(this);
    if (MessageDlg(this, DeleteQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mbYes ||
        !self)
        return;
    // The index was looked up before the question and is used only after a Yes, with the window
    // still there.
    FWords->Delete(index);
    UpdateList();
    // Count is read after the deletion, so it is one past the last valid index: with ten titles
    // before, 9 is posted while the last title has index 8.
    PostMessage(FParent, WM_TITLESTART, FWords->Count(), 0);
}

void TLyrikeyTitleForm::EditTitle() {
    const int index = SelectedTitle(EditNoSelection);
    if (index < 0)
        return;
    // The editor and this window may be freed while the editor runs (the program
    // closing at the end of the desktop session): nothing is touched afterwards then.
    const QPointer<TLyrikeyTitleForm> self(this);
    QPointer<TWordsEditForm> form =
        new TWordsEditForm(this, FWords->GetItem(index), FReading.get());
    form->SetTapPlayer(FTapPlayer, FConfig->Reaction());
    form->exec();
    delete form;
    if (self)
        UpdateList();
}

void TLyrikeyTitleForm::ToolButton5Click() {
    StartTitle();
}
void TLyrikeyTitleForm::ListView1DblClick() {
    StartTitle();
}
void TLyrikeyTitleForm::ToolButton1Click() {
    AddTitle();
}
void TLyrikeyTitleForm::ToolButton2Click() {
    DeleteTitle();
}
void TLyrikeyTitleForm::ToolButton4Click() {
    EditTitle();
}
void TLyrikeyTitleForm::ToolButton7Click() {
    const QString current = QDir::currentPath();
    const QPointer<TLyrikeyTitleForm> self(this);
    const QStringList files = OpenFilesDialog(this, ImportCaption, ImportFilter);
    // The data files are found relative to the current directory, which a file
    // dialog may move.
    QDir::setCurrent(current);
    if (self)
        ImportFiles(files);
}
