/*
 * Builds the table of slot names once at program start, filling it through one running index with
 * the kana, the letters, the digits and three marks. The position is the slot number, so inserting
 * a character moves the slots after it.
 */
#include "typing/CharSlotUnit.h"

namespace {

std::array<QString, CharSlotCount> BuildCharSlotNames() {
    // The kana part of the list, one slot per code point, in slot order.
    static const char16_t Kana[] = u"あいうえおぁぃぅぇぉ"
                                   u"かきくけこがぎぐげごヵヶ"
                                   u"さしすせそざじずぜぞ"
                                   u"たちつてとだぢづでどっ"
                                   u"なにぬねの"
                                   u"はひふへほばびぶべぼヴぱぴぷぺぽ"
                                   u"まみむめも"
                                   u"やゆよゃゅょ"
                                   u"らりるれろ"
                                   u"わをんゎ";
    // The extra one is the string's closing zero; 84 + 26 + 10 + 3 fills the 123 slots exactly.
    static_assert(sizeof(Kana) / sizeof(Kana[0]) == 84 + 1);

    std::array<QString, CharSlotCount> names;
    int slot = 0;
    for (int i = 0; i < 84; ++i)
        names[slot++] = QString(QChar(Kana[i]));
    for (char c = 'A'; c <= 'Z'; ++c)
        names[slot++] = QString(QLatin1Char(c));
    for (char c = '0'; c <= '9'; ++c)
        names[slot++] = QString(QLatin1Char(c));
    names[slot++] = QStringLiteral(",");
    names[slot++] = QStringLiteral(".");
    names[slot++] = QStringLiteral("-");
    return names;
}

} // namespace

const std::array<QString, CharSlotCount> CharSlotNames = BuildCharSlotNames();
