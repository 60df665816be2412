// The LRC readers on any bytes: the lyric file import's sheet (lines in time
// order, rubies inside their lines and apart) and the timing file's reader,
// whose timing written back reads back the same.
#include "data/LrcReaderUnit.h"
#include "data/LyricEncodingUnit.h"
#include "data/TextFileUnit.h"
#include "data/TimingUnit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    const QStringList lines = SplitLines(DecodeLyricText(bytes));

    TLineError error;
    if (const std::optional<TLyricSheet> sheet = ReadLrcSheet(lines, &error)) {
        qint64 last = 0;
        for (const TLyricSheetLine& line : sheet->Lines) {
            if (line.Start < last || line.Text.isEmpty()) {
                std::abort();
            }
            last = line.Start;
            qsizetype from = 0;
            for (const TRubySpan& ruby : line.Rubies) {
                if (ruby.Start < from || ruby.Length <= 0 ||
                    ruby.Start + ruby.Length > line.Text.size()) {
                    std::abort();
                }
                from = ruby.Start + ruby.Length;
            }
        }
    } else if (error.Line < 1 || error.Line > std::max<qsizetype>(lines.size(), 1) ||
               error.Message.isEmpty()) {
        std::abort();
    }

    // As a timing file, for a title of as many lines as it has times.
    for (int count = 0; count <= 3; ++count) {
        const std::optional<TTiming> timing = TTiming::ReadLines(lines, count, &error);
        if (!timing) {
            continue;
        }
        QStringList base;
        for (int i = 0; i < timing->LineCount(); ++i) {
            base << QStringLiteral("line");
        }
        const std::optional<TTiming> again =
            TTiming::ReadLines(timing->WriteLines(base), timing->LineCount());
        if (!again || !(*again == *timing)) {
            std::abort();
        }
    }
    return 0;
}
