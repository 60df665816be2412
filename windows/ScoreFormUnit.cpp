#include "windows/ScoreFormUnit.h"

#include "data/ConfigUnit.h"
#include "data/ScoresUnit.h"
#include "typing/CharSlotUnit.h"
#include "typing/ScoreUnit.h"
#include "windows/DialogUnit.h"
#include "windows/FaceUnit.h"
#include "windows/HistoryChartUnit.h"
#include "windows/MessageUnit.h"
#include "windows/RecordSwitchUnit.h"
#include "windows/ReplayListUnit.h"
#include "windows/ReportListUnit.h"
#include "windows/ToolBarUnit.h"
#include "windows/WeakKanaPageUnit.h"

#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString SelectTitle = QStringLiteral("タイトルを選択してください。");
const QString ClearQuestion = QStringLiteral("選択中のスコアをクリアします。よろしいですか？");
const QString Unchanged = QStringLiteral("----");
const QString TitleHeadingCaption = QStringLiteral("★個別");
const QString TimedMark = QStringLiteral("（曲に合わせて）");

// Indexed by TRow, so the order here must follow the enum. The fixed size rejects surplus captions
// at compile time, but a missing one would only leave a null entry at the end. Captions repeat
// between the two sections, so rows are told apart by number and not by text.
constexpr const char* RowCaptions[TScoreForm::RowCount] = {
    "★全体",
    "完了率",
    "タイプミス率",
    "タイプ速度",
    "タイプミス Worst1",
    "タイプミス Worst2",
    "タイプミス Worst3",
    "★個別",
    "ランク",
    "スコア",
    "完了率",
    "タイプミス率",
    "タイプ速度",
    "最大コンボ",
    "タイプミス Worst1",
    "タイプミス Worst2",
    "タイプミス Worst3",
};

// The position is the rank number: 0 is "S" and 5 is "NONE".
constexpr const char* RankNames[] = {"S", "A", "B", "C", "D", "NONE"};

// A value with two decimals and the player's decimal separator, no digit grouping.
// A value that rounds to zero has no sign, whichever side of zero it lies on.
QString Decimal2(double AValue) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString zero = locale.toString(0.0, 'f', 2);
    const QString text = locale.toString(AValue, 'f', 2);
    return text == locale.negativeSign() + zero ? zero : text;
}

// ANumerator / ADivisor x AFactor with two decimals; "0.00" (in the player's form)
// when the divisor is 0, which is tested on the integer.
QString Rate(qint64 ANumerator, qint64 ADivisor, double AFactor) {
    if (ADivisor == 0)
        return Decimal2(0);
    // The casts come before the division, which would otherwise drop the fraction: 45 of 60 gives
    // 0.75, and a factor of 100 makes it 75.00.
    return Decimal2(double(ANumerator) / double(ADivisor) * AFactor);
}

QString Counts(qint64 APart, qint64 AWhole) {
    return QStringLiteral(" (%1/%2)").arg(APart).arg(AWhole);
}

QString CompletionRate(const TScoreItem& AScore) {
    return Rate(AScore.Success(), AScore.CharCnt(), 100) + QStringLiteral(" %");
}

// The result can pass 100: 30 misses over 20 completed characters give 150.00 %.
QString MissRate(const TScoreItem& AScore) {
    // Misses per completed character, not per key pressed.
    return Rate(AScore.Miss(), AScore.Success(), 100) + QStringLiteral(" %");
}

// 300 characters in 60000 ms are 300 / 60000 x 1000, shown as 5.00.
QString Speed(const TScoreItem& AScore) {
    // Completed characters per second; the time is in milliseconds.
    return Rate(AScore.Success(), AScore.TotalTime(), 1000) + QStringLiteral(" 文字/sec");
}

// A slot number outside the name table gives an empty text, which leaves the row's value blank.
QString SlotName(int ASlot) {
    return ASlot >= 0 && ASlot < CharSlotCount ? CharSlotNames[ASlot] : QString();
}

QString WorstWithCounts(const TScoreItem& AScore, int ASlot) {
    const int misses = ASlot >= 0 && ASlot < CharSlotCount ? AScore.GetCharMiss(ASlot) : 0;
    return SlotName(ASlot) + Counts(misses, AScore.Miss());
}

