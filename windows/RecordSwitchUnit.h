// The score window's switch between the title's untimed best and its best play
// in time with the song, which is kept in a store of its own. The switch can be
// turned on only while the shown title has a timed best.
#pragma once

#include <QObject>

class QAction;
class QToolBar;
class TScores;

class TRecordSwitch : public QObject {
    Q_OBJECT
public:
    // Adds the check button 「曲に合わせて」 to AToolBar, off and disabled.
    explicit TRecordSwitch(QToolBar* AToolBar);

    // The timed plays' store, borrowed; none leaves the switch off for good.
    void SetTimedScores(TScores* AScores) { FTimedScores = AScores; }
    TScores* TimedScores() const { return FTimedScores; }
    // The timed store's record of the shown title; -1 when it has none, which
    // turns the switch off. The player's choice stays while the titles shown
    // have one.
    void SetTimedIndex(int AIndex);
    int TimedIndex() const { return FTimedIndex; }
    // Whether the title section shows the timed best.
    bool TimedShown() const;
    QAction* Action() const { return FAction; }

signals:
    // The player turned the switch.
    void Switched();

private:
    TScores* FTimedScores = nullptr;
    int FTimedIndex = -1;
    QAction* FAction;
};
