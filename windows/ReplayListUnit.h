// The row of the history page that picks a kept play of the shown title and
// shows it again on the strip: the title's plays whose key log is kept, newest
// first, and the buttons that start the replay at full and at double speed.
#pragma once

#include "data/HistoryUnit.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QPushButton;

class TReplayList : public QWidget {
    Q_OBJECT
public:
    // AHistory is the history file, AFolder the key logs' folder; both are read
    // afresh at each UpdateList.
    explicit TReplayList(QWidget* AParent = nullptr,
                         const QString& AHistory = QStringLiteral("history.csv"),
                         const QString& AFolder = QStringLiteral("keylogs"));

    // The plays of the title whose file name is AFileName; none for an empty one.
    void UpdateList(const QString& AFileName);
    // The plays listed, newest first.
    const std::vector<THistoryPlay>& Plays() const { return FPlays; }
    QComboBox* PlayBox() const { return ComboBox1; }
    QPushButton* PlayButton() const { return Button1; }
    QPushButton* DoubleButton() const { return Button2; }

signals:
    // The chosen play's log, to be shown at ASpeed times its pace.
    void ReplayRequested(const QString& ALogName, int ASpeed);

private:
    void Request(int ASpeed);

    QString FHistory;
    QString FFolder;
    std::vector<THistoryPlay> FPlays;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
