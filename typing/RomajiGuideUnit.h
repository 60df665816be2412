// The romaji guide: the keys still to type for the rest of the current line,
// spelled with the romaji rules' own spellings. Fed key by key, it follows the
// spellings the player has typed so far in the line (SHA once typed for しゃ,
// the next しゃ shows SHA); everything else takes the shortest way through the
// line, on a tie the rules' first spelling, except that C and a vowel (CA, CU,
// CE, CO for か, く, せ, こ) gives way to the K and S spellings players learn
// first. The keys already typed for the
// target are not repeated. っ before a kana shows the doubled first key of that
// kana's spelling; ん shows a second N where one is needed or where N alone
// would read as another kana: before a spelling that begins with a vowel, Y or
// N, and at the end of a line (the next line may begin with N).
#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

class TTyping;

// The spellings typed in the line: the characters a spelling covered (one, or
// two for a combination) -> its keys.
using TGuideChoices = QHash<QString, QString>;

class TRomajiGuide {
public:
    // Forgets the choices. Call at every start and restart of the play.
    void Clear();
    // Right after the play judged the key press AKey: remembers the spelling of
    // what it completed. The choices last as long as their line.
    void Typed(quint16 AKey, const TTyping& APlay);

    // The keys still to type in the play's current line, as key texts ("SHA");
    // empty without a running play.
    QString Text(const TTyping& APlay) const;

    // The keys for ALine from position APos on, APending having been typed for
    // the target there; ANType: the play absorbs an N typed next.
    static QString Guide(const QString& ALine, int APos, const QString& APending,
                         const TGuideChoices& AChoices, bool ANType);

private:
    TGuideChoices FChoices;
    int FLine = 0;        // the line the choices belong to
    QString FPending;     // the play's pending romaji after the key before
    int FSeenSuccess = 0; // the play's completed characters after the key before
};
