/*
 * Turns Latin digits into kanji numerals, kanji numerals into values, and values into hiragana,
 * keeping no state between calls. ReadDate knows kanji numerals alone, so a line written with
 * Latin digits has to go through SpellDigitsBeforeKanji before a date is found in it. ReadDate
 * then takes its numbers from KanjiNumeralValue, checks their range and looks the month up in a
 * table, while DayReading builds the irregular days and leaves the regular ones to NumberReading.
 */
#include "reading/NumeralUnit.h"

#include <algorithm>

namespace {

// The index is the digit's value, which both directions rely on.
constexpr char16_t KanjiDigits[] = u"〇一二三四五六七八九";

int DigitValue(QChar AChar) {
    const char16_t C = AChar.unicode();
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'０' && C <= u'９')
        return C - u'０';
    return -1;
}

int KanjiDigitValue(QChar AChar) {
    for (int I = 0; I < 10; ++I)
        if (AChar == QChar(KanjiDigits[I]))
            return I;
    return -1;
}

// 々 counts as kanji; 〇 (U+3007) lies outside both ranges, so Latin digits before it stay as they
// are.
bool IsKanji(QChar AChar) {
    const char16_t C = AChar.unicode();
    return (C >= 0x4E00 && C <= 0x9FFF) || (C >= 0x3400 && C <= 0x4DBF) || C == u'々';
}

// Kanji numeral of 0 … 99,999,999 in the usual spelling (十, 百, 千 without 一; 一万).
QString KanjiNumeral(qint64 AValue) {
    if (AValue == 0)
        return QStringLiteral("〇");
    static constexpr char16_t Units[] = u"千百十";
    QString Result;
    // Appends one group of up to four digits: 2024 gives 二千, nothing for the hundreds, 二十, then 四.
    // A zero group appends nothing, so 20000 ends at 二万.
    const auto Below10000 = [&](qint64 AGroup) {
        qint64 Scale = 1000;
        for (int I = 0; I < 3; ++I, Scale /= 10) {
            const qint64 Digit = AGroup / Scale % 10;
            if (Digit > 1)
                Result += QChar(KanjiDigits[Digit]);
            if (Digit > 0)
                Result += QChar(Units[I]);
        }
        if (AGroup % 10)
            Result += QChar(KanjiDigits[AGroup % 10]);
    };
    if (AValue >= 10000) {
        Below10000(AValue / 10000);
        Result += u'万';
    }
    Below10000(AValue % 10000);
    return Result;
}

constexpr const char16_t* DigitReadings[] = {u"",   u"いち", u"に",   u"さん", u"よん",
                                             u"ご", u"ろく", u"なな", u"はち", u"きゅう"};
constexpr const char16_t* HundredReadings[] = {
    u"",         u"ひゃく",     u"にひゃく",   u"さんびゃく", u"よんひゃく",
    u"ごひゃく", u"ろっぴゃく", u"ななひゃく", u"はっぴゃく", u"きゅうひゃく"};
constexpr const char16_t* ThousandReadings[] = {u"",         u"せん",      u"にせん",   u"さんぜん",
                                                u"よんせん", u"ごせん",    u"ろくせん", u"ななせん",
                                                u"はっせん", u"きゅうせん"};

// Expects 0 … 9999 and returns an empty text for 0, which lets NumberReading end 20000 at にまん. The
// sound changes of hundreds and thousands come from the tables: 3600 gives さんぜんろっぴゃく.
QString Below10000Reading(qint64 AValue) {
    QString Result = QString::fromUtf16(ThousandReadings[AValue / 1000 % 10]);
    Result += QString::fromUtf16(HundredReadings[AValue / 100 % 10]);
    const qint64 Tens = AValue / 10 % 10;
    if (Tens > 1)
        Result += QString::fromUtf16(DigitReadings[Tens]);
    if (Tens > 0)
        Result += QStringLiteral("じゅう");
    Result += QString::fromUtf16(DigitReadings[AValue % 10]);
    return Result;
}

constexpr const char16_t* MonthReadings[] = {
    u"",           u"いちがつ",       u"にがつ",      u"さんがつ", u"しがつ",
    u"ごがつ",     u"ろくがつ",       u"しちがつ",    u"はちがつ", u"くがつ",
    u"じゅうがつ", u"じゅういちがつ", u"じゅうにがつ"};

// The days with a reading of their own; the others are the number and にち, with
// 7 and 9 read しち and く.
constexpr const char16_t* DayReadings[] = {u"",       u"ついたち", u"ふつか", u"みっか",
                                           u"よっか", u"いつか",   u"むいか", u"なのか",
                                           u"ようか", u"ここのか", u"とおか"};

// Takes 1 … 31, as ReadDate ensures. Testing the first ten days first leaves ADay - 4 at 10 or
// more below, so NumberReading is not given 0, which it reads れい.
QString DayReading(qint64 ADay) {
    if (ADay <= 10)
        return QString::fromUtf16(DayReadings[ADay]);
    if (ADay == 20)
        return QStringLiteral("はつか");
    if (ADay % 10 == 4)
        return NumberReading(ADay - 4) + QStringLiteral("よっか");
    // For 27 this is the reading of 20, giving にじゅうしちにち; NumberReading(27) would read the 7 as なな.
    QString Tens = NumberReading(ADay / 10 * 10);
    switch (ADay % 10) {
    case 7:
        return Tens + QStringLiteral("しちにち");
    case 9:
        return Tens + QStringLiteral("くにち");
    default:
        return NumberReading(ADay) + QStringLiteral("にち");
    }
}

} // namespace

