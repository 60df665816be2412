// What the strip shows of a timed play over the untimed display: a bar of the
// current line's time left with the characters lost so far, and a count-in of
// the seconds before a line that waits for its time. Reads the play only.
#pragma once

class QPainter;
class QPalette;
class TConfig;
class TPlay;
class TStrip;

// The bar at full length: its sample in the layout mode is these characters, and
// the bar on the strip is as long as they are in the bar's font.
inline constexpr const char TimeBarSample[] = "━━━━━━━━━━━━━━━━━━━━";
inline constexpr const char TimeSample[] = "━━━━━━━━━━━━━━━━━━━━ 0 Lost";
// The count-in counts the last seconds before a line.
inline constexpr int CountInMs = 3000;

// Draws the bar and the count-in of APlay when it is timed, the texts through
// AStrip.
void DrawTimed(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
               const QPalette& APalette);
