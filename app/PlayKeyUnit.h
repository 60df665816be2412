// What a key press means on the strip before the play sees it. Keys that can
// never be part of a spelling and that a player presses without meaning to
// type (Shift, Ctrl, Alt, AltGr, the Windows keys, Caps Lock and Num Lock on
// their own) never reach the play; Escape, F5, F1, F9 and F11 are commands of the
// strip.
// Every other key reaches the play as it is.
#pragma once

#include <QString>
#include <QtGlobal>

enum class TPlayKey {
    Play,    // handed to the play
    Ignore,  // never reaches the play
    EndPlay, // ends the play unstored and brings the title list to the front
    Restart, // the title again from its first line
    Help,    // the list of the keys
    // In a timed play: marks the loop's first line, then its last line and
    // starts the loop (with the speed ladder, or at full speed); stops a loop
    // that runs.
    LoopLadder,
    Loop,
};

// The meaning of a virtual-key code.
TPlayKey PlayKeyOf(quint16 AKey);

// The keys a player uses, for the help page: the key's name and what it does,
// in the player's language.
struct TKeyHelpRow {
    const char16_t* Key;
    const char16_t* Meaning;
};
extern const TKeyHelpRow KeyHelpRows[];
extern const int KeyHelpRowCount;
