/*
 * Reads a lyric file into a sheet, makes a title from the sheet, and stores that title.
 * ReadLyricFile decodes the bytes and hands the lines to the ASS or the LRC reader;
 * MakeImportedTitle adds readings, timing and the music found beside the file; AddImportedTitle
 * writes the files and then fills the collection. The reading service is opened once for a whole
 * sheet, and its state is passed down as a flag, so lines that do not need it can still be read
 * when it fails to open.
 */
#include "data/LyricImportUnit.h"

#include "data/AssReaderUnit.h"
#include "data/LrcReaderUnit.h"
#include "data/LyricEncodingUnit.h"
#include "data/WordsUnit.h"
#include "reading/KanaUnit.h"
#include "reading/ReadingUnit.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

// The audio files a title's music can be, in the order they are looked for.
const QStringList AudioSuffixes = {
    QStringLiteral("ogg"), QStringLiteral("mp3"), QStringLiteral("wav"),  QStringLiteral("flac"),
    QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("opus"), QStringLiteral("wma")};

bool IsSubtitleFile(const QString& AFileName, const QStringList& ALines) {
    const QString suffix = QFileInfo(AFileName).suffix().toLower();
    if (suffix == u"ass" || suffix == u"ssa") {
        return true;
    }
    // Only the first line that is not blank is judged; a "[Script Info]" further down does not
    // count.
    for (const QString& line : ALines) {
        if (!line.trimmed().isEmpty()) {
            return line.trimmed().compare(u"[Script Info]", Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

bool NeedsService(QStringView AText) {
    // Whole code points are tested, because a kanji outside the basic plane is two UTF-16 units
    // and neither half means anything alone.
    for (char32_t c : AText.toUcs4()) {
        if (NeedsReading(c)) {
            return true;
        }
    }
    return false;
}

// The reading of a part no ruby covers: kana are typed as they are; anything
// else is the service's. False when the service cannot read it.
bool ReadPart(QStringView AText, TReadingService& AService, bool AOpen, QString& AReading) {
    if (!NeedsService(AText)) {
        AReading = ToHiragana(NormalizeKana(AText.toString()));
        return true;
    }
    return AOpen && AService.GetPhonetic(AText.toString(), AReading);
}

QString LineReading(const TLyricSheetLine& ALine, TReadingService& AService, bool AOpen) {
    // Any failure gives an empty reading for the whole line, so a reading with a part missing is
    // never passed on.
    if (ALine.Rubies.isEmpty()) {
        QString reading;
        return AOpen && AService.GetPhonetic(ALine.Text, reading) ? reading : QString();
    }
    QString reading;
    qsizetype pos = 0;
    // Adds the reading of the text from pos up to AUntil; with nothing between, as for two rubies
    // side by side, it succeeds without adding.
    auto gap = [&](qsizetype AUntil) {
        if (AUntil <= pos) {
            return true;
        }
        QString part;
        if (!ReadPart(QStringView(ALine.Text).sliced(pos, AUntil - pos), AService, AOpen, part)) {
            return false;
        }
        reading += part;
        return true;
    };
    // This needs the rubies in line order and not overlapping. For 君の声 with きみ on 君 and こえ on 声:
    // きみ is added, the gap from 1 to 2 gives の, then こえ, and the last gap is empty: きみのこえ.
    for (const TRubySpan& ruby : ALine.Rubies) {
        if (!gap(ruby.Start)) {
            return QString();
        }
        reading += ToHiragana(NormalizeKana(ruby.Reading));
        pos = ruby.Start + ruby.Length;
    }
    return gap(ALine.Text.size()) ? reading : QString();
}

} // namespace

std::optional<TLyricSheet> ReadLyricFile(const QString& AFileName, TFileError* AError) {
    const std::optional<QByteArray> bytes = ReadFileBytes(TFilePath(AFileName), AError);
    if (!bytes) {
        return std::nullopt;
    }
    const QStringList lines = SplitLines(DecodeLyricText(*bytes));
    TLineError fault;
    std::optional<TLyricSheet> sheet = IsSubtitleFile(AFileName, lines)
                                           ? ReadAssSheet(lines, &fault)
                                           : ReadLrcSheet(lines, &fault);
    if (!sheet && AError) {
        *AError = LineFileError(AFileName, fault);
    }
    return sheet;
}

QString MusicBeside(const QString& AFileName) {
    const QFileInfo file(AFileName);
    const QDir folder = file.absoluteDir();
    const QString base = file.completeBaseName();
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    // The suffix loop is the outer one, so its order wins over the folder's: "song.ogg" is taken
    // before "song.mp3" although the latter sorts first. The base name must match in case, the
    // suffix need not.
    for (const QString& suffix : AudioSuffixes) {
        for (const QFileInfo& entry : entries) {
            if (entry.completeBaseName() == base &&
                entry.suffix().compare(suffix, Qt::CaseInsensitive) == 0) {
                return QDir::toNativeSeparators(entry.absoluteFilePath());
            }
        }
    }
    return QString();
}

TImportedTitle MakeImportedTitle(const TLyricSheet& ASheet, const QString& AFileName,
                                 TReadingService& AService) {
    TImportedTitle title;
    title.Title = ASheet.Title.isEmpty() ? QFileInfo(AFileName).completeBaseName() : ASheet.Title;
    title.Genre1 = ASheet.Artist;
    title.ExecData = MusicBeside(AFileName);
    const bool open = AService.Open();
    QList<qint64> starts;
    for (const TLyricSheetLine& line : ASheet.Lines) {
        // The three lists grow together, one entry a line, so an index means the same line in
        // each; an unread line keeps its place with an empty reading.
        title.Base << line.Text;
        title.Input << LineReading(line, AService, open);
        starts << line.Start;
    }
    if (open) {
        AService.Close();
    }
    if (ASheet.Timed) {
        std::optional<qint64> end = ASheet.End;
        // An end before the last line's start, such as 60000 against 62500, is dropped, and the
        // last line then lasts until the music ends.
        if (end && !starts.isEmpty() && *end < starts.back()) {
            end.reset();
        }
        title.Timing = TTiming(std::move(starts), end);
    }
    return title;
}

std::optional<TFileError> AddImportedTitle(TWords& AWords, const QString& AName,
                                           const TImportedTitle& ATitle) {
    // The files are written first, from a title of their own; the collection
    // gets the title only when both are there.
    TWordsItem item;
    item.SetFileName(AName + QStringLiteral(".txt"));
    item.SetTitle(AName);
    item.SetGenre1(ATitle.Genre1);
    item.SetExecData(ATitle.ExecData);
    item.SetWords(ATitle.Base, ATitle.Input);
    const TFilePath path = item.FilePath();
    const QFileInfo existing(path.Text());
    // exists() follows a link and is false when its target is gone, so a dangling link needs the
    // second test.
    if (existing.exists() || existing.isSymLink()) {
        // A file the collection does not hold (a link, a special file): not ours
        // to replace.
        return TFileError{path.Text(), FileErrorReason(EEXIST)};
    }
    // The result is not looked at: it is also false when the folder is already there.
    QDir().mkdir(QString::fromLatin1(WordsFolder));
    if (std::optional<TFileError> error = item.WriteFile()) {
        return error;
    }
    if (ATitle.Timing) {
        // The words file is already written at this point, so it is taken away again when the
        // timing cannot be saved.
        if (std::optional<TFileError> error = SaveTiming(item, *ATitle.Timing)) {
            RemoveFile(path);
            return error;
        }
    } else {
        // A timing file left by an older title of this name would not match.
        RemoveTiming(item.FileName());
    }
    // From here on nothing returns an error. The values are set a second time because item served
    // only to write the files and is not part of the collection.
    TWordsItem* added = AWords.Add(AName);
    added->SetGenre1(ATitle.Genre1);
    added->SetExecData(ATitle.ExecData);
    added->SetWords(ATitle.Base, ATitle.Input);
    return std::nullopt;
}
