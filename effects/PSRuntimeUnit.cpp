/*
 * Wraps integers, converts reals to Int64, turns numbers into text and back, and searches and
 * edits strings by 1-based positions. The functions share no mutable state and need no order of
 * calls. A conversion that can fail answers with an empty optional, while string positions outside
 * the text are clamped or make the call do nothing. Two constants tie functions together: Two63
 * bounds both real conversions, and ShortNeedle picks the search in Pos and the matching estimate
 * in PosWork.
 */
#include "effects/PSRuntimeUnit.h"

#include "effects/PSValueUnit.h"

#include <cfenv>
#include <cstdio>
#include <vector>

namespace PSRuntime {

// Keeps the low bits and reads them again in the target kind: 300 as btU8 gives 44, 200 as btS8
// gives -56. Boolean tests for nonzero instead, since 256 cut to its low byte would turn false.
// Kinds not listed pass unchanged.
qint64 WrapTo(qint64 AValue, int ABaseType) {
    switch (ABaseType) {
    case btU8:
        return quint8(AValue);
    case btS8:
        return qint8(quint8(AValue));
    case btU16:
    case btChar:
        return quint16(AValue);
    case btS16:
        return qint16(quint16(AValue));
    case btU32:
        return WrapU32(AValue);
    case btS32:
        return WrapS32(AValue);
    case btBoolean:
        return AValue != 0 ? 1 : 0;
    default:
        return AValue;
    }
}

namespace {
// 2^63 is exact as a double while INT64_MAX is not, so the range tests use a half-open upper
// bound.
constexpr double Two63 = 9223372036854775808.0;
}

std::optional<qint64> RoundToInt64(double AValue) {
    // nearbyint follows the current rounding mode, which is to-nearest-even.
    const double r = std::nearbyint(AValue);
    // Written as a negated "in range" so that NaN, which fails both comparisons, is refused too.
    // The cast below is undefined for values outside the range.
    if (!(r >= -Two63 && r < Two63))
        return std::nullopt;
    return qint64(r);
}

std::optional<qint64> TruncToInt64(double AValue) {
    const double r = std::trunc(AValue);
    if (!(r >= -Two63 && r < Two63))
        return std::nullopt;
    return qint64(r);
}

QString FloatToStr(double AValue) {
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal to 0 as well, so it never prints a sign.
    if (AValue == 0)
        return QStringLiteral("0");
    // 15 significant digits: d.dddddddddddddde±x
    char buf[64];
    // Example: 1234.5 prints as 1.23450000000000e+03, which leaves digits "12345" and exp10 3, so
    // point is 4 and the result is "1234.5".
    std::snprintf(buf, sizeof buf, "%.14e", AValue);
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    QString digits;
    digits += QLatin1Char(p[0]);
    const char* q = p + 2; // after "d."
    while (*q && *q != 'e')
        digits += QLatin1Char(*q++);
    const int exp10 = std::atoi(q + 1); // value = d.ddd * 10^exp10
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    // Decimal point position as in 0.ddd * 10^point.
    const int point = exp10 + 1;
    QString out;
    if (negative)
        out += QLatin1Char('-');
    // Plain notation covers point -3 to 15: 1e14 is written out in full but 1e15 becomes "1E15",
    // and 0.0001 stays plain but 0.00001 becomes "1E-5".
    if (point > 15 || point < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += QLatin1Char('.');
            out += QStringView(digits).mid(1);
        }
        out += QLatin1Char('E');
        out += QString::number(exp10);
    } else if (point <= 0) {
        out += QLatin1String("0.");
        // For 0.05 point is -1, so one zero goes between "0." and the digit 5.
        out += QString(-point, QLatin1Char('0'));
        out += digits;
    } else if (point >= digits.size()) {
        out += digits;
        out += QString(point - digits.size(), QLatin1Char('0'));
    } else {
        out += QStringView(digits).left(point);
        out += QLatin1Char('.');
        out += QStringView(digits).mid(point);
    }
    return out;
}

