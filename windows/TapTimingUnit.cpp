/*
 * Lets the player set a start time for each lyrics line of a title and write the times out. The
 * constructor fills FTimes with one entry per line and a last one for the end, and BuildForm makes
 * one list row per entry, so a row number is also an index into FTimes. Keys and tool buttons lead
 * to the same methods, which change the current row's entry, set FChanged and redraw the row
 * through ShowRow. SaveTiming checks the entries in order before it writes, and done() reads
 * FChanged to decide whether closing has to ask first.
 */
#include "windows/TapTimingUnit.h"

#include "data/WordsUnit.h"
#include "windows/DialogUnit.h"
#include "windows/FaceUnit.h"
#include "windows/TapPlayerUnit.h"
#include "windows/ToolBarUnit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString SaveQuestion = QStringLiteral("タイミングが変更されています\r\n保存しますか？");
const QString Keys =
    QStringLiteral("スペース: 行の始まりを打つ　← →: 10 ms（Shift で 100 ms）ずらす　"
                   "P: 2 秒前から再生　Delete: 時刻を消す　Ctrl+S: 保存");

} // namespace

// Cuts to whole hundredths without rounding and shows a negative time as zero: 83456 ms gives 8345
// hundredths, shown as 1:23.45. Minutes don't wrap into hours, so one hour reads 60:00.00.
QString TapTimeText(qint64 AMs) {
    const qint64 cs = qMax<qint64>(0, AMs) / 10;
    return QStringLiteral("%1:%2.%3")
        .arg(cs / 6000)
        .arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(cs % 100, 2, 10, QLatin1Char('0'));
}

TTapTimingForm::TTapTimingForm(QWidget* AOwner, TWordsItem* ATitle, TTapPlayer* APlayer,
                               int AReaction)
    : QDialog(AOwner), FTitle(ATitle), FPlayer(APlayer), FReaction(AReaction) {
    const int lines = int(FTitle->Base().size());
    // The loop runs one past the last line for the end entry. FTimes therefore has an entry 0 even
    // for a title without lines, which Current() relies on when it falls back to 0.
    for (int i = 0; i <= lines; ++i)
        FTimes << std::nullopt;
    // The times the title has, when its file matches its lines.
    if (const std::optional<TTiming> timing = LoadTiming(*FTitle).Timing) {
        for (int i = 0; i < lines; ++i)
            FTimes[i] = timing->LineStart(i);
        FTimes[lines] = timing->End();
    }
    // Must follow the filling of FTimes, whose size gives the number of rows and whose values
    // ShowRow puts in them.
    BuildForm();
    SetCurrent(0);
}

// The window can be destroyed without passing through done(), so the song is stopped here too.
TTapTimingForm::~TTapTimingForm() {
    if (FPlayer)
        FPlayer->Stop();
}

void TTapTimingForm::BuildForm() {
    setObjectName(QStringLiteral("TapTimingForm"));
    setWindowTitle(QStringLiteral("タイミング編集"));
    setFont(FormFont(QStringLiteral("Tahoma"), 11));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(NewToolBar(
        this,
        {{"ToolButton1", TToolIcon::Start, "曲を再生／停止", [this] { PlayFromStart(); }},
         {"ToolButton2", TToolIcon::Edit, "選択した行の 2 秒前から再生",
          [this] { PlayFromLine(); }},
         {"ToolButton3", TToolIcon::Delete, "選択した行の時刻を消す", [this] { ClearTime(); }},
         {"ToolButton4", TToolIcon::Save, "タイミングを保存", [this] { SaveTiming(); }}}));
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("TimingList"));
    FList->setHeaderLabels({QStringLiteral("時刻"), QStringLiteral("歌詞")});
    FList->setRootIsDecorated(false);
    FList->header()->resizeSection(0, 80);
    // The keys belong to the mode, not to the list.
    FList->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < RowCount(); ++i) {
        auto* row = new QTreeWidgetItem(FList);
        row->setText(1, i < FTitle->Base().size() ? FTitle->Base().at(i)
                                                  : QStringLiteral("（最後の行の終わり）"));
        ShowRow(i);
    }
    layout->addWidget(FList, 1);
    FStatus = new QLabel(Keys, this);
    FStatus->setObjectName(QStringLiteral("TimingStatus"));
    FStatus->setWordWrap(true);
    FStatus->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(FStatus);
    // Tell writes into FStatus, so this waits until the label exists. Without a player, rows can
    // still be nudged, cleared and saved.
    if (!FPlayer)
        Tell(QStringLiteral("このタイトルの音楽はゲームの中で再生できません。"));
}

void TTapTimingForm::ShowRow(int ARow) {
    FList->topLevelItem(ARow)->setText(0, FTimes[ARow] ? TapTimeText(*FTimes[ARow]) : QString());
}

// Keeps the key help under each message, since both share the one label.
void TTapTimingForm::Tell(const QString& AText) {
    FStatus->setText(AText + QLatin1Char('\n') + Keys);
}

int TTapTimingForm::Current() const {
    return FList->currentItem() ? FList->indexOfTopLevelItem(FList->currentItem()) : 0;
}

// A row out of range is ignored, so callers may step by one without checking: moving up from the
// first row or on from the last leaves the selection where it is.
void TTapTimingForm::SetCurrent(int ARow) {
    if (ARow >= 0 && ARow < RowCount())
        FList->setCurrentItem(FList->topLevelItem(ARow));
}

