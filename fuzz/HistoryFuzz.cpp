// The history reader on any bytes: every play it keeps is written as a line that
// reads back as the same play, and the lines it skips never crash it.
#include "data/HistoryUnit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    int skipped = 0;
    const std::vector<THistoryPlay> plays = THistory::ReadBytes(bytes, &skipped);
    QByteArray file = THistory::HeaderLine();
    for (const THistoryPlay& play : plays) {
        // A line break inside a field is written as a blank.
        if (play.FileName.contains(u'\r') || play.Title.contains(u'\r')) {
            continue;
        }
        const QByteArray line = THistory::PlayLine(play);
        const std::optional<THistoryPlay> again = THistory::ParsePlay(line.chopped(2));
        if (!again || !(*again == play)) {
            std::abort();
        }
        file += line;
    }
    int skippedAgain = 0;
    THistory::ReadBytes(file, &skippedAgain);
    if (skippedAgain != 0) {
        std::abort();
    }
    return 0;
}
