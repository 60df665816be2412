#include "typing/TypeAnaUnit.h"

#include <QStringList>

#include <array>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The spellings of the kana, as rows of text.
//
// Alone: spellings that complete the kana alone, whatever follows.
// Combinations: groups "f S1 S2 ..." separated by ";": spellings that complete
//   the kana together with the following small kana f (result 1), and only
//   before it.
// AloneBefore: groups "fgh S1 S2 ...": spellings that complete the kana
//   alone, but only before one of the characters f, g, h.
// The rule of っ is not here: it has a table of its own below.
// ---------------------------------------------------------------------------
struct TRuleRow {
    char16_t Kana;
    CharSlot Slot;
    const char16_t* Alone;
    const char16_t* Combinations;
    const char16_t* AloneBefore;
};

constexpr TRuleRow RuleRows[] = {
    // One key.
    {u'あ', 0, u"A", u"", u""},
    {u'え', 3, u"E", u"", u""},
    {u'お', 4, u"O", u"", u""},
    // A consonant, then the vowel.
    {u'か', 10, u"CA KA", u"", u""},
    {u'け', 13, u"KE", u"", u""},
    {u'こ', 14, u"CO KO", u"", u""},
    {u'が', 15, u"GA", u"", u""},
    {u'げ', 18, u"GE", u"", u""},
    {u'ご', 19, u"GO", u"", u""},
    {u'さ', 22, u"SA", u"", u""},
    {u'せ', 25, u"CE SE", u"", u""},
    {u'そ', 26, u"SO", u"", u""},
    {u'ざ', 27, u"ZA", u"", u""},
    {u'ず', 29, u"ZU", u"", u""},
    {u'ぜ', 30, u"ZE", u"", u""},
    {u'ぞ', 31, u"ZO", u"", u""},
    {u'た', 32, u"TA", u"", u""},
    {u'だ', 37, u"DA", u"", u""},
    {u'づ', 39, u"DU", u"", u""},
    {u'な', 43, u"NA", u"", u""},
    {u'ぬ', 45, u"NU", u"", u""},
    {u'ね', 46, u"NE", u"", u""},
    {u'の', 47, u"NO", u"", u""},
    {u'は', 48, u"HA", u"", u""},
    {u'へ', 51, u"HE", u"", u""},
    {u'ほ', 52, u"HO", u"", u""},
    {u'ば', 53, u"BA", u"", u""},
    {u'ぶ', 55, u"BU", u"", u""},
    {u'べ', 56, u"BE", u"", u""},
    {u'ぼ', 57, u"BO", u"", u""},
    {u'ぱ', 59, u"PA", u"", u""},
    {u'ぷ', 61, u"PU", u"", u""},
    {u'ぺ', 62, u"PE", u"", u""},
    {u'ぽ', 63, u"PO", u"", u""},
    {u'ま', 64, u"MA", u"", u""},
    {u'む', 66, u"MU", u"", u""},
    {u'め', 67, u"ME", u"", u""},
    {u'も', 68, u"MO", u"", u""},
    {u'や', 69, u"YA", u"", u""},
    {u'ゆ', 70, u"YU", u"", u""},
    {u'よ', 71, u"YO", u"", u""},
    {u'ら', 75, u"RA", u"", u""},
    {u'る', 77, u"RU", u"", u""},
    {u'れ', 78, u"RE", u"", u""},
    {u'ろ', 79, u"RO", u"", u""},
    {u'わ', 80, u"WA", u"", u""},
    {u'を', 81, u"WO", u"", u""},
    // Small kana: X or L, a middle letter for some, then the vowel.
    {u'ぁ', 5, u"XA LA", u"", u""},
    {u'ぃ', 6, u"XI LI XYI LYI", u"", u""},
    {u'ぅ', 7, u"XU LU", u"", u""},
    {u'ぇ', 8, u"XE LE XYE LYE", u"", u""},
    {u'ぉ', 9, u"XO LO", u"", u""},
    {u'ゃ', 72, u"XYA LYA", u"", u""},
    {u'ゅ', 73, u"XYU LYU", u"", u""},
    {u'ょ', 74, u"XYO LYO", u"", u""},
    {u'ゎ', 83, u"XWA LWA", u"", u""},
    {u'ヵ', 20, u"XKA LKA", u"", u""},
    {u'ヶ', 21, u"XKE LKE", u"", u""},
    // Palatal: the consonant, then I alone, or Y and the small kana's vowel.
    {u'き', 11, u"KI", u"ぃ KYI; ぇ KYE; ゃ KYA; ゅ KYU; ょ KYO", u""},
    {u'ぎ', 16, u"GI", u"ぃ GYI; ぇ GYE; ゃ GYA; ゅ GYU; ょ GYO", u""},
    {u'ぢ', 38, u"DI", u"ぃ DYI; ぇ DYE; ゃ DYA; ゅ DYU; ょ DYO", u""},
    {u'に', 44, u"NI", u"ぃ NYI; ぇ NYE; ゃ NYA; ゅ NYU; ょ NYO", u""},
    {u'ひ', 49, u"HI", u"ぃ HYI; ぇ HYE; ゃ HYA; ゅ HYU; ょ HYO", u""},
    {u'び', 54, u"BI", u"ぃ BYI; ぇ BYE; ゃ BYA; ゅ BYU; ょ BYO", u""},
    {u'ぴ', 60, u"PI", u"ぃ PYI; ぇ PYE; ゃ PYA; ゅ PYU; ょ PYO", u""},
    {u'み', 65, u"MI", u"ぃ MYI; ぇ MYE; ゃ MYA; ゅ MYU; ょ MYO", u""},
    {u'り', 76, u"RI", u"ぃ RYI; ぇ RYE; ゃ RYA; ゅ RYU; ょ RYO", u""},
    // W-glide: the consonant, then the own vowel alone, or W and the small kana's vowel.
    {u'ぐ', 17, u"GU", u"ぁ GWA; ぃ GWI; ぅ GWU; ぇ GWE; ぉ GWO", u""},
    {u'す', 24, u"SU", u"ぁ SWA; ぃ SWI; ぅ SWU; ぇ SWE; ぉ SWO", u""},
    {u'と', 36, u"TO", u"ぁ TWA; ぃ TWI; ぅ TWU; ぇ TWE; ぉ TWO", u""},
    {u'ど', 41, u"DO", u"ぁ DWA; ぃ DWI; ぅ DWU; ぇ DWE; ぉ DWO", u""},
    // H-glide: the consonant, then E alone, or H and the small kana's vowel.
    {u'て', 35, u"TE", u"ぃ THI; ぇ THE; ゃ THA; ゅ THU; ょ THO", u""},
    {u'で', 40, u"DE", u"ぃ DHI; ぇ DHE; ゃ DHA; ゅ DHU; ょ DHO", u""},
    // Rules of their own.
    {u'い', 1, u"I YI", u"ぇ YE", u""},
    {u'う', 2, u"U WU WHU", u"ぁ WHA; ぃ WHI; ぇ WHE; ぉ WHO", u""},
    {u'く', 12, u"CU KU QU",
     u"ぁ QA KWA QWA; ぃ QI QWI QYI; ぅ QWU; ぇ QE QWE QYE; ぉ QO QWO; ゃ QYA; ゅ QYU; ょ QYO",
     u""},
    {u'し', 23, u"SI SHI", u"ぃ SYI; ぇ SHE SYE; ゃ SHA SYA; ゅ SHU SYU; ょ SHO SYO",
     u"ぇゃゅょ SYI"},
    {u'じ', 28, u"JI ZI", u"ぃ JYI ZYI; ぇ JE JYE ZYE; ゃ JA JYA ZYA; ゅ JU JYU ZYU; ょ JO JYO ZYO",
     u""},
    {u'ち', 33, u"TI CI CHI",
     u"ぃ TYI CYI; ぇ CHE CYE TYE; ゃ CHA CYA TYA; ゅ CHU CYU TYU; ょ CHO CYO TYO",
     u"ぇゃゅょ CYI TYI"},
    {u'つ', 34, u"TU TSU", u"ぁ TSA; ぃ TSI; ぇ TSE; ぉ TSO", u""},
    {u'ふ', 50, u"FU HU",
     u"ぁ FA FWA; ぃ FI FWI FYI; ぅ FWU; ぇ FE FWE FYE; ぉ FO FWO; ゃ FYA; ゅ FYU; ょ FYO", u""},
    {u'ヴ', 58, u"VU", u"ぁ VA; ぃ VI VYI; ぇ VE VYE; ぉ VO; ゃ VYA; ゅ VYU; ょ VYO", u""},
    // ん: N at once, also before a vowel, Y or N; a second N is the play's business.
    {u'ん', 82, u"N XN", u"", u""},
};

