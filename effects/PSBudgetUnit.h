// What a script run may spend: the sizes that count against its memory, the
// measuring of what it really holds, and the texts of the errors that end a run.
#pragma once

#include "effects/PSCodeUnit.h"

#include <algorithm>
#include <unordered_set>

namespace PSBudget {

// Bytes that a string of AChars characters, or an array of ACells cells, takes
// with its header. Sizes beyond any budget give a figure beyond it, without
// overflowing.
inline qint64 StringBytes(qint64 AChars) {
    return std::min(std::max<qint64>(AChars, 0), PSMaxMemory) * 2 + 32;
}
inline qint64 CellBytes(qint64 ACells) {
    return std::min(std::max<qint64>(ACells, 0), PSMaxMemory) * qint64(sizeof(TPSCell)) + 32;
}

// Adds the bytes of the string buffers and arrays that ACells reach, each buffer
// once however many cells share it; AVisited counts the cells looked at.
void Measure(const TPSCell* ACells, size_t ACount, std::unordered_set<const void*>& ASeen,
             qint64& ABytes, qint64& AVisited);

QString OutOfMemoryText();
QString StepLimitText();
QString StoppedText();

} // namespace PSBudget
