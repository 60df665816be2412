// A title's timing: when each of its lyrics lines starts and when the last one
// ends, in milliseconds of its music. Kept beside the titles as plain LRC in
// "timing/", one time per lyrics line, so that other lyric tools read it too.
#pragma once

#include "data/LrcTagUnit.h"
#include "data/TextFileUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TWordsItem;

// The folder of the timing files, relative to the current directory.
inline constexpr const char* TimingFolder = "timing";

class TTiming {
public:
    TTiming() = default;
    // A new timing, to be written: AStarts never going backwards, AEnd (when
    // there is one) not before the last start.
    explicit TTiming(QList<qint64> AStarts, std::optional<qint64> AEnd = std::nullopt)
        : FStarts(std::move(AStarts)), FEnd(AEnd), FEdited(true) {}

    int LineCount() const { return int(FStarts.size()); }
    // 0 <= ALine < LineCount().
    qint64 LineStart(int ALine) const { return FStarts[ALine]; }
    // The next line's start, or the end of the last line; nothing when the last
    // line lasts until the music ends.
    std::optional<qint64> LineEnd(int ALine) const {
        return ALine + 1 < LineCount() ? std::optional<qint64>(FStarts[ALine + 1]) : FEnd;
    }
    std::optional<qint64> End() const { return FEnd; }

    void SetLineStart(int ALine, qint64 AStart) {
        FStarts[ALine] = AStart;
        FEdited = true;
    }
    void SetEnd(std::optional<qint64> AEnd) {
        FEnd = AEnd;
        FEdited = true;
    }
    // True for a timing made or changed in memory, false for one read from its
    // file and left as it was.
    bool Edited() const { return FEdited; }

    // The file's lines: each lyrics line of ABase after its time, then the end
    // alone. ABase has LineCount() lines.
    QStringList WriteLines(const QStringList& ABase) const;
    // Reads a timing file's lines for a title of ALineCount lyrics lines.
    // Nothing, with AError, when the file does not match them: fewer or more
    // timed lines, times going backwards, a line with more than one time.
    static std::optional<TTiming> ReadLines(const QStringList& ALines, int ALineCount,
                                            TLineError* AError = nullptr);

    friend bool operator==(const TTiming& A, const TTiming& B) {
        return A.FStarts == B.FStarts && A.FEnd == B.FEnd;
    }

private:
    QList<qint64> FStarts;
    std::optional<qint64> FEnd;
    bool FEdited = false;
};

// "timing/" + ATitleFileName with ".lrc" in place of its extension.
QString TimingFileName(const QString& ATitleFileName);

// A title's timing as loaded: none without a file; an error (the file and its
// line at fault) when the file cannot be read or does not match the title,
// which then plays untimed.
struct TTimingLoad {
    std::optional<TTiming> Timing;
    std::optional<TFileError> Error;
};
TTimingLoad LoadTiming(const TWordsItem& ATitle);

// Writes the title's timing file (UTF-8 with a byte-order mark, CR LF) when the
// timing was changed or has no file yet, replacing the old file only once the
// new one is complete. Refuses a name outside the folder and a folder or file
// that is a symbolic link.
std::optional<TFileError> SaveTiming(const TWordsItem& ATitle, const TTiming& ATiming);
// Removes the title's timing file; a missing one is fine.
bool RemoveTiming(const QString& ATitleFileName);
