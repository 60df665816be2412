#include "data/HistoryUnit.h"

#include "data/CsvUnit.h"
#include "typing/ScoreUnit.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The columns of a play, in file order. Files written by older versions end
// earlier: each version's rows have the field count of its place in
// VersionFieldCounts, and the columns after that read as their defaults (an
// untimed play at full speed).
const char* const HeaderFields[] = {"date",      "file",   "title", "characters",
                                    "successes", "misses", "combo", "time_ms",
                                    "score",     "rank",   "timed", "rate"};
constexpr qsizetype FieldCount = qsizetype(std::size(HeaderFields));
constexpr qsizetype VersionFieldCounts[] = {10, 11, FieldCount};
constexpr qsizetype TimedField = 10;
constexpr qsizetype RateField = 11;
// The last field by Timed: neither is the start of the other, so a line cut in it
// never parses.
constexpr QByteArrayView TimedNames[] = {"untimed", "timed"};
// Rank letters by rank value, as the score window shows them.
constexpr QByteArrayView RankNames[] = {"S", "A", "B", "C", "D", "NONE"};
constexpr qint64 UnixEpochDay = 2440588; // the Julian day of 1970-01-01

template <typename T> std::optional<T> ParseNumber(QByteArrayView AText) {
    T value{};
    const char* const end = AText.data() + AText.size();
    const auto [ptr, ec] = std::from_chars(AText.data(), end, value);
    if (AText.isEmpty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseDigits(QByteArrayView AText, qsizetype AAt, qsizetype ACount) {
    if (AAt + ACount > AText.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (qsizetype i = AAt; i < AAt + ACount; ++i) {
        if (AText[i] < '0' || AText[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (AText[i] - '0');
    }
    return value;
}

// The rate as "1.00": always a digit, a point and two digits, so that a field cut
// short never parses.
std::optional<int> ParseRate(QByteArrayView AText) {
    const auto whole = ParseDigits(AText, 0, 1), hundredths = ParseDigits(AText, 2, 2);
    if (AText.size() != 4 || AText[1] != '.' || !whole || !hundredths ||
        *whole * 100 + *hundredths == 0) {
        return std::nullopt;
    }
    return *whole * 100 + *hundredths;
}

QString FormatRate(int AHundredths) {
    const int rate = qBound(1, AHundredths, 999);
    return QStringLiteral("%1.%2").arg(rate / 100).arg(rate % 100, 2, 10, QLatin1Char('0'));
}

// The header of a file with the first ACount columns, without its line end.
QByteArray HeaderOf(qsizetype ACount) {
    QByteArray header;
    for (qsizetype i = 0; i < ACount; ++i) {
        header += (i ? "," : "") + QByteArray(HeaderFields[i]);
    }
    return header;
}

// "YYYY-MM-DDTHH:MM:SS", optional fractions of a second, then "Z", "+HH:MM" or
// "-HH:MM" (no offset reads as UTC). Sets the play's Time and Day.
bool ParseWhen(QByteArrayView AText, THistoryPlay& APlay) {
    const auto year = ParseDigits(AText, 0, 4), month = ParseDigits(AText, 5, 2),
               day = ParseDigits(AText, 8, 2), hour = ParseDigits(AText, 11, 2),
               minute = ParseDigits(AText, 14, 2), second = ParseDigits(AText, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || AText[4] != '-' ||
        AText[7] != '-' || AText[10] != 'T' || AText[13] != ':' || AText[16] != ':' || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return false;
    }
    const QDate date(*year, *month, *day);
    if (!date.isValid()) {
        return false;
    }
    qsizetype at = 19;
    if (at < AText.size() && AText[at] == '.') {
        do {
            ++at;
        } while (at < AText.size() && AText[at] >= '0' && AText[at] <= '9');
    }
    int offset = 0; // seconds east of UTC
    if (at < AText.size() && AText[at] == 'Z') {
        ++at;
    } else if (at < AText.size() && (AText[at] == '+' || AText[at] == '-')) {
        const auto hours = ParseDigits(AText, at + 1, 2), minutes = ParseDigits(AText, at + 4, 2);
        // No clock on earth is more than 14 hours off UTC.
        if (!hours || !minutes || AText[at + 3] != ':' || *hours * 60 + *minutes > 14 * 60 ||
            *minutes > 59) {
            return false;
        }
        offset = (*hours * 60 + *minutes) * 60 * (AText[at] == '-' ? -1 : 1);
        at += 6;
    }
    if (at != AText.size()) {
        return false;
    }
    APlay.Day = date.toJulianDay();
    APlay.Offset = offset;
    const qint64 seconds =
        (APlay.Day - UnixEpochDay) * 86400 + (*hour * 60 + *minute) * 60 + *second - offset;
    APlay.Time = seconds * 1000;
    return true;
}

// The play's local date and time with its offset, as ParseWhen reads it.
QString FormatWhen(const THistoryPlay& APlay) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(APlay.Time, QTimeZone(APlay.Offset));
    const int minutes = (APlay.Offset < 0 ? -APlay.Offset : APlay.Offset) / 60;
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(APlay.Offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString SymbolicLinkText() {
    return QStringLiteral("シンボリックリンクには書き込みません。");
}

// Writes ABytes at the end of the file: the header first when the file is
// empty, a line break first when its last line has none; then syncs. Nothing on
// success, the reason otherwise. A failed append leaves the file as it was: it
// is cut back to its old length (a new one is removed). A symbolic link is not
// written through: it could lead out of the data folder.
#ifdef Q_OS_WIN
std::optional<QString> AppendToFile(const QString& AFileName, const QByteArray& ABytes) {
    if (QFileInfo(AFileName).isSymLink()) {
        return SymbolicLinkText();
    }
    const bool existed = QFileInfo::exists(AFileName);
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadWrite)) {
        return FileErrorReason(file);
    }
    const qint64 oldSize = file.size();
    QByteArray out;
    if (oldSize == 0) {
        out = THistory::HeaderLine();
    } else if (file.seek(oldSize - 1) && file.read(1) != "\n") {
        out = "\r\n";
    }
    out += ABytes;
    if (!file.seek(oldSize) || file.write(out) != out.size() || !file.flush() ||
        _commit(file.handle()) != 0) {
        const QString message = FileErrorReason(file);
        if (existed) {
            file.resize(oldSize);
            file.close();
        } else {
            file.remove();
        }
        return message;
    }
    return std::nullopt;
}
#else
std::optional<QString> AppendToFile(const QString& AFileName, const QByteArray& ABytes) {
    const QByteArray path = QFile::encodeName(AFileName);
    constexpr int Flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    bool created = false;
    int fd = ::open(path.constData(), Flags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), Flags | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
    }
    if (fd < 0) {
        return errno == ELOOP ? SymbolicLinkText() : FileErrorReason(errno);
    }
    struct stat info {};
    // Puts the file back as it was before this append.
    auto fail = [&]() {
        const QString reason = FileErrorReason(errno);
        if (created) {
            ::unlink(path.constData());
        } else if (::ftruncate(fd, info.st_size) == 0) {
            ::fsync(fd);
        }
        ::close(fd);
        return std::optional<QString>(reason);
    };
    if (::fstat(fd, &info) != 0) {
        return fail();
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return QStringLiteral("通常のファイルではありません。");
    }
    QByteArray out;
    if (info.st_size == 0) {
        out = THistory::HeaderLine();
    } else {
        char last = 0;
        if (::pread(fd, &last, 1, info.st_size - 1) != 1) {
            return fail();
        }
        if (last != '\n') {
            out = "\r\n";
        }
    }
    out += ABytes;
    // One write for the whole line; only a full disk or the like splits it,
    // and the rest then follows at once.
    const char* data = out.constData();
    qsizetype left = out.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return fail();
        }
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0) {
        return fail();
    }
    if (::close(fd) != 0) {
        return FileErrorReason(errno);
    }
    if (created) {
        // A new file's name must outlive a crash as well as its line.
        const QByteArray folder = QFile::encodeName(QFileInfo(AFileName).absolutePath());
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return std::nullopt;
}
#endif

// The texts of the file names and titles read so far: a history repeats a few
// of them many times, and each is decoded once and then shared.
class TTextPool {
public:
    QString Text(QByteArrayView AUtf8) {
        const std::string_view key(AUtf8.data(), size_t(AUtf8.size()));
        const auto found = FTexts.find(key);
        if (found != FTexts.end()) {
            return found->second;
        }
        QString text = QString::fromUtf8(AUtf8);
        FTexts.emplace(std::string(key), text);
        return text;
    }

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view AKey) const {
            return std::hash<std::string_view>()(AKey);
        }
    };
    std::unordered_map<std::string, QString, THash, std::equal_to<>> FTexts;
};

