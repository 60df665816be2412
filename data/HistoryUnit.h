// The play history: every play that ends in the scored mode, one line each in
// "history.csv" (UTF-8 comma-separated values with a header row). Lines are only
// ever appended, each in one write followed by a sync, and reading skips any line
// that does not parse (a line cut short by a crash, or garbage) without touching it.
#pragma once

#include "data/TextFileUnit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class TScoreItem;

// One play as the history keeps it.
struct THistoryPlay {
    qint64 Time = 0;  // the instant, in whole seconds, as milliseconds since 1970 UTC
    int Offset = 0;   // seconds east of UTC of the player's clock at that instant
    qint64 Day = 0;   // the local date at that instant as a Julian day number
    QString FileName; // the title's file name, its key in the score store
    QString Title;
    int CharCnt = 0;
    int Success = 0;
    int Miss = 0;
    int Combo = 0;
    quint32 TotalTime = 0; // milliseconds
    int Score = 0;
    int Rank = 5;       // 0 = S .. 4 = D, 5 = no rank
    bool Timed = false; // played in time with the song
    int Rate = 100;     // how fast the music played, in hundredths of full speed

    bool operator==(const THistoryPlay&) const = default;
};

class THistory {
public:
    explicit THistory(const QString& AFileName = QStringLiteral("history.csv"))
        : FFileName(AFileName) {}

    const QString& FileName() const { return FFileName; }

    // The header row, CR LF included.
    static QByteArray HeaderLine();
    // A finished play of the title AFileName / ATitle at the local time AWhen.
    static THistoryPlay PlayOf(const QDateTime& AWhen, const QString& AFileName,
                               const QString& ATitle, const TScoreItem& AScore);
    // APlay as one line, CR LF included.
    static QByteArray PlayLine(const THistoryPlay& APlay);
    // One line without its line end; nothing when it is not a whole play.
    static std::optional<THistoryPlay> ParsePlay(QByteArrayView ALine);
    // The same, also taking a row of an older file, without the fields added
    // since: an untimed play at full speed.
    static std::optional<THistoryPlay> ParseOlderPlay(QByteArrayView ALine);

    // Appends APlay as one line: the header first when the file is new or empty,
    // a line break first when the last line was cut short, all in one write, then
    // a sync. False when that failed; the failure is kept for WriteError and
    // nothing is shown.
    bool Append(const THistoryPlay& APlay);
    // The plays that could not be written since the history was made, as one
    // failure for the list of files reported at close; nothing when all were.
    std::optional<TFileError> WriteError() const;

    // Every play of the file, in file order. A missing file has none.
    std::optional<TFileError> ReadFile(std::vector<THistoryPlay>& APlays,
                                       int* ASkipped = nullptr) const;
    // The plays of a file's bytes; ASkipped counts the lines that did not
    // parse (the header and empty lines are not counted).
    static std::vector<THistoryPlay> ReadBytes(QByteArrayView ABytes, int* ASkipped = nullptr);

private:
    QString FFileName;
    int FLost = 0;         // plays not written
    QString FFirstFailure; // why the first of them was not
};