// っ: a doubling key of the following character completes it at once (tested
// first); otherwise one of the spelled forms. The first row naming the
// following character applies; DoublingOther applies to every other one.
struct TDoublingRow {
    const char16_t* Following;
    const char16_t* Doubling; // keys, one letter each
    const char16_t* Spelled;
};

constexpr char16_t SokuonKana = u'っ';
constexpr CharSlot SokuonSlot = 42;

constexpr TDoublingRow DoublingRows[] = {
    {u"かこ", u"CK", u"XTU XTSU LTU LTSU"},
    {u"きけ", u"K", u"XTU XTSU LTU LTSU"},
    {u"く", u"CKQ", u"XTU XTSU LTU LTSU"},
    {u"がぎぐげご", u"G", u"XTU XTSU LTU LTSU"},
    {u"さすそ", u"S", u"XTU XTSU LTU LTSU"},
    {u"しせ", u"CS", u"XTU XTSU LTU LTSU"},
    {u"ざずぜぞ", u"Z", u"XTU XTSU LTU LTSU"},
    {u"じ", u"JZ", u"XTU XTSU LTU LTSU"},
    {u"たつてと", u"T", u"XTU XTSU LTU LTSU"},
    {u"ち", u"CT", u"XTU XTSU LTU LTSU"},
    {u"だぢづでど", u"D", u"XTU XTSU LTU LTSU"},
    {u"はひへほ", u"H", u"XTU XTSU LTU LTSU"},
    {u"ふ", u"FH", u"XTU XTSU LTU LTSU"},
    {u"ばびぶべぼ", u"B", u"XTU XTSU LTU LTSU"},
    {u"ぱぴぷぺぽ", u"P", u"XTU XTSU LTU LTSU"},
    {u"まみむめも", u"M", u"XTU XTSU LTU LTSU"},
    {u"やゆよ", u"Y", u"XTU XTSU LTU LTSU"},
    {u"らりるれろ", u"R", u"XTU XTSU LTU LTSU"},
    {u"わを", u"W", u"XTU XTSU LTU LTSU"},
    {u"ヴ", u"V", u"XTU XTSU LTU LTSU"},
    {u"ん", u"X", u"LTU LTSU"},
    {u"ぁぅぇぉっゃゅょゎヵヶ", u"XL", u""},
    {u"ぃ", u"XLY", u""},
};
constexpr TDoublingRow DoublingOther = {u"", u"", u"XTU XTSU LTU LTSU"};

