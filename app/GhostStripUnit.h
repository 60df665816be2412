// What the strip shows of the ghost racing the play: a small mark under the
// reading where the ghost stands (at the line's start while it is behind on an
// earlier line, past its end while it is ahead on a later one), and how much
// later or earlier than the ghost the player reached where they stand, as
// "+0.4秒" (the ghost was there first) or "-0.4秒", under the score. Reads
// the play only.
#pragma once

#include <QString>
#include <QtGlobal>

class QPainter;
class QPalette;
class TConfig;
class TPlay;
class TStrip;

// AMilliseconds behind the ghost as the strip writes it.
QString GhostBehindText(qint64 AMilliseconds);

void DrawGhost(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
               const QPalette& APalette);
