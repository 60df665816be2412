// The ASS/SSA reader on any bytes: a sheet's lines come in time order, hold
// text, and end no later than the sheet; a refusal names a line of the file.
#include "data/AssReaderUnit.h"
#include "data/LyricEncodingUnit.h"
#include "data/TextFileUnit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    const QStringList lines = SplitLines(DecodeLyricText(bytes));
    TLineError error;
    const std::optional<TLyricSheet> sheet = ReadAssSheet(lines, &error);
    if (!sheet) {
        if (error.Line < 1 || error.Line > std::max<qsizetype>(lines.size(), 1) ||
            error.Message.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    if (sheet->Lines.isEmpty() || !sheet->End) {
        std::abort();
    }
    qint64 last = 0;
    for (const TLyricSheetLine& line : sheet->Lines) {
        if (line.Start < last || line.Text.isEmpty() || line.Start > *sheet->End) {
            std::abort();
        }
        last = line.Start;
    }
    return 0;
}
