// The text codec on any bytes: decoding never fails, decoding into reused
// memory gives the same, and lines written back read back the same, whichever
// encoding the writer picked.
#include "data/Cp932Unit.h"
#include "data/TextFileUnit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));

    const TDecodedText text = DecodeText(bytes);
    const QStringList lines = SplitLines(text.Text);

    // Decoding into the memory of another text forgets that text.
    TDecodedText reused = DecodeText("\xEF\xBB\xBF\xFF more text than most inputs hold");
    DecodeText(bytes, reused);
    std::vector<QStringView> views;
    SplitLines(reused.Text, views);
    if (reused.Text != text.Text || reused.Encoding != text.Encoding ||
        reused.Exact != text.Exact || qsizetype(views.size()) != lines.size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (views[size_t(i)] != lines[i]) {
            std::abort();
        }
    }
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
