// The text codec on any bytes: decoding never fails, and lines written back
// read back the same, whichever encoding the writer picked.
#include "data/Cp932Unit.h"
#include "data/TextFileUnit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));

    const TDecodedText text = DecodeText(bytes);
    const QStringList lines = SplitLines(text.Text);
    if (QStringView(text.Text).isValidUtf16()) {
        const QByteArray written = EncodeLines(lines);
        if (SplitLines(DecodeText(written).Text) != lines) {
            std::abort();
        }
    }

    bool exact = false;
    const QString cp932 = Cp932Decode(bytes, &exact);
    if (exact) {
        const std::optional<QByteArray> again = Cp932Encode(cp932);
        if (!again || Cp932Decode(*again) != cp932) {
            std::abort();
        }
    }
    return 0;
}
