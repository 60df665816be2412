/*
 * Turns LRC time and offset texts into milliseconds, writes milliseconds back as text, and splits
 * one line into leading times, a metadata pair, or text with word times. Digits is the shared
 * number scanner: it moves a position forward and leaves what it did not take, so the time and
 * offset parsers refuse a text by looking at where the scan stopped. ParseLrcLine first consumes
 * the tags at the head, then copies the rest without its word tags, and last shifts the word times
 * to fit the trimmed text.
 */
#include "data/LrcTagUnit.h"

#include <algorithm>

namespace {

bool IsDigit(QChar AChar) {
    return AChar >= u'0' && AChar <= u'9';
}

bool IsAsciiLetter(QChar AChar) {
    return (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z');
}

// The digits at APos, at most AMost of them; APos moves past them.
std::optional<qint64> Digits(QStringView AText, qsizetype& APos, int AMost) {
    // There is no overflow check here: the callers' limits (at most 9 digits) keep the value far
    // inside 64 bits.
    qint64 value = 0;
    int count = 0;
    while (APos < AText.size() && IsDigit(AText[APos]) && count < AMost) {
        value = value * 10 + (AText[APos].unicode() - u'0');
        ++APos;
        ++count;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return value;
}

// A metadata tag's name: a letter, then letters, digits, "_" or "-".
bool IsTagName(QStringView AText) {
    if (AText.isEmpty() || !IsAsciiLetter(AText[0])) {
        return false;
    }
    for (QChar c : AText) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != u'_' && c != u'-') {
            return false;
        }
    }
    return true;
}

} // namespace

TFileError LineFileError(const QString& AFileName, const TLineError& AError) {
    return {AFileName, QStringLiteral("%1行目: %2").arg(AError.Line).arg(AError.Message)};
}

std::optional<qint64> ParseLrcTime(QStringView AText) {
    qsizetype pos = 0;
    // Minutes may run past 99 in a long recording, not past 99999.
    const std::optional<qint64> minutes = Digits(AText, pos, 5);
    if (!minutes || pos >= AText.size() || AText[pos] != u':') {
        return std::nullopt;
    }
    ++pos;
    // The start is kept to count the digits: seconds need exactly two, so "1:05" is read and "1:5"
    // is not.
    const qsizetype secondsAt = pos;
    const std::optional<qint64> seconds = Digits(AText, pos, 2);
    if (!seconds || pos - secondsAt != 2 || *seconds >= 60) {
        return std::nullopt;
    }
    qint64 fraction = 0;
    if (pos < AText.size()) {
        if (AText[pos] != u'.' && AText[pos] != u':') {
            return std::nullopt;
        }
        ++pos;
        const qsizetype fractionAt = pos;
        const std::optional<qint64> digits = Digits(AText, pos, 3);
        if (!digits) {
            return std::nullopt;
        }
        // Indexed by the number of digits read, so that the fraction is a decimal one: ".5" gives
        // 5 * 100 = 500, ".05" gives 5 * 10 = 50 and ".005" gives 5. Index 0 is not reached, as
        // Digits fails without a digit.
        static constexpr qint64 Scale[] = {0, 100, 10, 1};
        fraction = *digits * Scale[pos - fractionAt];
    }
    // Digits takes three at most, so a fourth fraction digit or any trailing mark is still there
    // and refuses the text.
    if (pos != AText.size()) {
        return std::nullopt;
    }
    // "01:02.50" gives (1 * 60 + 2) * 1000 + 500 = 62500.
    return (*minutes * 60 + *seconds) * 1000 + fraction;
}

