// The typing play: runs one play over one title, judging each key press
// against the reading lines with the romaji rules and keeping the play's
// score record. The main window owns one and hands it every key press.
#pragma once

#include "typing/ScoreUnit.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class TPlayTitle;

class TTyping {
public:
    // No title yet. The score record is zero-filled, not cleared (its Rank
    // reads 0 until the first Restart); ATick is the clock it times with.
    explicit TTyping(TTickSource ATick = MonotonicTick);
    ~TTyping();
    TTyping(const TTyping&) = delete;
    TTyping& operator=(const TTyping&) = delete;

    // AWords may be null (no title); it stays the caller's.
    void Start(TPlayTitle* AWords);
    // Back to the first line (or line AFirstLine, from 0) with a cleared score
    // record; a line past the last finishes the play.
    void Restart(int AFirstLine = 0);
    // Opens the title's music.
    void Exec();
    // One key press (a virtual-key code). False: a character without a rule
    // was passed over and the key was not used; call again with the same key.
    bool Typing(quint16 AChar);
    // Gives up the rest of the current line (the Enter key).
    void NextText();
    // Counts the title's typeable characters and ranks the play.
    void UpdateScore();
    // One timer tick: the combo pop shrinks.
    void Update();

    bool Enable() const { return FWords != nullptr; }
    bool Finished() const;
    // The current reading line's index, from 0; the line count once finished.
    int LineIndex() const { return FIndex; }
    // The lyrics line of the current reading line; empty where the title has
    // no lyrics line for it.
    QString Words() const;
    QString InputOld() const;
    QString InputNow() const;
    QString InputNew() const;
    const QString& TypeChar() const { return FTypeChar; }
    // Whether an N typed next would be absorbed as the second N of a ん.
    bool NType() const { return FNType; }
    // The current reading line, from 0; the number of lines once finished.
    int Index() const { return FIndex; }
    const QString& FinishChar() const { return FFinishChar; }
    void SetFinishChar(const QString& AValue) { FFinishChar = AValue; }
    TScoreItem& Score() { return *FScore; }
    const TScoreItem& Score() const { return *FScore; }
    // The shown score after one more roll step towards Score().Score(): every
    // read moves it.
    QString DispScore();
    // One roll step of the shown score towards Score().Score().
    void RollScore();
    // The shown score as it stands, and whether the next roll step would move it.
    int ShownScore() const { return FDispScore; }
    bool ScoreRolling() const;
    int ComboTime() const { return FComboTime; }

private:
    static bool IsTypeChar(QChar AChar);
    static int CountSkip(const QString& ALine, int AStart);
    QString Line() const;
    void Advance(int ACount, bool ASkipped);

    TPlayTitle* FWords = nullptr; // borrowed
    int FIndex = 0;
    int FInputPos = 0;
    int FInputLen = 0;
    QString FTypeChar;
    QString FFinishChar;
    bool FNType = false;
    std::unique_ptr<TScoreItem> FScore;
    int FDispScore = 0;
    int FComboTime = 0;
};
