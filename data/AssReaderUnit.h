// The ASS/SSA reader of the lyric file import: the "Dialogue" lines of the
// events, with their times, without their override blocks.
#pragma once

#include "data/LrcTagUnit.h"
#include "data/LyricSheetUnit.h"

#include <QStringList>
#include <QStringView>

#include <optional>

// "h:mm:ss.cc" in milliseconds; nothing when it is not such a time.
std::optional<qint64> ParseAssTime(QStringView AText);

// The sheet of a subtitle file's lines: the dialogue lines of the style named
// "lyrics" (in any case) when there is one, else all, in time order; the end of
// the last one ends the sheet. Nothing, with AError, when a dialogue line cannot
// be read or there is none.
std::optional<TLyricSheet> ReadAssSheet(const QStringList& ALines, TLineError* AError = nullptr);
