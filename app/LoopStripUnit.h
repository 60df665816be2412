// What the strip shows of a loop practice: after the lost characters of the
// timed play, the pass that runs and the music's speed. Reads the play only.
#pragma once

class QPainter;
class QPalette;
class TConfig;
class TPlay;
class TStrip;

// Draws the loop's pass and speed of APlay while a loop runs, the texts through
// AStrip.
void DrawLoop(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
              const QPalette& APalette);