// No value means that the number has no name at all, which differs from rank 5, whose name is the
// text "NONE".
std::optional<QString> RankName(int ARank) {
    if (ARank < 0 || ARank >= int(std::size(RankNames)))
        return std::nullopt;
    return QString::fromLatin1(RankNames[ARank]);
}

} // namespace

TScoreForm::TScoreForm(QWidget* AOwner, QObject* AParent, TScores* AScore, TConfig* AConfig)
    : QWidget(AOwner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FParent(AParent), FScore(AScore), FConfig(AConfig) {
    // BuildForm sets a default size that FormCreate then replaces with the stored one, so the two
    // must stay in this order.
    BuildForm();
    FormCreate();
}

TScoreForm::~TScoreForm() {
    FormDestroy();
}

void TScoreForm::BuildForm() {
    setObjectName(QStringLiteral("ScoreForm"));
    setWindowTitle(QStringLiteral("スコア"));
    setFont(FormFont(QStringLiteral("Tahoma"), 11));
    resize(264, 342);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolBar* toolBar =
        NewToolBar(this, {{"ToolButton1", TToolIcon::DeleteScore, "選択中タイトルのスコア削除",
                           [this] { ToolButton1Click(); }}});
    FRecordSwitch = new TRecordSwitch(toolBar);
    connect(FRecordSwitch, &TRecordSwitch::Switched, this, [this] { FillTitle(); });
    layout->addWidget(toolBar);
    // The table on the first page, the player's progress from the history on the
    // second, the weak kana from the key logs on the third.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    PageControl1->addTab(BuildList(), QStringLiteral("スコア"));
    // The history page: the chart, and under it the kept plays to replay.
    auto* historyPage = new QWidget(PageControl1);
    auto* historyLayout = new QVBoxLayout(historyPage);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);
    HistoryChart1 = new THistoryChart(historyPage);
    ReplayList1 = new TReplayList(historyPage);
    historyLayout->addWidget(HistoryChart1, 1);
    historyLayout->addWidget(ReplayList1);
    PageControl1->addTab(historyPage, QStringLiteral("推移"));
    WeakKanaPage1 = new TWeakKanaPage(PageControl1);
    PageControl1->addTab(WeakKanaPage1, QStringLiteral("苦手"));
    layout->addWidget(PageControl1, 1);
}

QTreeWidget* TScoreForm::BuildList() {
    ListView1 = NewReportList(this, QStringLiteral("ListView1"),
                              {{QStringLiteral("項目名"), 120}, {QStringLiteral("値"), 120}});
    QList<QTreeWidgetItem*> rows;
    for (const char* caption : RowCaptions) {
        auto* row = new QTreeWidgetItem({QString::fromUtf8(caption), QString()});
        // The flags leave out editing, and declare that no row has children.
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
        rows.append(row);
    }
    // Both heading rows keep this mark in their value column; UpdateList changes only the caption
    // of the title heading.
    rows[AllHeading]->setText(1, Unchanged);
    rows[TitleHeading]->setText(1, Unchanged);
    ListView1->addTopLevelItems(rows);
    return ListView1;
}

void TScoreForm::FormCreate() {
    move(FConfig->ScoreFormX(), FConfig->ScoreFormY());
    resize(FConfig->ScoreFormWidth(), FConfig->ScoreFormHeight());
}

// x() and y() include the window frame and match move(), while width() and height() leave it out
// and match resize(). Mixing the pairs would make the window drift or grow with each run.
void TScoreForm::FormDestroy() {
    FConfig->SetScoreFormX(x());
    FConfig->SetScoreFormY(y());
    FConfig->SetScoreFormWidth(width());
    FConfig->SetScoreFormHeight(height());
}

void TScoreForm::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    // Only when the window is shown, not when the desktop restores it.
    if (!AEvent->spontaneous())
        FormShow();
}

// Drops the title shown before and refreshes the totals, so the window never opens with values
// from an earlier showing.
void TScoreForm::FormShow() {
    UpdateList(-1, QString());
}