// The play of one line split into its fields: the fields of one version of the
// file, with at least ALeast of them.
std::optional<THistoryPlay> PlayOfFields(const std::vector<QByteArrayView>& fields,
                                         TTextPool& APool, qsizetype ALeast) {
    const qsizetype count = qsizetype(fields.size());
    if (count < ALeast || std::find(std::begin(VersionFieldCounts), std::end(VersionFieldCounts),
                                    count) == std::end(VersionFieldCounts)) {
        return std::nullopt;
    }
    THistoryPlay play;
    const auto charCnt = ParseNumber<int>(fields[3]), success = ParseNumber<int>(fields[4]),
               miss = ParseNumber<int>(fields[5]), combo = ParseNumber<int>(fields[6]),
               score = ParseNumber<int>(fields[8]);
    const auto totalTime = ParseNumber<quint32>(fields[7]);
    if (!charCnt || !success || !miss || !combo || !score || !totalTime ||
        !ParseWhen(fields[0], play)) {
        return std::nullopt;
    }
    // The rank is the last field and no rank name is the start of another, so a
    // line cut short anywhere never parses.
    play.Rank = -1;
    for (int r = 0; r <= 5; ++r) {
        if (fields[9] == RankNames[r]) {
            play.Rank = r;
        }
    }
    if (play.Rank < 0) {
        return std::nullopt;
    }
    if (count > TimedField) {
        if (fields[TimedField] == TimedNames[1]) {
            play.Timed = true;
        } else if (fields[TimedField] != TimedNames[0]) {
            return std::nullopt;
        }
    }
    if (count > RateField) {
        const std::optional<int> rate = ParseRate(fields[RateField]);
        if (!rate) {
            return std::nullopt;
        }
        play.Rate = *rate;
    }
    play.FileName = APool.Text(fields[1]);
    play.Title = APool.Text(fields[2]);
    play.CharCnt = *charCnt;
    play.Success = *success;
    play.Miss = *miss;
    play.Combo = *combo;
    play.TotalTime = *totalTime;
    play.Score = *score;
    return play;
}

} // namespace

