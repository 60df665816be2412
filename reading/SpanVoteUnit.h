// The choice between two analyses of one line: where they read a span of the text
// otherwise, the rules of the unit pick the analysis whose reading of it is kept.
#pragma once

#include "reading/ReadingSegmentUnit.h"

#include <QString>

#include <vector>

// Reads AFirst and ASecond (readings of the same text, with their pieces) span by
// span: a span ends where pieces of both end together. Where the two read a span
// alike, or where the rules prefer it, the first's pieces stand; else the
// second's. AReading and ASegments receive the result. When the two do not cover
// the same text, the first stands whole.
void VoteReadings(QStringView AFirstReading, const std::vector<TReadingSegment>& AFirst,
                  QStringView ASecondReading, const std::vector<TReadingSegment>& ASecond,
                  QString& AReading, std::vector<TReadingSegment>& ASegments);
