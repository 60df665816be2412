/*
 * Lists the plays of one title that can be replayed and asks for the replay of the chosen one.
 * UpdateList reads the history, keeps the matching rows in FPlays and fills the box in the same
 * order, so an index in the box is also an index in FPlays. Request relies on this to turn the
 * choice into a log name.
 */
#include "windows/ReplayListUnit.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>

#include <algorithm>

namespace {

// "2027/01/03 10:00　1234 点", with the mark of a timed play.
QString PlayText(const THistoryPlay& APlay) {
    // The time is shown at the UTC offset stored with the play, not in the present local zone:
    // time 0 with offset 32400 reads 1970/01/01 09:00.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(APlay.Time, QTimeZone(APlay.Offset));
    QString text = when.toString(QStringLiteral("yyyy/MM/dd HH:mm")) +
                   QStringLiteral("　%1 点").arg(APlay.Score);
    if (APlay.Timed)
        text += QStringLiteral("（曲に合わせて）");
    return text;
}

} // namespace

TReplayList::TReplayList(QWidget* AParent, const QString& AHistory, const QString& AFolder)
    : QWidget(AParent), FHistory(AHistory), FFolder(AFolder) {
    setObjectName(QStringLiteral("ReplayList"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("プレイ:"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("キー記録の残っているプレイ"));
    layout->addWidget(ComboBox1, 1);
    Button1 = new QPushButton(QStringLiteral("再生"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(
        QStringLiteral("選んだプレイをストリップで再生します（キーを押すと止まります）"));
    Button2 = new QPushButton(QStringLiteral("2倍速"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(QStringLiteral("選んだプレイを2倍の速さで再生します"));
    layout->addWidget(Button1);
    layout->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, [this] { Request(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Request(2); });
    // An empty name reads no history and leaves the row disabled until a title is shown.
    UpdateList(QString());
}

void TReplayList::UpdateList(const QString& AFileName) {
    FPlays.clear();
    if (!AFileName.isEmpty()) {
        std::vector<THistoryPlay> rows;
        THistory(FHistory).ReadFile(rows);
        // A row is kept only if it belongs to the title, names a key log, and that log is still a
        // file in the folder.
        for (const THistoryPlay& row : rows)
            if (row.FileName == AFileName && !row.KeyLog.isEmpty() &&
                QFileInfo(FFolder + u'/' + row.KeyLog).isFile())
                FPlays.push_back(row);
        std::reverse(FPlays.begin(), FPlays.end());
    }
    ComboBox1->clear();
    for (const THistoryPlay& play : FPlays)
        ComboBox1->addItem(PlayText(play));
    if (FPlays.empty())
        ComboBox1->addItem(QStringLiteral("再生できるプレイがありません"));
    ComboBox1->setEnabled(!FPlays.empty());
    Button1->setEnabled(!FPlays.empty());
    Button2->setEnabled(!FPlays.empty());
}

void TReplayList::Request(int ASpeed) {
    const int index = ComboBox1->currentIndex();
    // With no plays the box still holds its notice at index 0, which the upper bound rejects.
    if (index < 0 || index >= int(FPlays.size()))
        return;
    emit ReplayRequested(FPlays[size_t(index)].KeyLog, ASpeed);
}
