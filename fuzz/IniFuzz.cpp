// The settings reader on any bytes, and the writer into what it read.
#include "data/ConfigUnit.h"
#include "data/IniFileUnit.h"
#include "data/TextFileUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TIniFile file(QStringLiteral("/nonexistent/lyrikey.ini"));
    file.SetLines(SplitLines(DecodeText(bytes).Text));
    static TConfig config(file.FileName());
    config.Read(file);
    config.Write(file);
    config.Read(file);
    return 0;
}
