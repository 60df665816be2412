// What the strip shows of a running play beside the typing display: the live
// speed and the accuracy as the play last took them for showing, the line the
// player is on and the romaji guide, each a text item of its own. Reads the play
// only.
#pragma once

#include <QString>

class QPainter;
class QPalette;
class TConfig;
class TPlay;
class TPlaySpeed;
class TStrip;

// The texts of the figures, as the strip shows them.
QString SpeedText(const TPlaySpeed& ASpeed);
QString AccuracyText(const TPlaySpeed& ASpeed);
QString LineText(int ALine, int ACount);

// Draws the figures of APlay through AStrip. ATargetX is where the target
// stands: the guide starts after the romaji typed under it where it shares the
// romaji's row.
void DrawFigures(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
                 const QPalette& APalette, int ATargetX);
