// Numbers in lyrics: Latin digits before a counter are read like kanji numerals
// (8月 as 八月), and dates follow the calendar's own readings (八日 ようか, 二十日
// はつか, 四月 しがつ), which a word dictionary only partly knows.
#pragma once

#include <QString>

// Runs of Latin digits (ASCII or full width) directly followed by a kanji are
// written as kanji numerals (10月 → 十月, 2024年 → 二千二十四年); other digits stay.
QString SpellDigitsBeforeKanji(const QString& AText);

// The value of the kanji numeral at the start of AText (一 … 九, 〇, 十, 百, 千, 万),
// and its length in ALength; -1 when AText does not start with one.
qint64 KanjiNumeralValue(QStringView AText, qsizetype& ALength);

// The plain reading of a number (23 にじゅうさん, 600 ろっぴゃく), for 0 … 99,999,999.
QString NumberReading(qint64 AValue);

// A date at the start of AText: a month (1 … 12) followed by 月, a day (2 … 31)
// followed by 日, or both (八月八日). ALength is the span read; false when AText
// does not start with a date. 一日 alone (いちにち or ついたち) and 三日月 are left
// to the dictionary.
bool ReadDate(QStringView AText, qsizetype& ALength, QString& AReading);
