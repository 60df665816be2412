// The LRC reader of the lyric file import: time tags in all their forms, a line
// sung more than once, metadata, word-timed lines, and the karaoke form with a
// time before every character and "@Ruby" lines giving readings.
#pragma once

#include "data/LrcTagUnit.h"
#include "data/LyricSheetUnit.h"

#include <QStringList>

#include <optional>

// The sheet of an LRC file's lines, its lines in time order (a line with several
// times once per time); nothing, with AError, when a line cannot be read or the
// file holds no lyrics. A file without any time gives its lines untimed.
std::optional<TLyricSheet> ReadLrcSheet(const QStringList& ALines, TLineError* AError = nullptr);
