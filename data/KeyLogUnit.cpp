/*
 * Turns a play's head, keys and score into comma-separated lines, reads them back, and builds and
 * recognises the names of the files that hold them. Reading cuts the bytes into lines, splits each
 * into fields and tries it as a key and then as a score, telling the kinds apart by field count
 * and fixed words. The first line must be a head, or there is no log at all. Nothing here keeps
 * state or opens a file, so the caller must append the lines in order: head, keys, score.
 */
#include "data/KeyLogUnit.h"

#include "data/CsvUnit.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

constexpr QByteArrayView HeadMark = "lyrikey-keylog";
// The first kind of head has no fields for a timed play; the second adds them
// before its last field.
constexpr QByteArrayView FormatVersion = "2";
// HeadLine writes the second kind; HeadOfFields reads both.
constexpr QByteArrayView FirstVersion = "1";
constexpr QByteArrayView ScoreMark = "score";
constexpr QByteArrayView ScoreEnd = "end";
constexpr QByteArrayView HeadEnd = "keys"; // the head's last field

// The letter of each action, in the order of TKeyAction: the last field of a
// key line, one letter, so a cut inside it leaves nothing that reads.
constexpr char ActionLetters[] = {'a', 'c', 'w', 'e', 'l'};

// "yyyyMMdd-HHmmss-zzz-" then eight hexadecimal digits and ".csv".
constexpr qsizetype StampLength = 20;
// A 32-bit hash in hexadecimal. TKeyLogStore cuts it out of a name by position, eight characters
// from index 20, so a change of either length must reach those cuts too.
constexpr qsizetype MarkLength = 8;
constexpr QStringView LogSuffix = u".csv";

