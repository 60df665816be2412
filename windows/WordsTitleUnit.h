// The title list window: lists every title with its genres and the icon of its
// stored rank, sorts by any column, and starts, adds, deletes and edits titles.
// It reaches the main window only by posting WM_TITLESTART to it.
#pragma once

#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class TConfig;
class TScores;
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

    // 0 unsorted; +k ascending, -k descending by column k (1 title, 2 and 3 genres).
    int ListViewSort() const { return FListViewSort; }

    void ToolButton5Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton4Click();
    void ListView1DblClick();
    void ListView1ColumnClick(int AColumn);
    // Negative, zero or positive as AItem1 sorts before, with or after AItem2.
    int ListView1Compare(const QTreeWidgetItem* AItem1, const QTreeWidgetItem* AItem2) const;

protected:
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

    QObject* FParent;
    TConfig* FConfig;
    TWords* FWords;
    TScores* FScore;
    int FListViewSort = 0;

    // The user's locale, case counting: how the list sorts its texts.
    QCollator FCollator;
    // The rows' rank icons, made once per rank and kept for every refill.
    QHash<int, QIcon> FRankIcons;
    QTreeWidget* ListView1 = nullptr;
};
