// Fuzz target: any text as a script, loaded through the game's own script host
// with its variables and routines, compiled and (when it compiles) run twice.
// Nothing may crash, whatever the text.
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    static TPSScript script;
    static TScriptHost host(&script);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    script.Script() = text.split(QLatin1Char('\n'));
    if (script.Compile()) {
        script.Execute();
        script.Execute();
    } else {
        (void)script.CompilerMessageText(0);
    }
    return 0;
}
