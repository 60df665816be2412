// The title file reader on any bytes, and the writer on what it read; the
// reader of line views must read what the reader of line lists reads.
#include "data/TextFileUnit.h"
#include "data/WordsUnit.h"

#include <cstdlib>

namespace {

bool SameTitle(const TWordsItem& A, const TWordsItem& B) {
    return A.Title() == B.Title() && A.Genre1() == B.Genre1() && A.Genre2() == B.Genre2() &&
           A.ExecData() == B.ExecData() && A.Base() == B.Base() && A.Input() == B.Input() &&
           A.PartlyLoaded() == B.PartlyLoaded();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    const TDecodedText text = DecodeText(bytes);
    TWordsItem item;
    item.ReadLines(SplitLines(text.Text));
    std::vector<QStringView> views;
    SplitLines(text.Text, views);
    TWordsItem viewed;
    viewed.ReadLines(views);
    if (!SameTitle(item, viewed)) {
        std::abort();
    }
    TWordsItem again;
    again.ReadLines(SplitLines(DecodeText(EncodeLines(item.WriteLines())).Text));
    return 0;
}
