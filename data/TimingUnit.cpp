/*
 * Converts a title's line times to and from LRC text and stores them in one file per title.
 * Loading goes from the file's lines through ReadLines, which takes the number of lyrics lines as
 * its measure: the words in the file are not compared with the title's, so a lyric may be reworded
 * without losing its time. Saving goes the other way through WriteLines and an atomic write. Both
 * ends derive the path from the title's file name, and saving and removing first check that name.
 * Failures come back as values for the caller to show.
 */
#include "data/TimingUnit.h"

#include "data/WordsUnit.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Needed at the start of the saved file: DecodeText takes bytes without a mark for code page 932.
constexpr QByteArrayView Utf8Mark = "\xEF\xBB\xBF";

TLineError Fault(int ALine, const QString& AMessage) {
    return {ALine, AMessage};
}

// The name of the file inside the folder: the title file's name with ".lrc" in
// place of its extension.
QString TimingBareName(const QString& ATitleFileName) {
    // A dot in first place starts no extension: "song.txt" gives "song.lrc", but ".song" gives
    // ".song.lrc".
    const qsizetype dot = ATitleFileName.lastIndexOf(u'.');
    return (dot > 0 ? ATitleFileName.first(dot) : ATitleFileName) + QStringLiteral(".lrc");
}

} // namespace

// Writes no offset tag, since ReadLines has already worked it into the starts.
QStringList TTiming::WriteLines(const QStringList& ABase) const {
    QStringList lines;
    lines.reserve(FStarts.size() + 1);
    for (qsizetype i = 0; i < FStarts.size(); ++i) {
        lines << u'[' + FormatLrcTime(FStarts[i]) + u']' + ABase.value(i);
    }
    // A time without text after the last lyric is what ReadLines recognises as the end.
    if (FEnd) {
        lines << u'[' + FormatLrcTime(*FEnd) + u']';
    }
    return lines;
}

std::optional<TTiming> TTiming::ReadLines(const QStringList& ALines, int ALineCount,
                                          TLineError* AError) {
    auto fail = [AError](const TLineError& AFault) -> std::optional<TTiming> {
        if (AError) {
            *AError = AFault;
        }
        return std::nullopt;
    };
    QList<qint64> times;
    QList<int> rows; // the file's line of each time, from 1
    bool lastHasText = false;
    qint64 offset = 0;
    TLrcLine line;
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        const int row = int(i + 1);
        QString reason;
        if (!ParseLrcLine(ALines[i], line, &reason)) {
            return fail(Fault(row, reason));
        }
        if (line.Key == u"offset") {
            const std::optional<qint64> value = ParseLrcOffset(line.Value);
            if (!value) {
                return fail(
                    Fault(row, QStringLiteral("offset の値「%1」はミリ秒の数ではありません。")
                                   .arg(line.Value)));
            }
            // Only noted here and applied after the loop, so the tag also counts for lines above
            // it; the last of several wins.
            offset = *value;
            continue;
        }
        // Other tags are passed over and not kept, so a later rewrite of the file drops them.
        if (!line.Key.isEmpty()) {
            continue;
        }
        if (line.Times.isEmpty()) {
            if (!line.Text.isEmpty()) {
                return fail(Fault(row, QStringLiteral("時刻のない行です。")));
            }
            continue;
        }
        if (line.Times.size() > 1) {
            return fail(Fault(row, QStringLiteral("時刻が%1個あります。一行に一つだけ書きます。")
                                       .arg(line.Times.size())));
        }
        times << line.Times.front();
        rows << row;
        lastHasText = !line.Text.isEmpty();
    }
    // A positive offset shows every line sooner; no time goes before the music.
    for (qint64& time : times) {
        // With an offset of 500, times 300 and 1200 become 0 and 700.
        time = std::max<qint64>(time - offset, 0);
    }
    for (qsizetype i = 1; i < times.size(); ++i) {
        // Equal times pass, which the clamping to 0 above can produce.
        if (times[i] < times[i - 1]) {
            return fail(
                Fault(rows[i], QStringLiteral("時刻が前の行の時刻（%1）より前に戻っています。")
                                   .arg(FormatLrcTime(times[i - 1]))));
        }
    }
    std::optional<qint64> end;
    // With three lyrics lines, a fourth time without text is the end; a third without text is
    // still a start, and a fourth with text is an error.
    if (times.size() == qsizetype(ALineCount) + 1 && !lastHasText) {
        end = times.takeLast();
    } else if (times.size() < ALineCount) {
        return fail(Fault(int(std::max<qsizetype>(ALines.size(), 1)),
                          QStringLiteral("歌詞は%1行ですが、時刻は%2行分しかありません。")
                              .arg(ALineCount)
                              .arg(times.size())));
    } else if (times.size() > ALineCount) {
        return fail(Fault(rows[ALineCount],
                          QStringLiteral("歌詞は%1行なので、この行の時刻に当たる歌詞がありません。")
                              .arg(ALineCount)));
    }
    TTiming timing(std::move(times), end);
    // The constructor marks a timing as edited; clearing that lets SaveTiming leave the existing
    // file alone.
    timing.FEdited = false;
    return timing;
}

QString TimingFileName(const QString& ATitleFileName) {
    return QString::fromLatin1(TimingFolder) + u'/' + TimingBareName(ATitleFileName);
}

TTimingLoad LoadTiming(const TWordsItem& ATitle) {
    const QString fileName = TimingFileName(ATitle.FileName());
    const QFileInfo info(fileName);
    // exists() follows links, so a link with a missing target needs its own test to be reported
    // rather than taken for no timing.
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    TFileError error;
    const std::optional<QStringList> lines = ReadTextLines(TFilePath(fileName), &error);
    if (!lines) {
        return {std::nullopt, error};
    }
    TLineError fault;
    std::optional<TTiming> timing = TTiming::ReadLines(*lines, int(ATitle.Base().size()), &fault);
    if (!timing) {
        return {std::nullopt, LineFileError(fileName, fault)};
    }
    return {std::move(timing), std::nullopt};
}

std::optional<TFileError> SaveTiming(const TWordsItem& ATitle, const TTiming& ATiming) {
    const QString fileName = TimingFileName(ATitle.FileName());
    if (!TWords::IsFileNameAllowed(TimingBareName(ATitle.FileName()))) {
        return TFileError{fileName,
                          QStringLiteral("この名前はフォルダーの中のファイル名にできません。")};
    }
    const QString folder = QString::fromLatin1(TimingFolder);
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink()) {
        // The link could lead out of the program's folders.
        return TFileError{folder, QStringLiteral("シンボリックリンクなので書き込みません。")};
    }
    if (!folderInfo.isDir() && !QDir().mkdir(folder)) {
        return TFileError{folder, QStringLiteral("フォルダーを作れません。")};
    }
    // An unedited timing is still written when its file is missing.
    if (!ATiming.Edited() && QFileInfo::exists(fileName)) {
        return std::nullopt;
    }
    QString text;
    for (const QString& line : ATiming.WriteLines(ATitle.Base())) {
        text += line;
        text += u"\r\n";
    }
    return WriteFileAtomically(TFilePath(fileName), Utf8Mark.toByteArray() + text.toUtf8());
}

bool RemoveTiming(const QString& ATitleFileName) {
    // SaveTiming refuses such a name, so there is nothing of its making to remove and this counts
    // as success.
    if (!TWords::IsFileNameAllowed(TimingBareName(ATitleFileName))) {
        return true;
    }
    return RemoveFile(TFilePath(TimingFileName(ATitleFileName)));
}