// Characters typed with one key each, beside the kana: every form of a
// letter, a digit or a mark shares one rule and one slot.
struct TSingleKeyRow {
    char16_t First;
    char16_t Last;
    CharSlot FirstSlot;
};

constexpr TSingleKeyRow SingleKeyRows[] = {
    {u'A', u'Z', 84},  {u'a', u'z', 84},    {u'Ａ', u'Ｚ', 84}, {u'ａ', u'ｚ', 84},
    {u'0', u'9', 110}, {u'０', u'９', 110}, {u',', u',', 120},  {u'、', u'、', 120},
    {u'.', u'.', 121}, {u'。', u'。', 121}, {u'-', u'-', 122},  {u'ー', u'ー', 122},
};

// The key texts of the single-key slots 84..122, in slot order.
constexpr char16_t SingleKeyTexts[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.-";
static_assert(sizeof(SingleKeyTexts) / sizeof(char16_t) - 1 == CharSlotCount - 84);

// ---------------------------------------------------------------------------
// The spellings, read from the rows above once.
// ---------------------------------------------------------------------------
struct TSpelling {
    QString Keys;
    QString Before; // empty: whatever follows
    bool Combination;
};
using TSpellings = std::vector<TSpelling>;

void AddSpellings(TSpellings& AList, const char16_t* AText, const QString& ABefore,
                  bool ACombination) {
    const QStringList keys = QString::fromUtf16(AText).split(u' ', Qt::SkipEmptyParts);
    for (const QString& k : keys)
        AList.push_back({k, ABefore, ACombination});
}

// Groups "f S1 S2; g S3": spellings that need the following character f (or g).
void AddGroups(TSpellings& AList, const char16_t* AText, bool ACombination) {
    const QStringList groups = QString::fromUtf16(AText).split(u';', Qt::SkipEmptyParts);
    for (const QString& group : groups) {
        QStringList words = group.split(u' ', Qt::SkipEmptyParts);
        const QString before = words.takeFirst();
        for (const QString& k : words)
            AList.push_back({k, before, ACombination});
    }
}

struct TSokuonRow {
    QString Following;
    QString Doubling;
    TSpellings Spelled;
};

struct TRuleData {
    std::array<TSpellings, CharSlotCount> Spellings;
    std::vector<TSokuonRow> Sokuon;
    TSokuonRow SokuonOther;
    std::array<qint8, 0x10000> Dispatch; // code unit -> slot, -1 for none
};

TSokuonRow ReadSokuonRow(const TDoublingRow& ARow) {
    TSokuonRow row{QString::fromUtf16(ARow.Following), QString::fromUtf16(ARow.Doubling), {}};
    AddSpellings(row.Spelled, ARow.Spelled, QString(), false);
    return row;
}

TRuleData ReadRuleData() {
    TRuleData data;
    data.Dispatch.fill(-1);
    for (const TRuleRow& row : RuleRows) {
        TSpellings& list = data.Spellings[row.Slot];
        AddSpellings(list, row.Alone, QString(), false);
        AddGroups(list, row.Combinations, true);
        AddGroups(list, row.AloneBefore, false);
        data.Dispatch[row.Kana] = static_cast<qint8>(row.Slot);
    }
    data.Dispatch[SokuonKana] = SokuonSlot;
    for (const TDoublingRow& row : DoublingRows)
        data.Sokuon.push_back(ReadSokuonRow(row));
    data.SokuonOther = ReadSokuonRow(DoublingOther);
    for (CharSlot slot = 84; slot < CharSlotCount; ++slot)
        data.Spellings[slot].push_back({QString(QChar(SingleKeyTexts[slot - 84])), {}, false});
    for (const TSingleKeyRow& row : SingleKeyRows) {
        for (char16_t c = row.First; c <= row.Last; ++c)
            data.Dispatch[c] = static_cast<qint8>(row.FirstSlot + (c - row.First));
    }
    return data;
}

const TRuleData& RuleData() {
    static const TRuleData data = ReadRuleData();
    return data;
}

// Whether a spelling is accepted when AFollowing comes next.
bool Applies(const TSpelling& ASpelling, QChar AFollowing) {
    return ASpelling.Before.isEmpty() ||
           (!AFollowing.isNull() && ASpelling.Before.contains(AFollowing));
}

// ---------------------------------------------------------------------------
// The matcher every rule uses: extends APending by the key's text if that
// gives an accepted spelling (0 or 1) or the beginning of one (2).
// ---------------------------------------------------------------------------
int MatchSpellings(const TSpellings& ASpellings, quint16 AKey, QStringView ARest,
                   QString& APending) {
    const QChar text = TypeAnaKeyText(AKey);
    if (text.isNull())
        return TypeAnaWrong;
    const QChar following = ARest.isEmpty() ? QChar() : ARest.front();
    const qsizetype length = APending.size() + 1;
    bool begins = false;
    for (const TSpelling& s : ASpellings) {
        if (!Applies(s, following))
            continue;
        if (s.Keys.size() < length || s.Keys[length - 1] != text || !s.Keys.startsWith(APending))
            continue;
        if (s.Keys.size() == length) {
            APending += text;
            return s.Combination ? TypeAnaCompleteNext : TypeAnaComplete;
        }
        begins = true;
    }
    if (!begins)
        return TypeAnaWrong;
    APending += text;
    return TypeAnaAccepted;
}

const TSokuonRow& FindSokuonRow(QChar AFollowing) {
    const TRuleData& data = RuleData();
    if (!AFollowing.isNull()) {
        for (const TSokuonRow& r : data.Sokuon) {
            if (r.Following.contains(AFollowing))
                return r;
        }
    }
    return data.SokuonOther;
}

int SokuonRule(quint16 AKey, QStringView ARest, QString& APending) {
    const TSokuonRow* row = &FindSokuonRow(ARest.isEmpty() ? QChar() : ARest.front());
    const QChar text = TypeAnaKeyText(AKey);
    if (APending.isEmpty() && !text.isNull() && row->Doubling.contains(text)) {
        APending = text;
        return TypeAnaComplete;
    }
    return MatchSpellings(row->Spelled, AKey, ARest, APending);
}

template <CharSlot ASlot> int Rule(quint16 AKey, QStringView ARest, QString& APending) {
    if constexpr (ASlot == SokuonSlot)
        return SokuonRule(AKey, ARest, APending);
    else
        return MatchSpellings(RuleData().Spellings[ASlot], AKey, ARest, APending);
}

template <std::size_t... I>
constexpr std::array<TTypeAnaFunc, CharSlotCount> MakeRules(std::index_sequence<I...>) {
    return {&Rule<static_cast<CharSlot>(I)>...};
}

constexpr std::array<TTypeAnaFunc, CharSlotCount> Rules =
    MakeRules(std::make_index_sequence<CharSlotCount>{});

} // namespace

