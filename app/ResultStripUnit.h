// What the strip shows after a play, until the next start, restart or key: the
// play's rank, score and figures, the characters missed most and whether it beat
// the stored best, in the reading line's face and colour, each line made small
// enough to fit the strip. Reads the play only.
#pragma once

#include <QStringList>

#include <optional>

class QPainter;
class QPalette;
class QSize;
class TConfig;
class TPlay;
struct TPlayResult;
class TStrip;

// The result's lines as the strip shows them; ALost: the characters a timed
// play lost. The last line names the keys: a play's result offers to play
// again, a replay's (AReplay) to watch it again.
QStringList ResultLines(const TPlayResult& AResult, std::optional<int> ALost, bool AReplay = false);

// Draws APlay's result through AStrip on a surface of ASize; nothing when the
// play holds none.
void DrawResult(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
                const QPalette& APalette, const QSize& ASize);
