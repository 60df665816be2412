// The script engine's limits, below every other unit of the engine: what a run,
// a script's memory and a program text may take before the engine stops them.
#pragma once

#include <QtGlobal>

// A run that takes more steps than this ends with a run-time error, so a script
// that never ends cannot freeze the game. A loop iteration or a routine call is
// one step; work whose cost grows with the data counts by its size: one step per
// PSStepChars characters of a string operation and per PSStepCells cells of an
// array or record copied, resized or cleared.
inline constexpr qint64 PSMaxSteps = 10'000'000;
inline constexpr qint64 PSStepChars = 32;
inline constexpr qint64 PSStepCells = 2;
// Everything a script holds (its global variables, strings and dynamic arrays)
// must fit in this many bytes. A compile whose globals need more fails; a run that
// would grow past it ends with the run-time error "Out of memory".
inline constexpr qint64 PSMaxMemory = qint64(64) << 20;
// The longest program text the compiler takes, in characters.
inline constexpr qint64 PSMaxScriptChars = qint64(1) << 20;
// Deepest nesting of routine calls before a run ends with a run-time error.
inline constexpr int PSMaxCallDepth = 1000;