// ARow is a TRow value. The rows are created once and never sorted, so the number stays the row's
// position.
void TScoreForm::SetValue(int ARow, const QString& AText) {
    ListView1->topLevelItem(ARow)->setText(1, AText);
}

void TScoreForm::SetTimedScores(TScores* AScores) {
    FRecordSwitch->SetTimedScores(AScores);
}

void TScoreForm::UpdateList(int AIndex, const QString& ATitle) {
    UpdateList(AIndex, ATitle, -1);
}

void TScoreForm::UpdateList(int AIndex, const QString& ATitle, int ATimedIndex) {
    FIndex = AIndex;
    FTitle = ATitle;
    FRecordSwitch->SetTimedIndex(ATimedIndex);
    // A record's name is its title's file name, which the history is kept by.
    const QString fileName = AIndex >= 0 ? FScore->GetItem(AIndex)->Name() : QString();
    HistoryChart1->UpdateChart(fileName, ATitle);
    ReplayList1->UpdateList(fileName);
    // Every play adds a log: the weak kana are read again when next seen.
    WeakKanaPage1->UpdatePage(FConfig->WeakPlays());

    // The totals are those of the untimed bests alone.
    TScoreItem all;
    FScore->GetAllScore(all);
    SetValue(AllCompletion, CompletionRate(all));
    SetValue(AllMissRate, MissRate(all));
    SetValue(AllSpeed, Speed(all));
    SetValue(AllWorst1, SlotName(all.Worst1()));
    SetValue(AllWorst2, SlotName(all.Worst2()));
    SetValue(AllWorst3, SlotName(all.Worst3()));
    FillTitle();
}

void TScoreForm::FillTitle() {
    const bool timed = FRecordSwitch->TimedShown();
    if (!timed && FIndex < 0) {
        ListView1->topLevelItem(TitleHeading)->setText(0, TitleHeadingCaption);
        for (int row = TitleRank; row <= TitleWorst3; ++row)
            SetValue(row, QString());
        return;
    }
    TScoreItem& item = timed ? *FRecordSwitch->TimedScores()->GetItem(FRecordSwitch->TimedIndex())
                             : *FScore->GetItem(FIndex);
    item.UpdateWorst();
    ListView1->topLevelItem(TitleHeading)
        ->setText(0, QStringLiteral("★") + FTitle + (timed ? TimedMark : QString()));
    // A rank outside the table leaves the row as it was.
    if (const std::optional<QString> rank = RankName(item.Rank()))
        SetValue(TitleRank, *rank);
    SetValue(TitlePoints, QString::number(item.Score()));
    SetValue(TitleCompletion, CompletionRate(item) + Counts(item.Success(), item.CharCnt()));
    SetValue(TitleMissRate, MissRate(item) + Counts(item.Miss(), item.Success()));
    SetValue(TitleSpeed, Speed(item));
    SetValue(TitleCombo, QString::number(item.Combo()));
    SetValue(TitleWorst1, WorstWithCounts(item, item.Worst1()));
    SetValue(TitleWorst2, WorstWithCounts(item, item.Worst2()));
    SetValue(TitleWorst3, WorstWithCounts(item, item.Worst3()));
}

void TScoreForm::ToolButton1Click() {
    // The record shown is the one deleted: the timed best while the switch shows it.
    if (!FRecordSwitch->TimedShown() && FIndex < 0) {
        MessageDlg(this, SelectTitle, TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // The program may close while the question is open; nothing is touched then.
    const QPointer<TScoreForm> self(this);
    if (MessageDlg(this, ClearQuestion, TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mbOK ||
        !self)
        return;
    // A play stored meanwhile fills the section anew: what is shown now goes.
    const bool timed = FRecordSwitch->TimedShown();
    if (!timed && FIndex < 0)
        return;
    if (timed)
        FRecordSwitch->TimedScores()->DeleteScore(FRecordSwitch->TimedIndex());
    else
        FScore->DeleteScore(FIndex);
    FIndex = -1;
    UpdateList(-1, QString());
    PostMessage(FParent, WM_TITLEUPDATE, 0, 0);
}
