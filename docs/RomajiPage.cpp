// Writes docs/romaji.md, the page of accepted spellings, from the tables the typing
// rules themselves use: the page cannot tell a player anything the game does not do.
// Usage: romaji_page > docs/romaji.md
#include "typing/CharSlotUnit.h"
#include "typing/TypeAnaUnit.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

// CombinationTable tries these behind each kana in this order, which is therefore the order of its
// rows for one kana.
const QString SmallKana = QStringLiteral("ぁぃぅぇぉゃゅょ");
const QChar Sokuon(u'っ');

// Writes UTF-8 whatever the locale is. The temporary byte array lives until the end of the
// statement, so the pointer stays valid for the call.
void Put(const QString& AText) {
    std::fputs(AText.toUtf8().constData(), stdout);
}

QString Join(const QStringList& AList) {
    return AList.join(QStringLiteral(", "));
}

// Keeps one of two kinds of spelling: those that type ATarget and AFollowing together
// (ACombination true) or those that type ATarget alone before AFollowing. A null AFollowing asks
// for the kana with nothing after it. The order of the rule table is kept, and SokuonTable relies
// on it when it compares lists.
QStringList Spellings(QChar ATarget, QChar AFollowing, bool ACombination) {
    QStringList list;
    for (const TTypeAnaSpelling& s : TypeAnaSpellings(ATarget, AFollowing))
        if (s.Combination == ACombination)
            list << s.Keys;
    return list;
}

void KanaTable() {
    Put(QStringLiteral("## Kana\n\n"
                       "What types each kana on its own (at the end of a line, or before any "
                       "kana that offers nothing more).\n\n"
                       "| Kana | Spellings |\n|---|---|\n"));
    // Slots 0 to 83 are the kana. OtherTable leaves out the same range, so this bound has to
    // change in every table together or characters would be listed twice or dropped.
    for (int slot = 0; slot < 84; ++slot) {
        const QChar kana = CharSlotNames[slot].front();
        Put(QStringLiteral("| %1 | %2 |\n").arg(kana).arg(Join(Spellings(kana, QChar(), false))));
    }
    Put(QStringLiteral("\n"));
}

void CombinationTable() {
    Put(QStringLiteral(
        "## Two kana in one spelling\n\n"
        "A kana followed by a small kana can be typed in one go. The kana alone can still "
        "be typed as in the table above, and the small kana then after it (し then ゃ: SHI, "
        "XYA). The last column lists spellings of the first kana alone that work only "
        "before that small kana.\n\n"
        "| Kana | Spellings | The first kana alone, here only |\n|---|---|---|\n"));
    for (int slot = 0; slot < 84; ++slot) {
        const QChar kana = CharSlotNames[slot].front();
        // っ has a table of its own, written by SokuonTable.
        if (kana == Sokuon)
            continue;
        // Asked once per kana, as the yardstick for the last column: a spelling is listed there
        // only if it is missing here.
        const QStringList anywhere = Spellings(kana, QChar(), false);
        for (QChar small : SmallKana) {
            const QStringList both = Spellings(kana, small, true);
            // A pair with no joint spelling gets no row, so the last column is worked out only for
            // pairs that have one.
            if (both.isEmpty())
                continue;
            QStringList onlyHere;
            for (const QString& s : Spellings(kana, small, false))
                if (!anywhere.contains(s))
                    onlyHere << s;
            // The last call fills %3 and %4 in one pass, so text put in for one is not searched
            // for the other's marker.
            Put(QStringLiteral("| %1%2 | %3 | %4 |\n")
                    .arg(kana)
                    .arg(small)
                    .arg(Join(both), onlyHere.isEmpty() ? QStringLiteral("") : Join(onlyHere)));
        }
    }
    Put(QStringLiteral("\n"));
}

