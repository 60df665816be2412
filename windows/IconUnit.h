// Pictures the windows draw for themselves, so the program ships no image files:
// the rank icons of the title list and the pictures of the tool buttons.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

inline constexpr int RankIconSize = 18;
inline constexpr int RankNone = 5;

// The colour of a rank's letter (0 = S .. 4 = D); the grey of the dash otherwise.
QColor RankColor(int ARank);

// 18 x 18: the letter S, A, B, C or D for ranks 0..4, a grey dash for any other value
// (a title without a stored score).
QPixmap RankIcon(int ARank);

enum class TToolIcon {
    Add,
    Delete,
    Edit,
    Start,
    Save,
    FillReadings,
    Browse,
    Score,
    DeleteScore,
    Import,
    LearnedWords
};

// A 16 x 16 tool button picture.
QIcon ToolIcon(TToolIcon AKind);
