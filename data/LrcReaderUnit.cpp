/*
 * Turns the lines of a lyric file into a sheet of lines in time order, with title, artist, end
 * time and readings. One pass over the file collects tags, ruby definitions, timed entries and
 * untimed text; the offset, the sorting and the rubies wait until it is done, so they may stand
 * anywhere in the file. A line that fails to parse ends the reading, with its row, counted from 1,
 * and a reason.
 */
#include "data/LrcReaderUnit.h"

#include "data/RubyUnit.h"

#include <algorithm>

namespace {

// One sung line before sorting: a line of the file at one of its times.
struct TEntry {
    // In milliseconds, the unit of the offset taken from it.
    qint64 Time;
    QString Text;
    QList<TLrcWordTime> WordTimes;
};

// "@Name=value" lines of the karaoke form: the name, lower case, and the value.
bool SplitAtLine(QStringView ALine, QString& AName, QStringView& AValue) {
    // The name needs at least one character between the two signs: in "@=x" the equals sign is at
    // 1, and without one indexOf gives -1, so both are refused and go on to ParseLrcLine. AValue
    // is a view into ALine and is not trimmed.
    const QStringView line = ALine.trimmed();
    if (!line.startsWith(u'@')) {
        return false;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 2) {
        return false;
    }
    AName = line.sliced(1, equals - 1).trimmed().toString().toLower();
    AValue = line.sliced(equals + 1);
    return true;
}

// "ruby" and one or more ASCII digits: "ruby12" is one, a bare "ruby" or "rubyx" is not. The name
// must already be lower case.
bool IsRubyName(const QString& AName) {
    if (!AName.startsWith(u"ruby") || AName.size() == 4) {
        return false;
    }
    return std::all_of(AName.cbegin() + 4, AName.cend(),
                       [](QChar C) { return C >= u'0' && C <= u'9'; });
}

} // namespace

std::optional<TLyricSheet> ReadLrcSheet(const QStringList& ALines, TLineError* AError) {
    auto fail = [AError](int ALine, const QString& AReason) -> std::optional<TLyricSheet> {
        if (AError) {
            *AError = {ALine, AReason};
        }
        return std::nullopt;
    };
    TLyricSheet sheet;
    QList<TEntry> entries;
    QStringList untimed; // text lines without a time
    QList<TRubyDefinition> rubies;
    qint64 offset = 0;
    TLrcLine line;
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        const int row = int(i + 1);
        QString reason;
        QString name;
        QStringView value;
        if (SplitAtLine(ALines[i], name, value)) {
            if (IsRubyName(name)) {
                std::optional<TRubyDefinition> ruby = ParseRubyDefinition(value, &reason);
                if (!ruby) {
                    return fail(row, reason);
                }
                rubies << *ruby;
            } else if (name == u"title") {
                sheet.Title = value.trimmed().toString();
            } else if (name == u"artist") {
                sheet.Artist = value.trimmed().toString();
            }
            // Other names are passed over without an error, and no line of this form reaches
            // ParseLrcLine.
            continue;
        }
        if (!ParseLrcLine(ALines[i], line, &reason)) {
            return fail(row, reason);
        }
        if (line.Key == u"offset") {
            const std::optional<qint64> shift = ParseLrcOffset(line.Value);
            if (!shift) {
                return fail(row, QStringLiteral("offset の値「%1」はミリ秒の数ではありません。")
                                     .arg(line.Value));
            }
            // The last offset in the file counts, and for the lines above it too, since it is
            // applied after the loop.
            offset = *shift;
        } else if (line.Key == u"ti") {
            sheet.Title = line.Value;
        } else if (line.Key == u"ar") {
            sheet.Artist = line.Value;
        } else if (!line.Key.isEmpty()) {
            // Album, author and the like: nothing a title keeps.
        } else if (!line.Times.isEmpty()) {
            // A chorus written once with three times becomes three entries, which the sorting puts
            // in their places.
            for (qint64 time : std::as_const(line.Times)) {
                entries.append({time, line.Text, line.WordTimes});
            }
        } else if (!line.WordTimes.isEmpty()) {
            // A word-timed line without a line time starts with its first word.
            entries.append({line.WordTimes.front().Time, line.Text, line.WordTimes});
        } else if (!line.Text.isEmpty()) {
            untimed << line.Text;
        }
    }

    // One timed entry is enough to make the sheet timed; the text lines without a time are then
    // left out.
    if (entries.isEmpty()) {
        if (untimed.isEmpty()) {
            // An empty file still reports row 1.
            return fail(int(std::max<qsizetype>(ALines.size(), 1)),
                        QStringLiteral("歌詞の行がありません。"));
        }
        sheet.Timed = false;
        for (const QString& text : std::as_const(untimed)) {
            sheet.Lines.append(TLyricSheetLine{0, text, {}});
        }
    } else {
        // A positive offset shows every line sooner; no time goes before the music.
        auto shift = [offset](qint64 ATime) { return std::max<qint64>(ATime - offset, 0); };
        // With an offset of 500, 1200 becomes 700 and 300 becomes 0; with -500, 1200 becomes 1700.
        // Line and word times must move together, and before the sorting and the end time below.
        for (TEntry& entry : entries) {
            entry.Time = shift(entry.Time);
            for (TLrcWordTime& word : entry.WordTimes) {
                word.Time = shift(word.Time);
            }
        }
        // Stable, so lines at the same time keep the file's order, including those the offset has
        // brought together at 0.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TEntry& A, const TEntry& B) { return A.Time < B.Time; });
        // Searched from the back, so this is the last entry in time that has words.
        const auto last = std::find_if(entries.crbegin(), entries.crend(),
                                       [](const TEntry& E) { return !E.Text.isEmpty(); });
        if (last == entries.crend()) {
            return fail(int(ALines.size()), QStringLiteral("歌詞の行がありません。"));
        }
        // An empty line after the last words ends them; one between two lines
        // is a pause, which the next line's start already marks.
        if (last != entries.crbegin()) {
            // On a reverse iterator, prev steps towards later times: the first empty entry after
            // the words. With words at 5000 and empty lines at 9000 and 12000, the end is 9000.
            sheet.End = std::prev(last)->Time;
        } else if (!last->WordTimes.isEmpty() &&
                   last->WordTimes.back().Position == last->Text.size()) {
            // A karaoke line's last time ends its last character.
            sheet.End = last->WordTimes.back().Time;
        }
        // TRubyLine holds pointers into sheet.Lines, and an append may move its elements. The
        // lines are therefore all added first, and their addresses taken in a second loop.
        QList<TRubyLine> sung;
        for (const TEntry& entry : std::as_const(entries)) {
            if (!entry.Text.isEmpty()) {
                sheet.Lines.append(TLyricSheetLine{entry.Time, entry.Text, {}});
            }
        }
        qsizetype k = 0;
        for (const TEntry& entry : std::as_const(entries)) {
            // The same test as in the loop above, so that k stays in step and word times go with
            // their own line.
            if (!entry.Text.isEmpty()) {
                sung.append(TRubyLine{&sheet.Lines[k++], entry.WordTimes});
            }
        }
        ApplyRubies(rubies, sung);
        return sheet;
    }
    // Untimed lines take rubies as well, without word times to place them by. The pointers are
    // taken once sheet.Lines is complete.
    QList<TRubyLine> lines;
    for (TLyricSheetLine& sheetLine : sheet.Lines) {
        lines.append(TRubyLine{&sheetLine, {}});
    }
    ApplyRubies(rubies, lines);
    return sheet;
}