QByteArray THistory::HeaderLine() {
    return HeaderOf(FieldCount) + "\r\n";
}

THistoryPlay THistory::PlayOf(const QDateTime& AWhen, const QString& AFileName,
                              const QString& ATitle, const TScoreItem& AScore) {
    THistoryPlay play;
    // Whole seconds, as the file keeps them.
    play.Time = AWhen.toSecsSinceEpoch() * 1000;
    play.Offset = AWhen.offsetFromUtc();
    play.Day = AWhen.date().toJulianDay();
    play.FileName = AFileName;
    play.Title = ATitle;
    play.CharCnt = AScore.CharCnt();
    play.Success = AScore.Success();
    play.Miss = AScore.Miss();
    play.Combo = AScore.Combo();
    play.TotalTime = AScore.TotalTime();
    play.Score = AScore.Score();
    play.Rank = AScore.Rank();
    return play;
}

QByteArray THistory::PlayLine(const THistoryPlay& APlay) {
    // A line break inside a field would make one play two physical lines, and a
    // torn one could then swallow the next; titles and file names hold none,
    // so any that slipped in become blanks.
    auto oneLine = [](QString AText) { return AText.replace(u'\r', u' ').replace(u'\n', u' '); };
    const int rank = APlay.Rank >= 0 && APlay.Rank <= 5 ? APlay.Rank : 5;
    return CsvLine({FormatWhen(APlay), oneLine(APlay.FileName), oneLine(APlay.Title),
                    QString::number(APlay.CharCnt), QString::number(APlay.Success),
                    QString::number(APlay.Miss), QString::number(APlay.Combo),
                    QString::number(APlay.TotalTime), QString::number(APlay.Score),
                    QString::fromLatin1(RankNames[rank].toByteArray()),
                    QString::fromLatin1(TimedNames[APlay.Timed ? 1 : 0].toByteArray()),
                    FormatRate(APlay.Rate)});
}

