// The title file reader on any bytes, and the writer on what it read.
#include "data/TextFileUnit.h"
#include "data/WordsUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TWordsItem item;
    item.ReadLines(SplitLines(DecodeText(bytes).Text));
    TWordsItem again;
    again.ReadLines(SplitLines(DecodeText(EncodeLines(item.WriteLines())).Text));
    return 0;
}
