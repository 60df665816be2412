/*
 * Turns the lines of a subtitle file into a lyric sheet: one pass that collects, then a choice
 * among what was collected. ReadAssSheet remembers the current section and the field order of the
 * latest Format line, and cuts Dialogue lines of the events into times, style and text with the
 * help of ParseAssTime and PlainText. Which lines to keep is decided after the pass, since a
 * "lyrics" style may first turn up on the last line. The first bad Format or Dialogue line ends
 * the reading with its row and a reason, so the caller gets a whole sheet or none.
 */
#include "data/AssReaderUnit.h"

#include <algorithm>

namespace {

// The fields of an event line when the section names none: those of ASS.
const QStringList DefaultFormat = {QStringLiteral("layer"),   QStringLiteral("start"),
                                   QStringLiteral("end"),     QStringLiteral("style"),
                                   QStringLiteral("name"),    QStringLiteral("marginl"),
                                   QStringLiteral("marginr"), QStringLiteral("marginv"),
                                   QStringLiteral("effect"),  QStringLiteral("text")};

// One event as read, before the choice. Times are in milliseconds with Start at most End; Style is
// empty when the format has no such field, and Text may be empty once its override blocks are
// gone.
struct TDialogue {
    qint64 Start;
    qint64 End;
    QString Style;
    QString Text;
};

// ASCII digits only: QChar::isDigit would also take full-width ones, for which the subtraction of
// '0' in Number gives a wrong value.
bool IsDigit(QChar AChar) {
    return AChar >= u'0' && AChar <= u'9';
}

// ADigits digits at APos (any number of them when ADigits is 0).
std::optional<qint64> Number(QStringView AText, qsizetype& APos, int ADigits) {
    const qsizetype from = APos;
    qint64 value = 0;
    // Six digits at most, even when any number is allowed, which keeps the value and the
    // milliseconds made from it far inside 64 bits. A seventh digit stays unread, and the caller
    // then stumbles over it.
    while (APos < AText.size() && IsDigit(AText[APos]) && (ADigits == 0 || APos - from < ADigits) &&
           APos - from < 6) {
        value = value * 10 + (AText[APos++].unicode() - u'0');
    }
    // With ADigits 2, "5:" is refused for having one digit. APos has moved by then, so a caller
    // must give up rather than try again from it.
    if (APos == from || (ADigits != 0 && APos - from != ADigits)) {
        return std::nullopt;
    }
    return value;
}

// The text a player sees: override blocks "{...}" removed, the forced breaks
// "\N" and "\n" and the hard blank "\h" as blanks.
QString PlainText(QStringView AText) {
    QString text;
    text.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c == u'{') {
            const qsizetype close = AText.indexOf(u'}', i + 1);
            // A brace that is never closed is no override block: it stays in the text as an
            // ordinary character.
            if (close > 0) {
                i = close;
                continue;
            }
        }
        if (c == u'\\' && i + 1 < AText.size()) {
            const QChar next = AText[i + 1];
            if (next == u'N' || next == u'n') {
                // A forced break becomes a full-width blank, "\h" below a plain one. Both count as
                // white space, so the trim at the end drops them at either end of the line.
                text += QChar(0x3000);
                ++i;
                continue;
            }
            if (next == u'h') {
                text += u' ';
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text.trimmed();
}

// "Key: value" of a section's line; false when the line has no such key.
bool KeyValue(QStringView ALine, QStringView AKey, QStringView& AValue) {
    // The colon must follow the key directly, so "Formatted: x" is not taken for "Format". The
    // size test comes before the character is read, as a line may end with the key.
    if (!ALine.startsWith(AKey, Qt::CaseInsensitive) || ALine.size() <= AKey.size() ||
        ALine[AKey.size()] != u':') {
        return false;
    }
    AValue = ALine.sliced(AKey.size() + 1);
    return true;
}

} // namespace

// Reads from left to right with one shared position; each part must stop exactly at its separator.
// Hours may have up to six digits, minutes and seconds need two and stay below 60.
std::optional<qint64> ParseAssTime(QStringView AText) {
    const QStringView text = AText.trimmed();
    qsizetype pos = 0;
    const std::optional<qint64> hours = Number(text, pos, 0);
    if (!hours || pos >= text.size() || text[pos++] != u':') {
        return std::nullopt;
    }
    const std::optional<qint64> minutes = Number(text, pos, 2);
    if (!minutes || *minutes >= 60 || pos >= text.size() || text[pos++] != u':') {
        return std::nullopt;
    }
    const std::optional<qint64> seconds = Number(text, pos, 2);
    if (!seconds || *seconds >= 60) {
        return std::nullopt;
    }
    qint64 fraction = 0;
    // The fraction may be missing, but a point without digits after it is refused.
    if (pos < text.size()) {
        if (text[pos++] != u'.') {
            return std::nullopt;
        }
        const qsizetype from = pos;
        const std::optional<qint64> digits = Number(text, pos, 0);
        if (!digits || pos - from > 3) {
            return std::nullopt;
        }
        // Scales by the number of digits written: ".5" is 5 * 100 = 500 ms, ".05" is 5 * 10 = 50
        // ms. So "0:01:02.5" gives 62 * 1000 + 500 = 62500. Entry 0 is a filler, as Number has
        // read at least one digit here.
        static constexpr qint64 Scale[] = {0, 100, 10, 1};
        fraction = *digits * Scale[pos - from];
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return ((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + fraction;
}

std::optional<TLyricSheet> ReadAssSheet(const QStringList& ALines, TLineError* AError) {
    // Lets each error exit be a single return; AError may be null when the caller does not want
    // the reason.
    auto fail = [AError](int ALine, const QString& AReason) -> std::optional<TLyricSheet> {
        if (AError) {
            *AError = {ALine, AReason};
        }
        return std::nullopt;
    };
    TLyricSheet sheet;
    QString section;
    QStringList format = DefaultFormat;
    QList<TDialogue> dialogues;
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        // Rows are counted from 1 in error messages.
        const int row = int(i + 1);
        const QStringView line = QStringView(ALines[i]).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Lower case here, so that the comparisons below match a section name in any case.
            // Lines before the first section header belong to none and are skipped.
            section = line.sliced(1, line.size() - 2).trimmed().toString().toLower();
            continue;
        }
        QStringView value;
        if (section == u"script info") {
            if (KeyValue(line, u"Title", value)) {
                sheet.Title = value.trimmed().toString();
            }
            continue;
        }
        if (section != u"events") {
            continue;
        }
        if (KeyValue(line, u"Format", value)) {
            format.clear();
            for (QStringView field : value.split(u',')) {
                format << field.trimmed().toString().toLower();
            }
            // Text must come last because its commas are not escaped: the split below stops before
            // the last field and leaves the rest whole. Start and End must be there since their
            // positions are used unchecked.
            if (!format.contains(u"start") || !format.contains(u"end") ||
                format.back() != u"text") {
                return fail(
                    row,
                    QStringLiteral(
                        "Format 行には Start と End があり、最後が Text でなければなりません。"));
            }
            continue;
        }
        // Other events, such as "Comment" lines, are passed over without an error.
        if (!KeyValue(line, u"Dialogue", value)) {
            continue;
        }
        // The text is the last field and may hold commas itself.
        QList<QStringView> fields;
        QStringView rest = value;
        // Cuts one field fewer than the format names. With ten fields, "0,1" gives one cut and
        // then no comma, so the message reports 2 fields instead of 10.
        while (fields.size() + 1 < format.size()) {
            const qsizetype comma = rest.indexOf(u',');
            if (comma < 0) {
                return fail(row, QStringLiteral("Dialogue 行の欄が足りません（%1欄のはずが%2欄）。")
                                     .arg(format.size())
                                     .arg(fields.size() + 1));
            }
            fields << rest.first(comma);
            rest = rest.sliced(comma + 1);
        }
        fields << rest;
        const QStringView start = fields[format.indexOf(u"start")];
        const QStringView end = fields[format.indexOf(u"end")];
        const std::optional<qint64> from = ParseAssTime(start);
        if (!from) {
            return fail(row, QStringLiteral("開始時刻「%1」を読めません。").arg(start.trimmed()));
        }
        const std::optional<qint64> until = ParseAssTime(end);
        if (!until) {
            return fail(row, QStringLiteral("終了時刻「%1」を読めません。").arg(end.trimmed()));
        }
        // Equal times are accepted: a line may last no time at all.
        if (*until < *from) {
            return fail(row, QStringLiteral("終了時刻が開始時刻より前です。"));
        }
        const qsizetype style = format.indexOf(u"style");
        dialogues.append({*from, *until,
                          style >= 0 ? fields[style].trimmed().toString() : QString(),
                          PlainText(fields.back())});
    }
    // Errors about the file as a whole point at its last row, or at row 1 when it has no lines.
    const int lastRow = int(std::max<qsizetype>(ALines.size(), 1));
    if (dialogues.isEmpty()) {
        return fail(lastRow, QStringLiteral("Dialogue の行がありません。"));
    }
    // Looks at the lines with empty text too. If the "lyrics" lines are all empty, the sheet fails
    // below rather than falling back on the other styles.
    const bool lyricsStyle =
        std::any_of(dialogues.cbegin(), dialogues.cend(), [](const TDialogue& D) {
            return D.Style.compare(u"lyrics", Qt::CaseInsensitive) == 0;
        });
    QList<TDialogue> chosen;
    for (const TDialogue& dialogue : std::as_const(dialogues)) {
        if (!dialogue.Text.isEmpty() &&
            (!lyricsStyle || dialogue.Style.compare(u"lyrics", Qt::CaseInsensitive) == 0)) {
            chosen << dialogue;
        }
    }
    if (chosen.isEmpty()) {
        return fail(lastRow, QStringLiteral("歌詞の行がありません。"));
    }
    // Stable, so that lines starting at the same time keep their order in the file.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const TDialogue& A, const TDialogue& B) { return A.Start < B.Start; });
    qint64 end = 0;
    for (const TDialogue& dialogue : std::as_const(chosen)) {
        sheet.Lines.append(TLyricSheetLine{dialogue.Start, dialogue.Text, {}});
        // The latest end, not that of the line that starts last: with lines at 1-9 s and 2-4 s the
        // sheet ends at 9 s.
        end = std::max(end, dialogue.End);
    }
    sheet.End = end;
    return sheet;
}