std::optional<THistoryPlay> THistory::ParsePlay(QByteArrayView ALine) {
    std::vector<QByteArrayView> fields;
    QByteArray scratch;
    TTextPool pool;
    if (!SplitCsvLine(ALine, fields, scratch)) {
        return std::nullopt;
    }
    return PlayOfFields(fields, pool, FieldCount);
}

std::optional<THistoryPlay> THistory::ParseOlderPlay(QByteArrayView ALine) {
    std::vector<QByteArrayView> fields;
    QByteArray scratch;
    TTextPool pool;
    if (!SplitCsvLine(ALine, fields, scratch)) {
        return std::nullopt;
    }
    return PlayOfFields(fields, pool, VersionFieldCounts[0]);
}

std::vector<THistoryPlay> THistory::ReadBytes(QByteArrayView ABytes, int* ASkipped) {
    std::vector<THistoryPlay> plays;
    int skipped = 0;
    // A file begun by an older version has its header, and its rows before the
    // newer ones: a row never has fewer fields than the header or a row before
    // it, so that a row cut right after a field is not taken for an older one.
    qsizetype least = VersionFieldCounts[0];
    plays.reserve(size_t(ABytes.size() / 80)); // lines are rarely shorter
    std::vector<QByteArrayView> fields;
    QByteArray scratch;
    TTextPool pool;
    qsizetype at = 0;
    bool first = true;
    while (at < ABytes.size()) {
        qsizetype end = ABytes.indexOf('\n', at);
        if (end < 0) {
            end = ABytes.size();
        }
        QByteArrayView line = ABytes.sliced(at, end - at);
        at = end + 1;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (first && line.startsWith("\xEF\xBB\xBF")) {
            line = line.sliced(3);
        }
        bool isHeader = false;
        if (first) {
            for (const qsizetype count : VersionFieldCounts) {
                if (line == HeaderOf(count)) {
                    isHeader = true;
                    least = count;
                }
            }
        }
        first = false;
        if (isHeader || line.isEmpty()) {
            continue;
        }
        std::optional<THistoryPlay> play;
        if (SplitCsvLine(line, fields, scratch)) {
            play = PlayOfFields(fields, pool, least);
        }
        if (play) {
            least = qsizetype(fields.size());
            plays.push_back(std::move(*play));
        } else {
            ++skipped;
        }
    }
    if (ASkipped) {
        *ASkipped = skipped;
    }
    return plays;
}

std::optional<TFileError> THistory::ReadFile(std::vector<THistoryPlay>& APlays,
                                             int* ASkipped) const {
    APlays.clear();
    if (ASkipped) {
        *ASkipped = 0;
    }
    if (!QFileInfo::exists(FFileName)) {
        return std::nullopt;
    }
    TFileError error;
    const std::optional<QByteArray> bytes = ReadFileBytes(FFileName, &error, MaxHistoryFileSize);
    if (!bytes) {
        return error;
    }
    APlays = ReadBytes(*bytes, ASkipped);
    return std::nullopt;
}

bool THistory::Append(const THistoryPlay& APlay) {
    const std::optional<QString> failure = AppendToFile(FFileName, PlayLine(APlay));
    if (!failure) {
        return true;
    }
    if (FLost++ == 0) {
        FFirstFailure = *failure;
    }
    return false;
}

std::optional<TFileError> THistory::WriteError() const {
    if (FLost == 0) {
        return std::nullopt;
    }
    return TFileError{
        FFileName,
        QStringLiteral("%1 回分のプレイを記録できませんでした。%2").arg(FLost).arg(FFirstFailure)};
}