// The whole field must be the number: "12x" stops short of the end and fails, as do a leading
// space or plus sign. A value outside T fails rather than wraps, such as 70000 for a quint16 key.
template <typename T> std::optional<T> ParseNumber(QByteArrayView AText) {
    T value{};
    const char* const end = AText.data() + AText.size();
    const auto [ptr, ec] = std::from_chars(AText.data(), end, value);
    if (AText.isEmpty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Checks the count together with the version, six fields for "1" and nine for "2", before any
// field is indexed. A head of the first kind leaves Timed, Latency and Rate at their defaults.
std::optional<TKeyLogHead> HeadOfFields(const std::vector<QByteArrayView>& AFields) {
    const bool first = AFields.size() == 6 && AFields[1] == FirstVersion;
    const bool second = AFields.size() == 9 && AFields[1] == FormatVersion;
    if ((!first && !second) || AFields[0] != HeadMark || AFields.back() != HeadEnd) {
        return std::nullopt;
    }
    const auto tick = ParseNumber<quint32>(AFields[4]);
    if (!tick) {
        return std::nullopt;
    }
    TKeyLogHead head;
    head.FileName = QString::fromUtf8(AFields[2]);
    head.Title = QString::fromUtf8(AFields[3]);
    head.StartTick = *tick;
    if (second) {
        const auto timed = ParseNumber<int>(AFields[5]);
        const auto latency = ParseNumber<int>(AFields[6]);
        const auto rate = ParseNumber<int>(AFields[7]);
        // Latency may be negative, but a rate of zero or less is no speed, and one bad field
        // refuses the whole head.
        if (!timed || (*timed != 0 && *timed != 1) || !latency || !rate || *rate <= 0) {
            return std::nullopt;
        }
        head.Timed = *timed == 1;
        head.Latency = *latency;
        head.Rate = *rate;
    }
    return head;
}

// A key line has four fields, a timed play's five: the song's time before the
// letter.
std::optional<TKeyLogEntry> KeyOfFields(const std::vector<QByteArrayView>& AFields) {
    // A torn timed line can still have four fields: "1200,65,か,1180,a" cut after "1180" ends in a
    // field of four characters and fails here; cut after the first "1" it passes, and the letter
    // search below refuses it.
    if ((AFields.size() != 4 && AFields.size() != 5) || AFields.back().size() != 1) {
        return std::nullopt;
    }
    const auto time = ParseNumber<quint32>(AFields[0]);
    const auto key = ParseNumber<quint16>(AFields[1]);
    if (!time || !key) {
        return std::nullopt;
    }
    TKeyLogEntry entry;
    entry.Time = *time;
    entry.Key = *key;
    if (AFields.size() == 5) {
        entry.Heard = ParseNumber<qint64>(AFields[3]);
        if (!entry.Heard) {
            return std::nullopt;
        }
    }
    const auto letter =
        std::find(std::begin(ActionLetters), std::end(ActionLetters), AFields.back()[0]);
    if (letter == std::end(ActionLetters)) {
        return std::nullopt;
    }
    // The inverse of the index in KeyLine: 'w' stands at 2, which is Wrong. Reordering the letters
    // or TKeyAction would change what the logs already written mean.
    entry.What = TKeyAction(letter - std::begin(ActionLetters));
    entry.Kana = QString::fromUtf8(AFields[2]);
    return entry;
}

// Without the closing word, "score,12345,end" cut to "score,123" would read as a lower score.
std::optional<int> ScoreOfFields(const std::vector<QByteArrayView>& AFields) {
    if (AFields.size() != 3 || AFields[0] != ScoreMark || AFields[2] != ScoreEnd) {
        return std::nullopt;
    }
    return ParseNumber<int>(AFields[1]);
}

// The lines of ABytes without their line ends, the first without a byte-order mark.
template <typename TFunc> void ForEachLine(QByteArrayView ABytes, TFunc AFunc) {
    // AFunc returns false to stop. A last line without a line end is still passed on, so a torn
    // line reaches the parsers; a final line end does not produce an extra empty line.
    qsizetype at = 0;
    while (at < ABytes.size()) {
        qsizetype end = ABytes.indexOf('\n', at);
        if (end < 0) {
            end = ABytes.size();
        }
        QByteArrayView line = ABytes.sliced(at, end - at);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (at == 0 && line.startsWith("\xEF\xBB\xBF")) {
            line = line.sliced(3);
        }
        at = end + 1;
        if (!AFunc(line)) {
            return;
        }
    }
}

// Lower case alone, as TitleMark writes it.
bool IsHexDigit(QChar AChar) {
    return (AChar >= u'0' && AChar <= u'9') || (AChar >= u'a' && AChar <= u'f');
}

} // namespace

QByteArray TKeyLog::HeadLine(const TKeyLogHead& AHead) {
    // A line break inside a field would split the line; none belongs in a title.
    auto oneLine = [](QString AText) { return AText.replace(u'\r', u' ').replace(u'\n', u' '); };
    // The order is the one HeadOfFields indexes; a new field needs a new version and count there.
    return CsvLine({HeadMark.toByteArray(), FormatVersion.toByteArray(), oneLine(AHead.FileName),
                    oneLine(AHead.Title), QString::number(AHead.StartTick),
                    QString::number(AHead.Timed ? 1 : 0), QString::number(AHead.Latency),
                    QString::number(AHead.Rate), HeadEnd.toByteArray()});
}

// The song's time goes in before the letter, which has to stay last for torn lines to be told.
QByteArray TKeyLog::KeyLine(const TKeyLogEntry& AEntry) {
    QStringList fields = {QString::number(AEntry.Time), QString::number(AEntry.Key), AEntry.Kana};
    if (AEntry.Heard)
        fields << QString::number(*AEntry.Heard);
    return CsvLine(fields << QString(QLatin1Char(ActionLetters[int(AEntry.What)])));
}

QByteArray TKeyLog::ScoreLine(int AScore) {
    return CsvLine({ScoreMark.toByteArray(), QString::number(AScore), ScoreEnd.toByteArray()});
}

std::optional<TKeyLogHead> TKeyLog::ReadHead(QByteArrayView ABytes) {
    std::optional<TKeyLogHead> head;
    std::vector<QByteArrayView> fields;
    QByteArray scratch;
    // Returning false after the first line keeps the rest unread, so the bytes may be just the
    // beginning of a file, as long as they hold the whole head.
    ForEachLine(ABytes, [&](QByteArrayView ALine) {
        if (SplitCsvLine(ALine, fields, scratch)) {
            head = HeadOfFields(fields);
        }
        return false;
    });
    return head;
}

std::optional<TKeyLogData> TKeyLog::ReadBytes(QByteArrayView ABytes, int* ASkipped) {
    std::optional<TKeyLogData> log;
    int skipped = 0;
    std::vector<QByteArrayView> fields;
    QByteArray scratch;
    ForEachLine(ABytes, [&](QByteArrayView ALine) {
        const bool split = SplitCsvLine(ALine, fields, scratch);
        if (!log) {
            std::optional<TKeyLogHead> head = split ? HeadOfFields(fields) : std::nullopt;
            // Stopping here leaves log empty, so a file that opens with anything else, even a
            // blank line, gives nothing, with a skipped count of 0.
            if (!head) {
                return false;
            }
            log.emplace();
            log->Head = std::move(*head);
            log->Keys.reserve(size_t(ABytes.size() / 16)); // a key line is rarely shorter
            return true;
        }
        if (ALine.isEmpty()) {
            return true;
        }
        if (std::optional<TKeyLogEntry> entry = split ? KeyOfFields(fields) : std::nullopt) {
            log->Keys.push_back(std::move(*entry));
        } else if (std::optional<int> score = split ? ScoreOfFields(fields) : std::nullopt) {
            // A later score line replaces an earlier one.
            log->Score = score;
        } else {
            ++skipped;
        }
        return true;
    });
    if (ASkipped) {
        *ASkipped = skipped;
    }
    return log;
}

QString TKeyLog::TitleMark(const QString& AFileName) {
    // FNV-1a over the name's UTF-8: a short mark, the same on every system.
    quint32 hash = 2166136261u;
    // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended,
    // change the upper bits of the hash and give the same title another mark.
    for (char c : AFileName.toUtf8()) {
        hash = (hash ^ quint8(c)) * 16777619u;
    }
    // Padded with zeros to a fixed width, so a hash of 0xabc becomes "00000abc" and IsLogName
    // still finds the length it expects.
    return QStringLiteral("%1").arg(hash, int(MarkLength), 16, QLatin1Char('0'));
}

// Every part of the stamp has a fixed width, which is what makes sorting by text the same as
// sorting by time.
QString TKeyLog::LogName(const QDateTime& AWhen, const QString& AFileName) {
    return AWhen.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz-")) + TitleMark(AFileName) +
           LogSuffix.toString();
}

// The length test, 20 + 8 + 4 = 32 characters, comes first and keeps the indexing below in range.
// The stamp is checked for its shape, not for being a real date.
bool TKeyLog::IsLogName(QStringView AName) {
    if (AName.size() != StampLength + MarkLength + LogSuffix.size() || !AName.endsWith(LogSuffix))
        return false;
    for (qsizetype i = 0; i < StampLength + MarkLength; ++i) {
        const QChar c = AName[i];
        // The dashes after the day, the seconds and the milliseconds: 8, then 8 + 1 + 6 = 15, then
        // 15 + 1 + 3 = 19.
        const bool dash = i == 8 || i == 15 || i == 19;
        if (dash ? c != u'-' : i < StampLength ? !(c >= u'0' && c <= u'9') : !IsHexDigit(c))
            return false;
    }
    return true;
}
