// Romaji rules: which keys type which character of a reading. The dispatch
// table maps a target character to its rule and its CharSlot; a rule judges
// one key against the romaji already typed for the target.
#pragma once

#include "typing/CharSlotUnit.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

// Results of a rule.
enum : int {
    TypeAnaComplete = 0,     // the target is complete
    TypeAnaCompleteNext = 1, // the target and the small kana after it are complete
    TypeAnaAccepted = 2,     // the key is accepted; the target needs more keys
    TypeAnaWrong = 3,        // wrong key; APending is unchanged
};

// AKey: the virtual-key code of the key-down. ARest: the line after the
// target (only its first character is looked at). APending: the romaji typed
// so far for the target, extended by the key's text when the key is accepted.
using TTypeAnaFunc = int (*)(quint16 AKey, QStringView ARest, QString& APending);

struct TTypeAnaEntry {
    TTypeAnaFunc Func = nullptr; // null: the character has no rule and is passed over
    CharSlot Slot = -1;
};

// The rule and slot of a target character (one UTF-16 code unit).
TTypeAnaEntry TypeAnaLookup(QChar AChar);

// The rule of each slot, one per slot.
TTypeAnaFunc TypeAnaRule(CharSlot ASlot);

struct TTypeAnaSpelling {
    QString Keys;     // the key texts, e.g. "SHA"
    bool Combination; // covers the following small kana too
};

// Every spelling accepted for ATarget when AFollowing comes next (a null
// QChar: the end of the line); empty for a character without a rule. In the
// order of the rules' rows: the spellings alone, the combinations, the
// spellings alone only before some characters; for っ its doubling keys (one
// key each, accepted only as the first key) before its spelled forms. Read
// from the rows the rules judge by; the rules themselves do not go through it.
std::vector<TTypeAnaSpelling> TypeAnaSpellings(QChar ATarget, QChar AFollowing);

// The text a key adds to the pending romaji: the capital letter, the digit,
// or one of "," "." "-"; a null QChar for every other key.
QChar TypeAnaKeyText(quint16 AKey);
