// The score window: the totals over all stored titles and the stored best play of
// one title in a two-column table, and the deletion of that title's stored score.
// It reaches the main window only by posting WM_TITLEUPDATE to it.
#pragma once

#include <QWidget>

class QShowEvent;
class QTabWidget;
class QTreeWidget;
class THistoryChart;
class TRecordSwitch;
class TReplayList;
class TWeakKanaPage;
class TConfig;
class TScoreItem;
class TScores;

class TScoreForm : public QWidget {
    Q_OBJECT
public:
    // The table's rows, in order.
    enum TRow {
        AllHeading,
        AllCompletion,
        AllMissRate,
        AllSpeed,
        AllWorst1,
        AllWorst2,
        AllWorst3,
        TitleHeading,
        TitleRank,
        TitlePoints,
        TitleCompletion,
        TitleMissRate,
        TitleSpeed,
        TitleCombo,
        TitleWorst1,
        TitleWorst2,
        TitleWorst3,
        RowCount
    };

    // AParent receives the posted messages; AScore and AConfig are borrowed and
    // must outlive the window. The window starts hidden; its close box hides it.
    TScoreForm(QWidget* AOwner, QObject* AParent, TScores* AScore, TConfig* AConfig);
    // Stores the window's place and size into the settings.
    ~TScoreForm() override;

    // Shows the totals, and the store's record AIndex under the name ATitle, or
    // no title when AIndex < 0.
    void UpdateList(int AIndex, const QString& ATitle);
    // The same, with the timed store's record ATimedIndex of the title (-1 when
    // it has none), which the switch 「曲に合わせて」 shows in the title section.
    void UpdateList(int AIndex, const QString& ATitle, int ATimedIndex);
    // The store of the plays in time with the song, borrowed; the totals never
    // count it.
    void SetTimedScores(TScores* AScores);
    // The store's record shown in the title section; -1 when none is shown.
    int Index() const { return FIndex; }
    // The switch between the untimed and the timed best of the title.
    TRecordSwitch* RecordSwitch() const { return FRecordSwitch; }

    // The table's page and the history chart's page beside it.
    QTabWidget* PageControl() const { return PageControl1; }
    THistoryChart* HistoryChart() const { return HistoryChart1; }
    // The kept plays under the chart, whose replays the main window shows.
    TReplayList* ReplayList() const { return ReplayList1; }
    // The weak kana's page, whose drill button the main window hears.
    TWeakKanaPage* WeakKanaPage() const { return WeakKanaPage1; }

    // Deletes the shown title's stored score, after asking.
    void ToolButton1Click();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void BuildForm();
    // The table page: the rows with their captions and empty values.
    QTreeWidget* BuildList();
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void SetValue(int ARow, const QString& AText);
    // The title section from the record the switch picks.
    void FillTitle();

    QObject* FParent;
    TScores* FScore;
    int FIndex = -1;
    TConfig* FConfig;
    QString FTitle;
    TRecordSwitch* FRecordSwitch = nullptr;

    QTreeWidget* ListView1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    THistoryChart* HistoryChart1 = nullptr;
    TReplayList* ReplayList1 = nullptr;
    TWeakKanaPage* WeakKanaPage1 = nullptr;
};