// With a reaction of 150 ms, a press at 12340 stamps 12190, and one at 100 stamps 0. After the end
// row the selection can't move on, so a further press stamps the end again.
void TTapTimingForm::Stamp() {
    if (!FPlayer || !FPlayer->Playing())
        return;
    const int row = Current();
    FTimes[row] = qMax<qint64>(0, FPlayer->Position() - FReaction);
    FChanged = true;
    ShowRow(row);
    SetCurrent(row + 1);
}

// A row without a time has nothing to shift and stays empty. Times stop at 0, and the order
// against neighbouring rows is checked only on saving.
void TTapTimingForm::Nudge(qint64 AMs) {
    const int row = Current();
    if (!FTimes[row])
        return;
    FTimes[row] = qMax<qint64>(0, *FTimes[row] + AMs);
    FChanged = true;
    ShowRow(row);
}

// Clearing a line's row makes SaveTiming refuse until it has a time again; the end row may stay
// empty.
void TTapTimingForm::ClearTime() {
    const int row = Current();
    FTimes[row].reset();
    FChanged = true;
    ShowRow(row);
}

void TTapTimingForm::PlayFromLine() {
    const std::optional<qint64>& time = FTimes[Current()];
    if (!FPlayer || !time)
        return;
    // A line at 5000 plays from 3000, one at 1200 from 0. Play gives back a reason only when it
    // fails.
    if (const std::optional<QString> reason =
            FPlayer->Play(FTitle->ExecUrl().toLocalFile(), qMax<qint64>(0, *time - LeadIn)))
        Tell(*reason);
}

void TTapTimingForm::PlayFromStart() {
    if (!FPlayer)
        return;
    // The same button starts and stops: while a song plays, a press only stops it, and the next
    // one starts from 0.
    if (FPlayer->Playing()) {
        FPlayer->Stop();
        return;
    }
    if (const std::optional<QString> reason = FPlayer->Play(FTitle->ExecUrl().toLocalFile(), 0))
        Tell(*reason);
}

// On a refusal the offending row is selected and the reason shown, and nothing is written.
bool TTapTimingForm::SaveTiming() {
    const int lines = RowCount() - 1;
    QList<qint64> starts;
    for (int i = 0; i < lines; ++i) {
        if (!FTimes[i]) {
            SetCurrent(i);
            Tell(QStringLiteral("%1 行目に時刻がありません。").arg(i + 1));
            return false;
        }
        // Equal neighbours pass, so 5000 after 5000 is accepted while 4990 after 5000 is refused.
        if (!starts.isEmpty() && *FTimes[i] < starts.last()) {
            SetCurrent(i);
            Tell(QStringLiteral("%1 行目の時刻が前の行より前です。").arg(i + 1));
            return false;
        }
        starts << *FTimes[i];
    }
    const std::optional<qint64> end = FTimes[lines];
    if (end && !starts.isEmpty() && *end < starts.last()) {
        SetCurrent(lines);
        Tell(QStringLiteral("最後の行の終わりが最後の行の始まりより前です。"));
        return false;
    }
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no arguments.
    if (const std::optional<TFileError> error = ::SaveTiming(*FTitle, TTiming(starts, end))) {
        Tell(QStringLiteral("%1: %2").arg(error->FileName, error->Message));
        return false;
    }
    // Reached only after a successful write, so after a failed one closing still asks.
    FChanged = false;
    Tell(QStringLiteral("保存しました。"));
    return true;
}

void TTapTimingForm::keyPressEvent(QKeyEvent* AEvent) {
    const bool shift = AEvent->modifiers() & Qt::ShiftModifier;
    switch (AEvent->key()) {
    case Qt::Key_Space:
        // A held space bar would stamp line after line, so its repeats are swallowed. The arrow
        // keys do repeat, to shift or move on while held.
        if (!AEvent->isAutoRepeat())
            Stamp();
        return;
    case Qt::Key_Left:
        Nudge(shift ? -100 : -10);
        return;
    case Qt::Key_Right:
        Nudge(shift ? 100 : 10);
        return;
    case Qt::Key_Up:
        SetCurrent(Current() - 1);
        return;
    case Qt::Key_Down:
        SetCurrent(Current() + 1);
        return;
    case Qt::Key_P:
        PlayFromLine();
        return;
    case Qt::Key_Delete:
        ClearTime();
        return;
    case Qt::Key_S:
        if (AEvent->modifiers() & Qt::ControlModifier) {
            SaveTiming();
            return;
        }
        // S without Ctrl goes on to QDialog like the keys not listed; that call also keeps Escape
        // closing the window through done().
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(AEvent);
}

// Stops the song before the question appears. Answering No closes and drops the changes; Yes
// closes only if saving succeeds.
void TTapTimingForm::done(int AResult) {
    if (FPlayer)
        FPlayer->Stop();
    // The window may be deleted while the question is open. The pointer then turns null, and
    // neither SaveTiming nor QDialog::done touches the dead object.
    const QPointer<TTapTimingForm> self(this);
    if (FChanged &&
        MessageDlg(this, SaveQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mbYes &&
        self && !SaveTiming())
        return; // the reason stands in the window, which stays open
    if (self)
        QDialog::done(AResult);
}
