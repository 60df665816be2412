/*
 * Shows the weak kana and slow pairs found in the newest key logs as a summary line, a bar chart
 * and two lists. The constructor only lays out the widgets; UpdatePage notes how many plays to
 * read and marks the page stale. BuildPage does the reading, at once when the page is visible and
 * otherwise from showEvent. It makes one TWeakKana and hands it to BuildChart and FillLists, so
 * chart and lists rest on the same plays.
 */
#include "windows/WeakKanaPageUnit.h"

#include "data/KeyLogStoreUnit.h"
#include "windows/ReportListUnit.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// ARate is a fraction: 0.125 becomes 12.5 %, with the decimal sign of the user's locale.
QString Percent(double ARate) {
    return QLocale().toString(ARate * 100, 'f', 1) + QStringLiteral(" %");
}

// Dividing by 1000.0 keeps the fraction: 1234 gives 1.23.
QString Seconds(quint32 AMilliseconds) {
    return QLocale().toString(AMilliseconds / 1000.0, 'f', 2) + QStringLiteral(" 秒");
}

// The first column keeps its default alignment as the name; the figures after it are set to the
// right. The list takes ownership of the row.
void AddRow(QTreeWidget* AList, const QStringList& ATexts) {
    auto* row = new QTreeWidgetItem(ATexts);
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    for (int column = 1; column < ATexts.size(); ++column)
        row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    AList->addTopLevelItem(row);
}

} // namespace

TWeakKanaPage::TWeakKanaPage(QWidget* AParent, const QString& AFolder)
    : QWidget(AParent), FFolder(AFolder) {
    setObjectName(QStringLiteral("WeakKanaPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* drill = new QHBoxLayout;
    FDrillSource = new QComboBox(this);
    FDrillSource->setObjectName(QStringLiteral("DrillSource"));
    FDrillSource->addItem(QStringLiteral("全タイトルから"));
    FDrillSource->addItem(QStringLiteral("このタイトルから"));
    FDrillButton = new QPushButton(QStringLiteral("苦手練習"), this);
    FDrillButton->setObjectName(QStringLiteral("DrillButton"));
    FDrillButton->setToolTip(QStringLiteral(
        "苦手なかなとつながりを多く含む歌詞の行で、練習モードのタイトルを作って始めます"));
    // Index 1 is the second entry added above, so the order of the two entries decides what the
    // signal carries.
    connect(FDrillButton, &QPushButton::clicked, this,
            [this] { emit DrillRequested(FDrillSource->currentIndex() == 1); });
    drill->addWidget(FDrillSource, 1);
    drill->addWidget(FDrillButton);
    layout->addLayout(drill);

    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("WeakSummary"));
    FSummary->setWordWrap(true);
    layout->addWidget(FSummary);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    FChartView = new QChartView(splitter);
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setMinimumHeight(140);
    FKanaList = NewReportList(splitter, QStringLiteral("KanaList"),
                              {{QStringLiteral("かな"), 50},
                               {QStringLiteral("ミス率"), 60},
                               {QStringLiteral("ミス/回数"), 70},
                               {QStringLiteral("よく打った別のキー"), 110}});
    FPairList = NewReportList(splitter, QStringLiteral("PairList"),
                              {{QStringLiteral("つながり"), 80},
                               {QStringLiteral("かかる時間（中央値）"), 120},
                               {QStringLiteral("回数"), 50}});
    // Adding the widgets in this order fixes the indexes the stretch factors use. With 4, 2 and 2
    // the chart gets about half of the height to share out.
    splitter->addWidget(FChartView);
    splitter->addWidget(FKanaList);
    splitter->addWidget(FPairList);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 2);
    layout->addWidget(splitter, 1);
}

// The chart is replaced on each build and the old one deleted, so callers must not keep this
// pointer.
QChart* TWeakKanaPage::Chart() const {
    return FChartView->chart();
}

// While the page is hidden only the mark is set, so several updates in a row cost one reading of
// the logs when it is next shown.
void TWeakKanaPage::UpdatePage(int APlays) {
    FPlays = APlays;
    FStale = true;
    if (isVisible())
        BuildPage();
}

void TWeakKanaPage::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    // FStale starts out true, so a page shown before any UpdatePage builds itself with the default
    // FPlays.
    if (FStale)
        BuildPage();
}

