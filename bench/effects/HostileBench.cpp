// Scripts written to hold the game, run as the strip runs them: a title start
// compiles the effect, then every key spawns the finished character (16 runs)
// and draws the pool (every live piece runs once), and the clock draws it again
// between keys. Each row is one script; its figure is the longest of those
// drawings, which must stay under a tenth of a second whatever the script does.
#include "effects/EffectUnit.h"
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QElapsedTimer>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int Keys = 40;
constexpr double LimitMs = 100;

// "while True do" around ABody, after the birth of a piece gave it a long life.
QString Looping(const QString& ADeclarations, const QString& ABody) {
    return ADeclarations +
           QStringLiteral("\nbegin\n  if State = 0 then EnableTime := 1000;\n"
                          "  while True do\n  begin\n") +
           ABody + QStringLiteral("\n  end;\nend.\n");
}

QString Repeat(const QString& AText, int ACount, const QString& AJoin = {}) {
    QStringList parts;
    for (int i = 0; i < ACount; ++i)
        parts << QString(AText).replace(QStringLiteral("#"), QString::number(i));
    return parts.join(AJoin);
}

QString LongSum() {
    return Looping(QStringLiteral("var k: Integer;"), QStringLiteral("k := k") +
                                                          Repeat(QStringLiteral("+1"), 2000) +
                                                          QStringLiteral(";"));
}

QString Statements(int ACount) {
    return Looping(QStringLiteral("var k: Integer;"),
                   Repeat(QStringLiteral("k := k + 1;"), ACount, QStringLiteral("\n")));
}

// The needle differs from the text only in its first character, so a search that
// compares from the end of the needle goes back almost all of it at every place.
QString LongPos() {
    return QStringLiteral("var S, T: string; I, K: Integer;\nbegin\n"
                          "  if State = 0 then EnableTime := 1000;\n"
                          "  if Length(S) = 0 then\n  begin\n"
                          "    SetLength(S, 16384);\n    for I := 1 to 16384 do S[I] := 'a';\n"
                          "    T := Copy(S, 1, 8192);\n    T[1] := 'b';\n  end;\n"
                          "  K := K + Pos(T, S);\nend.\n");
}

QString LongCase() {
    return Looping(QStringLiteral("var k: Integer;"),
                   QStringLiteral("case k of\n") +
                       Repeat(QStringLiteral("# : k := # + 1;"), 2000, QStringLiteral("\n")) +
                       QStringLiteral("\nelse k := 0;\nend;"));
}

QString LongIfChain() {
    return Looping(
        QStringLiteral("var k: Integer;"),
        Repeat(QStringLiteral("if k = # then k := # + 1 else"), 120, QStringLiteral("\n")) +
            QStringLiteral("\nk := 0;"));
}

QString ManyIfs() {
    return Looping(
        QStringLiteral("var k: Integer;"),
        Repeat(QStringLiteral("if k mod 2000 = # then k := k + 1;"), 2000, QStringLiteral("\n")));
}

QString LongRealExpression() {
    return Looping(QString(), QStringLiteral("X := X * 0.5") +
                                  Repeat(QStringLiteral(" + DX * # - Y / 3"), 1000) +
                                  QStringLiteral(";"));
}

// Built-in routines that do much work in one instruction.
QString SlowBuiltins() {
    return Looping(
        QStringLiteral("var S: string; R: Double;"),
        QStringLiteral("S := FloatToStr(R / 7); R := StrToFloat(S) + Power(1.0001, 3.5) + "
                       "Exp(0.5);"));
}

const struct {
    const char* Name;
    QString (*Source)();
} Scripts[] = {
    {"a 2,000-term sum in a loop", LongSum},
    {"10,000 statements in a loop", [] { return Statements(10000); }},
    {"60,000 statements in a loop", [] { return Statements(60000); }},
    {"Pos of 8 KB in 16 KB per run", LongPos},
    {"a 2,000-label case in a loop", LongCase},
    {"a 120-branch if chain in a loop", LongIfChain},
    {"2,000 if statements in a loop", ManyIfs},
    {"a 4,000-term real expression in a loop", LongRealExpression},
    {"number texts and powers in a loop", SlowBuiltins},
};

void BM_HostileScriptLongestDrawing(benchmark::State& AState) {
    const auto& script = Scripts[AState.range(0)];
    const QStringList source = script.Source().split(QLatin1Char('\n'));
    double longest = 0;
    bool halted = false;
    for (auto _ : AState) {
        TPSScript engine;
        TScriptHost host(&engine);
        engine.Script() = source;
        if (!engine.Compile()) {
            AState.SkipWithError(qPrintable(engine.CompilerMessageText(0)));
            return;
        }
        TEffect pool(&engine);
        QImage canvas(800, 170, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QFont font(QStringLiteral("Noto Sans CJK JP"));
        font.setPixelSize(28);
        QElapsedTimer clock;
        for (int key = 0; key < Keys; ++key) {
            clock.start();
            pool.Add(20 + key * 18, 40, font, Qt::darkBlue, QStringLiteral("か"));
            pool.Draw(painter);
            longest = std::max(longest, clock.nsecsElapsed() / 1e6);
            clock.start();
            pool.Draw(painter); // the clock's redraw before the next key
            longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        }
        halted = engine.Halted();
    }
    AState.counters["longest_ms"] = longest;
    AState.SetLabel(
        QStringLiteral("%1: %2%3")
            .arg(QLatin1StringView(script.Name),
                 longest < LimitMs ? QStringLiteral("under 100 ms") : QStringLiteral("OVER 100 ms"),
                 halted ? QStringLiteral(", halted") : QString())
            .toStdString());
}

BENCHMARK(BM_HostileScriptLongestDrawing)
    ->DenseRange(0, int(std::size(Scripts)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
