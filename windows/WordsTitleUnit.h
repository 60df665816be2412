// The title list window: lists every title with its genres and the icon of its
// stored rank, sorts by any column, and starts, adds, deletes and edits titles.
// It reaches the main window only by posting WM_TITLESTART to it.
#pragma once

#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TConfig;
class THistory;
class TReadingService;
class TScores;
class TTapPlayer;
class TWords;

class TLyrikeyTitleForm : public QWidget {
    Q_OBJECT
public:
    // AParent receives the posted messages; AConfig, AWords and AScore are borrowed
    // and must outlive the window. The window starts hidden; its close box hides it.
    TLyrikeyTitleForm(QWidget* AOwner, QObject* AParent, TConfig* AConfig, TWords* AWords,
                      TScores* AScore);
    // Stores the window's place and size into the settings.
    ~TLyrikeyTitleForm() override;

    // Refills the rows from the collection, in collection order.
    void UpdateList();
    // The player the lyrics editor's timing mode plays the music on, borrowed.
    void SetTapPlayer(TTapPlayer* APlayer) { FTapPlayer = APlayer; }
    // The store of the timed plays, borrowed: a title with a timed record shows
    // its rank in the last column too. None shows none.
    void SetTimedScores(TScores* AScores) {
        FTimedScore = AScores;
        UpdateList();
    }

    // The history the best speeds come from, borrowed, from the next refill
    // on; none shows none.
    void SetHistory(const THistory* AHistory) { FHistory = AHistory; }

    // 0 unsorted; +k ascending, -k descending by column k (1 title, 2 and 3
    // genres, 4 the timed rank, 5 the characters to type, 6 the best speed, 7
    // the level a timed title needs).
    static constexpr int CharsColumn = 4;
    static constexpr int BestColumn = 5;
    static constexpr int LevelColumn = 6;
    int ListViewSort() const { return FListViewSort; }

    void ToolButton5Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton4Click();
    void ToolButton7Click();
    // Imports each lyric file into a new title, and tells the player of the
    // files that could not be imported. Also what dropping files on the list does.
    void ImportFiles(const QStringList& AFileNames);
    void ListView1DblClick();
    void ListView1ColumnClick(int AColumn);
    // Negative, zero or positive as AItem1 sorts before, with or after AItem2.
    int ListView1Compare(const QTreeWidgetItem* AItem1, const QTreeWidgetItem* AItem2) const;

protected:
    // Files dropped on the list.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildForm();
    void FormCreate();
    void FormDestroy();
    void SortList();
    // The selected row's title in the collection: -1 when no row is selected
    // (after the warning AWarning) or when its caption names no title.
    int SelectedTitle(const QString& AWarning);
    void StartTitle();
    void AddTitle();
    void DeleteTitle();
    void EditTitle();
    // AName, or the name the player gives for it when it is taken or is no file
    // name, asked as the add button asks; empty when the player gives none.
    QString ImportName(QString AName);

    QObject* FParent;
    TConfig* FConfig;
    TWords* FWords;
    TScores* FScore;
    TScores* FTimedScore = nullptr;
    const THistory* FHistory = nullptr;
    TTapPlayer* FTapPlayer = nullptr;
    int FListViewSort = 0;

    // The user's locale, case counting: how the list sorts its texts.
    QCollator FCollator;
    // The reading service every editor opened from here fills with: its
    // dictionaries load on the first fill and stay loaded for the next titles.
    std::unique_ptr<TReadingService> FReading;
    // The rows' rank icons, made once per rank and kept for every refill.
    QHash<int, QIcon> FRankIcons;
    QTreeWidget* ListView1 = nullptr;
};
