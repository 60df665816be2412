// The "苦手" page of the score window: the player's weak kana from the key logs
// of the newest plays, their miss rates as a bar chart, the key typed instead
// of each and the slowest pairs of kana as lists, and the button that asks the
// main window for a drill made of the player's own lines.
#pragma once

#include "data/WeakKanaUnit.h"

#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TWeakKanaPage : public QWidget {
    Q_OBJECT
public:
    // How many of the weakest kana the chart shows.
    static constexpr int ChartKana = 8;
    // How many rows each list shows at most.
    static constexpr int ListRows = 20;

    // AFolder is the key logs' folder, read afresh each time the page is built.
    explicit TWeakKanaPage(QWidget* AParent = nullptr,
                           const QString& AFolder = QString::fromLatin1(KeyLogFolder));

    // The figures are read from the newest APlays logs; the page is built now
    // when it is visible, else when it is next shown.
    void UpdatePage(int APlays);
    // Builds the page from the folder now.
    void BuildPage();

    QChart* Chart() const;
    QTreeWidget* KanaList() const { return FKanaList; }
    QTreeWidget* PairList() const { return FPairList; }
    QComboBox* DrillSource() const { return FDrillSource; }
    QPushButton* DrillButton() const { return FDrillButton; }
    QLabel* Summary() const { return FSummary; }

signals:
    // The drill button: a drill from the current title's lines alone, or from
    // all titles.
    void DrillRequested(bool ACurrentTitle);

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void BuildChart(const TWeakKana& AWeak);
    void FillLists(const TWeakKana& AWeak);

    QString FFolder;
    int FPlays = 50;
    bool FStale = true;
    QLabel* FSummary = nullptr;
    QChartView* FChartView = nullptr;
    QTreeWidget* FKanaList = nullptr;
    QTreeWidget* FPairList = nullptr;
    QComboBox* FDrillSource = nullptr;
    QPushButton* FDrillButton = nullptr;
};
