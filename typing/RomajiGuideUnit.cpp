#include "typing/RomajiGuideUnit.h"

#include "typing/TypeAnaUnit.h"
#include "typing/TypingUnit.h"

#include <vector>

namespace {

constexpr char16_t Sokuon = u'っ';
constexpr char16_t KanaN = u'ん';

// CA, CU, CE, CO: the rules list them first, but a guide that showed them would
// teach the player spellings few use; on a tie the guide takes another.
bool GivesWayOnATie(const QString& AKeys) {
    return AKeys.size() == 2 && AKeys[0] == u'C' && QStringView(u"AIUEO").contains(AKeys[1]);
}

// Whether the keys after a ん need its second N: N alone before a vowel or Y
// reads as another kana (NA, NYA), and before N the play would absorb the next
// N; at the end of a line the next line's first key is not known.
bool NeedsSecondN(const QString& ARest) {
    return ARest.isEmpty() || QStringLiteral("AIUEOYN").contains(ARest.front());
}

// The candidates for the target at APos: the spellings that go on from APending;
// where the player chose one of them for the same characters (alone, or with
// the small kana after), that one alone of those covering the same characters.
std::vector<TTypeAnaSpelling> Candidates(const QString& ALine, int APos, const QString& APending,
                                         const TGuideChoices& AChoices) {
    const QChar following = APos + 1 < ALine.size() ? ALine[APos + 1] : QChar();
    std::vector<TTypeAnaSpelling> fitting;
    for (const TTypeAnaSpelling& s : TypeAnaSpellings(ALine[APos], following)) {
        if (s.Keys.size() > APending.size() && s.Keys.startsWith(APending))
            fitting.push_back(s);
    }
    // The choice for each kind of spelling, where it is among the fitting ones.
    QString choice[2];
    for (bool combination : {false, true}) {
        const QString chosen = AChoices.value(ALine.mid(APos, combination ? 2 : 1));
        for (const TTypeAnaSpelling& s : fitting) {
            if (s.Combination == combination && s.Keys == chosen)
                choice[combination] = chosen;
        }
    }
    std::vector<TTypeAnaSpelling> candidates;
    for (const TTypeAnaSpelling& s : fitting) {
        const QString& c = choice[s.Combination];
        if (c.isEmpty() || c == s.Keys)
            candidates.push_back(s);
    }
    return candidates;
}

} // namespace

void TRomajiGuide::Clear() {
    FChoices.clear();
    FLine = 0;
    FPending.clear();
    FSeenSuccess = 0;
}

void TRomajiGuide::Typed(quint16 AKey, const TTyping& APlay) {
    const int completed = APlay.Score().Success() - FSeenSuccess;
    FSeenSuccess = APlay.Score().Success();
    const QString covered = APlay.FinishChar().left(completed);
    // っ's spelling follows the kana after it, so it is no choice of its own.
    if (completed > 0 && covered != QChar(Sokuon))
        FChoices.insert(covered, FPending + TypeAnaKeyText(AKey));
    if (APlay.Index() != FLine) {
        FChoices.clear();
        FLine = APlay.Index();
    }
    FPending = APlay.TypeChar();
}

QString TRomajiGuide::Text(const TTyping& APlay) const {
    if (!APlay.Enable() || APlay.Finished())
        return QString();
    const QString line = APlay.InputOld() + APlay.InputNow() + APlay.InputNew();
    const TGuideChoices none;
    return Guide(line, int(APlay.InputOld().size()), APlay.TypeChar(),
                 APlay.Index() == FLine ? FChoices : none, APlay.NType());
}

QString TRomajiGuide::Guide(const QString& ALine, int APos, const QString& APending,
                            const TGuideChoices& AChoices, bool ANType) {
    // The shortest keys from every position to the end of the line, built from
    // the end: っ and ん look at the keys chosen after them.
    const int length = int(ALine.size());
    std::vector<QString> best(length + 2);
    for (int i = length - 1; i >= APos; --i) {
        if (!TypeAnaLookup(ALine[i]).Func) {
            best[i] = best[i + 1];
            continue;
        }
        // Only the target has keys typed; everything before it has no rule.
        const QString pending = i == APos ? APending : QString();
        std::vector<TTypeAnaSpelling> candidates = Candidates(ALine, i, pending, AChoices);
        if (ALine[i] == Sokuon) {
            // Doubling: the first key of the next kana's spelling, where that is
            // one of the doubling keys.
            std::vector<TTypeAnaSpelling> doubled;
            for (const TTypeAnaSpelling& s : candidates) {
                if (s.Keys.size() > 1 || best[i + 1].startsWith(s.Keys))
                    doubled.push_back(s);
            }
            if (!doubled.empty())
                candidates = doubled;
        }
        bool found = false;
        bool bestGivesWay = false;
        for (const TTypeAnaSpelling& s : candidates) {
            const QString& rest = best[i + (s.Combination ? 2 : 1)];
            QString keys = s.Keys.mid(pending.size());
            if (ALine[i] == KanaN && NeedsSecondN(rest))
                keys += u'N';
            keys += rest;
            const bool tieWon =
                found && keys.size() == best[i].size() && bestGivesWay && !GivesWayOnATie(s.Keys);
            if (!found || keys.size() < best[i].size() || tieWon) {
                best[i] = keys;
                bestGivesWay = GivesWayOnATie(s.Keys);
                found = true;
            }
        }
    }
    QString guide = APos < length ? best[APos] : QString();
    // The second N of a ん already completed, where it is still wanted.
    if (ANType && !guide.isEmpty() && NeedsSecondN(guide))
        guide.prepend(u'N');
    return guide;
}