QString FormatLrcTime(qint64 AMilliseconds) {
    const qint64 ms = std::max<qint64>(AMilliseconds, 0);
    const QString head = QStringLiteral("%1:%2")
                             .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                             .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
    // The third digit is written when hundredths would lose it: 62500 becomes "01:02.50" and 62505
    // becomes "01:02.505".
    if (ms % 10 != 0) {
        return head + QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    }
    return head + QStringLiteral(".%1").arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> ParseLrcOffset(QStringView AText) {
    QStringView text = AText.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text = text.sliced(1);
    }
    // Nine digits at most; a tenth stays behind and makes the whole value unreadable rather than
    // cut short.
    qsizetype pos = 0;
    const std::optional<qint64> value = Digits(text, pos, 9);
    if (!value || pos != text.size()) {
        return std::nullopt;
    }
    return negative ? -*value : *value;
}

bool ParseLrcLine(QStringView ALine, TLrcLine& AOut, QString* AError) {
    // Everything from an earlier call is cleared, so a caller can pass the same object for line
    // after line.
    AOut = TLrcLine();
    qsizetype pos = 0;
    while (pos < ALine.size() && ALine[pos].isSpace()) {
        ++pos;
    }
    while (pos < ALine.size() && ALine[pos] == u'[') {
        const qsizetype close = ALine.indexOf(u']', pos);
        // A digit right after the bracket is what separates a broken time, which fails the line,
        // from a bracket that is simply part of the lyrics.
        const bool timeLike = pos + 1 < ALine.size() && IsDigit(ALine[pos + 1]);
        if (close < 0) {
            if (timeLike) {
                if (AError) {
                    *AError = QStringLiteral("時刻の「[」を閉じる「]」がありません。");
                }
                return false;
            }
            break;
        }
        const QStringView inner = ALine.sliced(pos + 1, close - pos - 1);
        if (timeLike) {
            const std::optional<qint64> time = ParseLrcTime(inner);
            if (!time) {
                if (AError) {
                    *AError = QStringLiteral("「[%1]」は時刻として読めません。").arg(inner);
                }
                return false;
            }
            AOut.Times.append(*time);
            pos = close + 1;
            continue;
        }
        // Metadata counts only before any time tag; after one, "[ti:x]" stays in the text. The
        // split is at the first colon, so a value may hold more of them: "[ti:A:B]" gives "ti" and
        // "A:B".
        const qsizetype colon = inner.indexOf(u':');
        if (AOut.Times.isEmpty() && colon > 0 && IsTagName(inner.first(colon))) {
            AOut.Key = inner.first(colon).toString().toLower();
            AOut.Value = inner.sliced(colon + 1).trimmed().toString();
            return true;
        }
        break;
    }

    // The rest is text, with the word times of a word-timed or karaoke line.
    const QStringView rest = ALine.sliced(pos);
    QString text;
    text.reserve(rest.size());
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        const QChar close = c == u'<' ? u'>' : c == u'[' ? u']' : QChar();
        // Unlike a leading tag, a bracket here that does not hold a time is no error: "<3" is kept
        // as lyrics.
        if (!close.isNull() && i + 1 < rest.size() && IsDigit(rest[i + 1])) {
            const qsizetype end = rest.indexOf(close, i + 1);
            if (end > 0) {
                if (const std::optional<qint64> time =
                        ParseLrcTime(rest.sliced(i + 1, end - i - 1))) {
                    // The position is the length of the text kept so far, so the time belongs to
                    // the character copied next, or to the end of the text when none follows.
                    AOut.WordTimes.append({text.size(), *time});
                    i = end;
                    continue;
                }
            }
        }
        text += c;
    }
    // Blanks around the text go, and the word times keep to what is left.
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace()) {
        ++lead;
    }
    // For a line of blanks lead has reached the end, so the length is 0 and the text empty.
    qsizetype length = text.size() - lead;
    while (length > 0 && text[lead + length - 1].isSpace()) {
        --length;
    }
    AOut.Text = text.sliced(lead, length);
    for (TLrcWordTime& word : AOut.WordTimes) {
        // With the text "  ab " lead is 2 and length 2: a time at 0 moves to 0, one at 5 moves to
        // 2, just after the "b". Without the clamp, times among the removed blanks would point
        // outside the text.
        word.Position = std::clamp<qsizetype>(word.Position - lead, 0, length);
    }
    return true;
}