QString SpellDigitsBeforeKanji(const QString& AText) {
    if (std::none_of(AText.begin(), AText.end(), [](QChar C) { return DigitValue(C) >= 0; }))
        return AText;
    QString Result;
    qsizetype I = 0;
    while (I < AText.size()) {
        qsizetype End = I;
        while (End < AText.size() && DigitValue(AText[End]) >= 0)
            ++End;
        if (End == I) {
            Result += AText[I++];
            continue;
        }
        // Eight digits at most keep the value within 99,999,999, as 万 is the highest unit
        // KanjiNumeral writes. Leading zeros vanish: 08月 becomes 八月.
        if (End < AText.size() && IsKanji(AText[End]) && End - I <= 8) {
            qint64 Value = 0;
            for (qsizetype J = I; J < End; ++J)
                Value = Value * 10 + DigitValue(AText[J]);
            Result += KanjiNumeral(Value);
        } else {
            Result += QStringView(AText).sliced(I, End - I);
        }
        I = End;
    }
    return Result;
}

// Digits collects a run by place, so 二〇二四 gives 2024 just as 二千二十四 does. A unit multiplies the run
// and adds it to Group, or counts once without a run (十二 is 10 + 2). A run above 9999 fails and
// leaves ALength untouched.
qint64 KanjiNumeralValue(QStringView AText, qsizetype& ALength) {
    qint64 Total = 0;   // completed 万 groups
    qint64 Group = 0;   // below 万
    qint64 Digits = -1; // digits read since the last unit, -1 for none
    qsizetype I = 0;
    for (; I < AText.size(); ++I) {
        const QChar C = AText[I];
        if (const int Digit = KanjiDigitValue(C); Digit >= 0) {
            Digits = (Digits < 0 ? 0 : Digits) * 10 + Digit;
            if (Digits > 9999)
                return -1;
        } else if (C == u'十' || C == u'百' || C == u'千') {
            const qint64 Unit = C == u'十' ? 10 : C == u'百' ? 100 : 1000;
            Group += (Digits < 0 ? 1 : Digits) * Unit;
            Digits = -1;
        } else if (C == u'万' && (Group > 0 || Digits >= 0) && Total == 0) {
            // Once Total is set, a further 万 ends the numeral.
            Total = (Group + (Digits < 0 ? 0 : Digits)) * 10000;
            Group = 0;
            Digits = -1;
        } else {
            break;
        }
    }
    ALength = I;
    if (I == 0)
        return -1;
    return Total + Group + (Digits < 0 ? 0 : Digits);
}

QString NumberReading(qint64 AValue) {
    if (AValue == 0)
        return QStringLiteral("れい");
    QString Result;
    // The part above 万 is read as a number of its own: 120000 gives じゅうに, then まん.
    if (AValue >= 10000)
        Result = NumberReading(AValue / 10000) + QStringLiteral("まん");
    return Result + Below10000Reading(AValue % 10000);
}

bool ReadDate(QStringView AText, qsizetype& ALength, QString& AReading) {
    qsizetype Length = 0;
    const qint64 First = KanjiNumeralValue(AText, Length);
    if (First < 0 || Length >= AText.size())
        return false;
    const auto DayAt = [&](qsizetype APos, qint64 AValue, bool AInDate) {
        // A day: the numeral, then 日 that does not start 日月 or 三日月.
        if (APos >= AText.size() || AText[APos] != u'日' || AValue < 1 || AValue > 31)
            return false;
        // 四月一日 passes as ついたち, 一日 without a month does not.
        if (AValue == 1 && !AInDate)
            return false;
        return APos + 1 >= AText.size() || AText[APos + 1] != u'月';
    };
    if (AText[Length] == u'月' && First >= 1 && First <= 12) {
        qsizetype DayLength = 0;
        const QStringView Rest = AText.sliced(Length + 1);
        // For 八月八日 First is 8 and Length 1; Rest is 八日, so DayLength is 1, the 日 is sought at 3
        // and ALength becomes 4. A numeral that is no day still leaves the month to be read alone,
        // as in 五月三人.
        const qint64 Day = KanjiNumeralValue(Rest, DayLength);
        if (Day > 0 && DayAt(Length + 1 + DayLength, Day, true)) {
            AReading = QString::fromUtf16(MonthReadings[First]) + DayReading(Day);
            ALength = Length + 1 + DayLength + 1;
            return true;
        }
        // A month is a word of its own; 五月雨 and 五月晴れ are other words.
        if (!Rest.isEmpty() && IsKanji(Rest.front()) && Day < 0)
            return false;
        AReading = QString::fromUtf16(MonthReadings[First]);
        ALength = Length + 1;
        return true;
    }
    if (DayAt(Length, First, false)) {
        AReading = DayReading(First);
        ALength = Length + 1;
        return true;
    }
    return false;
}