std::optional<qint64> StrToInt(const QString& AText, qint64 ALow, qint64 AHigh) {
    int i = 0;
    const int n = int(AText.size());
    while (i < n && AText[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (AText[i] == QLatin1Char('-') || AText[i] == QLatin1Char('+'))) {
        negative = AText[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && AText[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && AText[i] == QLatin1Char('0') &&
               (AText[i + 1] == QLatin1Char('x') || AText[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or a hexadecimal prefix with no digit after it is malformed, as is empty text.
    if (i >= n)
        return std::nullopt;
    quint64 value = 0;
    for (; i < n; ++i) {
        const ushort c = AText[i].unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Tests before multiplying, because the unsigned product would wrap unnoticed. Trailing
        // blanks have already failed above as non-digits.
        if (value > (~quint64(0) - quint64(d)) / quint64(base))
            return std::nullopt;
        value = value * base + d;
    }
    if (base == 16 && !negative && AHigh == 0x7FFFFFFF && value <= 0xFFFFFFFFull)
        value = quint64(WrapS32(qint64(value))); // $FFFFFFFF reads as -1
    else if (value > (negative ? (quint64(1) << 63) : quint64(INT64_MAX)))
        return std::nullopt;
    // The magnitude may reach 2^63 when negative; negating it as unsigned yields the lowest Int64
    // without signed overflow.
    const qint64 result = negative ? qint64(0 - value) : qint64(value);
    if (result < ALow || result > AHigh)
        return std::nullopt;
    return result;
}

std::optional<double> StrToFloat(const QString& AText) {
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// An index below 1 counts as 1 and does not shorten the count: Copy("abc", -5, 2) gives "ab".
// Comparing the count with length - start avoids a sum that could overflow for huge counts.
QString Copy(const QString& AText, qint64 AIndex, qint64 ACount) {
    const qint64 length = AText.size();
    qint64 start;
    if (AIndex < 1) {
        start = 0;
    } else {
        start = AIndex - 1;
        if (start > length)
            start = length;
    }
    if (ACount < 0)
        ACount = 0;
    else if (ACount > length - start)
        ACount = length - start;
    return AText.mid(start, ACount);
}

namespace {

// Needles up to this long are left to the string class, whose search compares at
// most this many characters at each place of the text.
constexpr qint64 ShortNeedle = 16;
// A character looked at alone costs about as much as this many compared in a block.
constexpr qint64 LoneChar = 8;

} // namespace

qint64 Pos(const QString& ASub, const QString& AText) {
    const qsizetype m = ASub.size();
    const qsizetype n = AText.size();
    // indexOf would find an empty needle at once and the result would be 1; here it counts as not
    // found.
    if (m == 0)
        return 0;
    // indexOf gives -1 when nothing is found, so adding 1 yields both the 1-based position and 0
    // for a miss.
    if (m <= ShortNeedle || m > n)
        return AText.indexOf(ASub) + 1;
    // Knuth, Morris and Pratt: border[i] is the length of the longest proper prefix
    // of the needle's first i + 1 characters that is also their suffix.
    const QChar* sub = ASub.constData();
    const QChar* text = AText.constData();
    std::vector<qsizetype> border(size_t(m), 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && sub[i] != sub[k])
            k = border[size_t(k - 1)];
        if (sub[i] == sub[k])
            ++k;
        border[size_t(i)] = k;
    }
    for (qsizetype i = 0, k = 0; i < n; ++i) {
        // On a mismatch only k falls back, to the longest needle prefix that still ends here; i
        // never moves back.
        while (k > 0 && text[i] != sub[k])
            k = border[size_t(k - 1)];
        // The match ends at i, so it starts at i - m + 1 counted from 0, one more counted from 1.
        if (text[i] == sub[k] && ++k == m)
            return i - m + 2;
    }
    return 0;
}

// The branches must follow the threshold in Pos. For 100 text characters, a needle of 5 gives 500
// and a needle of 20 gives 2 * 120 * 8 = 1920.
qint64 PosWork(qint64 ASubChars, qint64 ATextChars) {
    if (ASubChars > ATextChars)
        return 0; // nowhere to look
    if (ASubChars <= ShortNeedle)
        return ASubChars * ATextChars;
    // Each character of either is looked at twice at most.
    return 2 * (ASubChars + ATextChars) * LoneChar;
}

// Unlike Copy, an index outside the text changes nothing. The count is cut at the end: Delete on
// "abcde" from 4 with count 10 leaves "abc".
void Delete(QString& AText, qint64 AIndex, qint64 ACount) {
    const qint64 length = AText.size();
    if (AIndex < 1 || AIndex > length || ACount <= 0)
        return;
    if (ACount > length - AIndex + 1)
        ACount = length - AIndex + 1;
    AText.remove(AIndex - 1, ACount);
}

// The index is clamped to 1 .. length + 1, and the upper end appends.
void Insert(const QString& ASub, QString& AText, qint64 AIndex) {
    if (ASub.isEmpty())
        return;
    const qint64 length = AText.size();
    if (AIndex < 1)
        AIndex = 1;
    if (AIndex > length + 1)
        AIndex = length + 1;
    AText.insert(AIndex - 1, ASub);
}

QString UpperCase(const QString& AText) {
    QString r = AText;
    for (QChar& c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString LowerCase(const QString& AText) {
    QString r = AText;
    for (QChar& c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

// Control characters such as tabs and line ends go too, as they lie below the blank. A text of
// nothing else becomes empty.
QString TrimLeft(const QString& AText) {
    qsizetype i = 0;
    while (i < AText.size() && AText[i].unicode() <= ' ')
        ++i;
    return AText.mid(i);
}

QString TrimRight(const QString& AText) {
    qsizetype n = AText.size();
    while (n > 0 && AText[n - 1].unicode() <= ' ')
        --n;
    return AText.left(n);
}

QString Trim(const QString& AText) {
    return TrimLeft(TrimRight(AText));
}

} // namespace PSRuntime
