// The key log of one play: every key in the order it came, with its time since
// the play started and what it did, one file per play in the "keylogs" folder
// (UTF-8 comma-separated values). The file opens with a line naming the title,
// each key is one line appended as the play goes, and a scored play that ends
// adds its score. Every kind of line ends in a field that no cut can leave
// whole, so a line torn by a crash never reads as a shorter one.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <vector>

// The folder of the key logs, relative to the current directory.
inline constexpr const char* KeyLogFolder = "keylogs";
// The most a key log may hold: a few million keys.
inline constexpr qint64 MaxKeyLogFileSize = qint64(64) << 20;

// What a key did.
enum class TKeyAction {
    Accepted,  // taken as part of the target's romaji (also an N absorbed after ん)
    Completed, // completed one or two kana
    Wrong,     // a miss on the target
    Enter,     // gave up the rest of the line
    LineDone,  // completed the last kana of its line
};

struct TKeyLogEntry {
    quint32 Time = 0; // milliseconds since the play started
    quint16 Key = 0;  // the virtual-key code
    TKeyAction What = TKeyAction::Accepted;
    // Completed, LineDone: the kana completed (two for a combination spelling); otherwise
    // the target character when the key had done its work; empty at the end.
    QString Kana;
    // In a timed play: the song's time as the player heard it at the key, in
    // milliseconds, which the key was judged at.
    std::optional<qint64> Heard;

    bool operator==(const TKeyLogEntry&) const = default;
};

// The play a log belongs to.
struct TKeyLogHead {
    QString FileName; // the title's file name, its key in the score store
    QString Title;
    quint32 StartTick = 0; // the tick at the play's start: times count from it
    // A play in time with the song: its keys were judged at the song's time,
    // Latency milliseconds behind the clock, the music playing at Rate
    // hundredths of full speed. A log of the first kind names none of these:
    // an untimed play.
    bool Timed = false;
    int Latency = 0;
    int Rate = 100;

    bool operator==(const TKeyLogHead&) const = default;
};

// A log as read back.
struct TKeyLogData {
    TKeyLogHead Head;
    std::vector<TKeyLogEntry> Keys;
    // The points of a scored play that ended; nothing for any other play.
    std::optional<int> Score;
};

class TKeyLog {
public:
    // Each kind of line, CR LF included.
    static QByteArray HeadLine(const TKeyLogHead& AHead);
    static QByteArray KeyLine(const TKeyLogEntry& AEntry);
    static QByteArray ScoreLine(int AScore);

    // The log of a file's bytes; nothing when its first line is no whole head.
    // Lines that do not parse are skipped and counted in ASkipped.
    static std::optional<TKeyLogData> ReadBytes(QByteArrayView ABytes, int* ASkipped = nullptr);
    // Only the head, from the start of the bytes.
    static std::optional<TKeyLogHead> ReadHead(QByteArrayView ABytes);

    // The name of the log of a play of the title AFileName started at AWhen
    // (local time, to the millisecond): names sort by time, and the end tells
    // the title apart from most others without reading the file.
    static QString LogName(const QDateTime& AWhen, const QString& AFileName);
    // Whether AName is such a name: only such files are ever removed.
    static bool IsLogName(QStringView AName);
    // The part of a log's name that a title's logs share.
    static QString TitleMark(const QString& AFileName);
};
