// Character slots: the fixed list of characters whose misses are counted one
// by one. Every typeable character maps to one slot; a miss is charged there.
#pragma once

#include <QString>

#include <array>

// An index 0 .. CharSlotCount - 1 into CharSlotNames.
using CharSlot = int;

inline constexpr int CharSlotCount = 123;

// Display string of each slot, in slot order: the 84 kana (0-83), the capital
// letters A-Z (84-109), the digits 0-9 (110-119) and "," "." "-" (120-122).
extern const std::array<QString, CharSlotCount> CharSlotNames;