void TWeakKanaPage::BuildPage() {
    FStale = false;
    const std::vector<TKeyLogData> logs = TKeyLogStore(FFolder).Recent(FPlays);
    const TWeakKana weak(logs);
    const QLocale locale;
    // Tested first, so that having no logs is reported as such and not as plays without missed
    // kana. The other texts give the number of logs found, not FPlays: 12 when 50 were asked for
    // but 12 exist.
    if (logs.empty())
        FSummary->setText(QStringLiteral("キーの記録はまだありません。プレイすると記録されます。"));
    else if (weak.Kana().empty())
        FSummary->setText(QStringLiteral("最近 %1 回のプレイでは、ミスの多いかなはありません")
                              .arg(locale.toString(int(logs.size()))));
    else
        FSummary->setText(QStringLiteral("ミスの多いかな（最近 %1 回のプレイ）")
                              .arg(locale.toString(int(logs.size()))));
    FSummary->setToolTip(QStringLiteral("%1 回以上出たかなとつながりだけを数えます")
                             .arg(locale.toString(TWeakKana::LeastCount)));
    BuildChart(weak);
    FillLists(weak);
}

void TWeakKanaPage::BuildChart(const TWeakKana& AWeak) {
    // The page is narrow: no title, no legend and thin margins; the line above
    // the chart says what it shows.
    auto* chart = new QChart;
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    const int count = std::min(int(AWeak.Kana().size()), ChartKana);
    auto* rates = new QBarSet(QStringLiteral("ミス率"));
    rates->setColor(QColor(0xE0, 0x60, 0x40));
    QStringList kana;
    double highest = 0;
    for (int i = 0; i < count; ++i) {
        const TKanaMiss& miss = AWeak.Kana()[i];
        *rates << miss.Rate() * 100;
        kana << miss.Kana;
        highest = std::max(highest, miss.Rate() * 100);
    }
    auto* series = new QBarSeries;
    series->append(rates);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value %"));
    series->setLabelsPrecision(3);
    chart->addSeries(series);
    auto* kanaAxis = new QBarCategoryAxis;
    // With no weak kana the axis still gets one blank category, so an empty chart keeps both axes.
    kanaAxis->append(kana.isEmpty() ? QStringList{QString()} : kana);
    auto* rateAxis = new QValueAxis;
    rateAxis->setLabelFormat(QStringLiteral("%.0f%%"));
    // Leaves a fifth of headroom for the labels over the bars, up to 100: a highest rate of 25
    // gives 30, and 90 gives 100 instead of 108. With no bars the range is 0 to 100. The next call
    // may then adjust it to round tick values.
    rateAxis->setRange(0, highest > 0 ? std::min(100.0, highest * 1.2) : 100);
    rateAxis->applyNiceNumbers();
    chart->addAxis(kanaAxis, Qt::AlignBottom);
    chart->addAxis(rateAxis, Qt::AlignLeft);
    // An axis can be attached only once both it and the series belong to the chart, hence after
    // addSeries and addAxis.
    series->attachAxis(kanaAxis);
    series->attachAxis(rateAxis);
    // setChart takes over the new chart and releases the previous one to the caller. The old
    // pointer must be fetched before the call and deleted after it, when the view no longer uses
    // it.
    QChart* old = Chart();
    FChartView->setChart(chart);
    delete old;
}

// Rows keep the order TWeakKana gives. The kana list goes on to ListRows entries, so it can hold
// kana the chart leaves out after ChartKana.
void TWeakKanaPage::FillLists(const TWeakKana& AWeak) {
    const QLocale locale;
    FKanaList->clear();
    for (size_t i = 0; i < AWeak.Kana().size() && int(i) < ListRows; ++i) {
        const TKanaMiss& miss = AWeak.Kana()[i];
        // 3 missed out of 24 shows as 3/24. The two-argument arg() fills both places in one pass,
        // so a percent sign in the typed key's text isn't taken for a place to fill.
        AddRow(
            FKanaList,
            {miss.Kana, Percent(miss.Rate()),
             QStringLiteral("%1/%2").arg(locale.toString(miss.Missed), locale.toString(miss.Came)),
             QStringLiteral("%1（%2 回）").arg(miss.Instead, locale.toString(miss.InsteadCount))});
    }
    FPairList->clear();
    for (size_t i = 0; i < AWeak.Pairs().size() && int(i) < ListRows; ++i) {
        const TSlowPair& pair = AWeak.Pairs()[i];
        AddRow(FPairList, {pair.First + QStringLiteral("→") + pair.Second, Seconds(pair.Median),
                           locale.toString(pair.Count)});
    }
}
