// The tap editor: the timing mode of the lyrics editor. The song plays and the
// player presses the space bar as each lyrics line starts; each press stamps the
// selected line, earlier by the player's reaction, and selects the next. The
// times stand beside the lines, can be nudged, cleared and checked by playing
// from just before a line, and saving writes the title's timing file.
#pragma once

#include "data/TimingUnit.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QTreeWidget;
class TTapPlayer;
class TWordsItem;

class TTapTimingForm : public QDialog {
    Q_OBJECT
public:
    // Playing a line from this long before its time.
    static constexpr qint64 LeadIn = 2000;

    // ATitle and APlayer are borrowed; AReaction is how late, in milliseconds,
    // the player's presses come after what they hear. The title's timing file,
    // when it matches, gives the first times.
    TTapTimingForm(QWidget* AOwner, TWordsItem* ATitle, TTapPlayer* APlayer, int AReaction);
    ~TTapTimingForm() override;

    // The rows: one per lyrics line, then the end of the last line.
    int RowCount() const { return int(FTimes.size()); }
    const std::optional<qint64>& Time(int ARow) const { return FTimes[ARow]; }
    int Current() const;
    void SetCurrent(int ARow);
    bool Changed() const { return FChanged; }

    // The keys of the mode, also on the tool bar.
    void Stamp();           // space: the selected row at the song's position
    void Nudge(qint64 AMs); // ← → by 10 ms, with Shift by 100 ms
    void PlayFromLine();    // P: from LeadIn before the selected row's time
    void PlayFromStart();   // the song from its start, or stop it
    void ClearTime();       // Delete: the selected row has no time
    bool SaveTiming();      // Ctrl+S: writes the timing file; false when it cannot

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void done(int AResult) override;

private:
    void BuildForm();
    void ShowRow(int ARow);
    void Tell(const QString& AText);

    TWordsItem* FTitle;
    TTapPlayer* FPlayer;
    int FReaction;
    QList<std::optional<qint64>> FTimes;
    bool FChanged = false;
    QTreeWidget* FList = nullptr;
    QLabel* FStatus = nullptr;
};

// A time as the rows show it: m:ss.cc.
QString TapTimeText(qint64 AMs);
