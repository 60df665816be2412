// The score loader on any bytes: what it keeps is saved and loaded again
// without change.
#include "data/ScoresUnit.h"
#include "data/TextFileUnit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TScores scores;
    scores.LoadLines(SplitLines(DecodeText(bytes).Text));
    const QStringList saved = scores.SaveLines();
    TScores again;
    again.LoadLines(saved);
    if (again.SaveLines() != saved) {
        std::abort();
    }
    TScoreItem total;
    scores.GetAllScore(total);
    return 0;
}