void SokuonTable() {
    Put(QStringLiteral(
        "## っ (small tsu)\n\n"
        "っ is typed by pressing the first key of the next kana once more (っか: K K A or C "
        "C A), or on its own as XTU, XTSU, LTU or LTSU. What works depends on the kana after "
        "it:\n\n"
        "| Before | Doubling keys | On its own |\n|---|---|---|\n"));
    // Kana with the same answer share a row, in the order of the kana table.
    struct TRow {
        QString Before;
        QStringList Doubling;
        QStringList Spelled;
    };
    std::vector<TRow> rows;
    // Files the answer for one following kana under the row with the same answer, or opens a new
    // row at the end. A row thus stands where its first kana came up.
    auto add = [&rows](const QString& ABefore, QChar AFollowing) {
        QStringList doubling;
        QStringList spelled;
        // A single key is a doubling, anything longer spells っ itself: before か, K goes to the
        // first list and XTU to the second.
        for (const QString& s : Spellings(Sokuon, AFollowing, false))
            (s.size() == 1 ? doubling : spelled) << s;
        for (TRow& r : rows)
            if (r.Doubling == doubling && r.Spelled == spelled) {
                // Kana are parted by spaces; the closing phrase, the one entry with a null
                // AFollowing, is set off by a comma.
                r.Before +=
                    (AFollowing.isNull() ? QStringLiteral(", ") : QStringLiteral(" ")) + ABefore;
                return;
            }
        rows.push_back({ABefore, doubling, spelled});
    };
    for (int slot = 0; slot < 84; ++slot)
        add(CharSlotNames[slot], CharSlotNames[slot].front());
    // Must come after the loop, so that the phrase ends the row it joins or forms the last row.
    add(QStringLiteral("anything else, or the end of the line"), QChar());
    for (const TRow& r : rows)
        Put(QStringLiteral("| %1 | %2 | %3 |\n")
                .arg(r.Before, r.Doubling.isEmpty() ? QStringLiteral("none") : Join(r.Doubling),
                     r.Spelled.isEmpty() ? QStringLiteral("none") : Join(r.Spelled)));
    Put(QStringLiteral("\n"));
}

void OtherTable() {
    Put(QStringLiteral(
        "## Letters, digits and marks\n\n"
        "Letters, digits and three marks in a reading are typed with their key, "
        "whatever their case and width. The digits are those of the main block; the "
        "keypad's comma (separator), full stop (decimal) and minus keys type , . - too, "
        "its digits do not.\n\n"
        "| Characters | Key |\n|---|---|\n"));
    // Every character with a rule that is not a kana, grouped by its one spelling.
    QStringList keys;
    // Runs parallel to keys: chars[i] holds the characters typed with keys[i], so both lists grow
    // together.
    QStringList chars;
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (int c = 0; c <= 0xFFFF; ++c) {
        const TTypeAnaEntry entry = TypeAnaLookup(QChar(char16_t(c)));
        if (!entry.Func || entry.Slot < 84)
            continue;
        // Only the first spelling is taken, and front() needs at least one: a character that has a
        // rule must have a spelling.
        const QString key = TypeAnaSpellings(QChar(char16_t(c)), QChar()).front().Keys;
        const qsizetype at = keys.indexOf(key);
        // The first character met with a key opens its row, so rows follow character codes. If A
        // and a share a key, A (0x41) opens the row and a (0x61) joins it.
        if (at < 0) {
            keys << key;
            chars << QString(QChar(char16_t(c)));
        } else {
            chars[at] += u' ' + QChar(char16_t(c));
        }
    }
    for (qsizetype i = 0; i < keys.size(); ++i)
        Put(QStringLiteral("| %1 | %2 |\n").arg(chars[i], keys[i]));
    Put(QStringLiteral("\n"));
}

} // namespace

// The prose here and above the tables is fixed text; only the table rows follow the rules. A rule
// change that touches an example such as みんな needs the wording changed by hand.
int main() {
    Put(QStringLiteral(
        "# Typing romaji in Lyrikey\n\n"
        "<!-- Made by the program docs/RomajiPage.cpp from the game's own rule tables; "
        "change the rules, not this page. -->\n\n"
        "Each character of a song's reading is typed in romaji, one key after the other; "
        "Shift and Caps Lock make no difference. A key that fits none of the spellings "
        "counts as a miss and is not kept: go on from what was typed before it. "
        "Characters without a spelling (spaces, kanji, katakana other than ヴ ヵ ヶ, other "
        "marks) are passed over. Enter gives up the rest of the line.\n\n"
        "ん is typed N or XN. One N typed right after a ん is taken as part of the ん, so "
        "NN types ん too, and before な, に, ぬ, ね, の and another ん the next kana needs "
        "its N once more (みんな: M I N N N A).\n\n"));
    KanaTable();
    CombinationTable();
    SokuonTable();
    OtherTable();
    return 0;
}