QChar TypeAnaKeyText(quint16 AKey) {
    if (AKey >= 'A' && AKey <= 'Z')
        return QChar(AKey);
    if (AKey >= '0' && AKey <= '9')
        return QChar(AKey);
    switch (AKey) {
    case 188: // comma key
    case 108: // numeric keypad separator
        return QChar(u',');
    case 190: // full-stop key
    case 110: // numeric keypad decimal
        return QChar(u'.');
    case 189: // minus key
    case 109: // numeric keypad subtract
        return QChar(u'-');
    default:
        return QChar();
    }
}

TTypeAnaFunc TypeAnaRule(CharSlot ASlot) {
    return Rules[ASlot];
}

TTypeAnaEntry TypeAnaLookup(QChar AChar) {
    const int slot = RuleData().Dispatch[AChar.unicode()];
    if (slot < 0)
        return {};
    return {Rules[slot], slot};
}

std::vector<TTypeAnaSpelling> TypeAnaSpellings(QChar ATarget, QChar AFollowing) {
    std::vector<TTypeAnaSpelling> list;
    const TTypeAnaEntry entry = TypeAnaLookup(ATarget);
    if (!entry.Func)
        return list;
    if (entry.Slot == SokuonSlot) {
        const TSokuonRow& row = FindSokuonRow(AFollowing);
        for (QChar key : row.Doubling)
            list.push_back({QString(key), false});
        for (const TSpelling& s : row.Spelled)
            list.push_back({s.Keys, false});
        return list;
    }
    for (const TSpelling& s : RuleData().Spellings[entry.Slot]) {
        if (Applies(s, AFollowing))
            list.push_back({s.Keys, s.Combination});
    }
    return list;
}
