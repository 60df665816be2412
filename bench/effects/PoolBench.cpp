// The effect pool at full load: one Draw of 64 live items (1,024 pieces drawn
// and 1,024 script runs), beside the same Draw with an empty script to show
// the share of the drawing, and the cost of one spawn.
#include "effects/EffectUnit.h"
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A typical effect, kept alive for the whole measurement: a long lifetime, and
// pieces that jitter in place so they stay on the canvas.
const char* const TypicalScript = R"(program Jitter;
begin
  if State = 0 then
  begin
    EnableTime := 1000000000;
    DX := -Random(2, 6);
    DY := -Random(2, 6);
  end
  else
  begin
    X := X + DX;
    Y := Y + DY;
    DX := -DX;
    DY := -DY;
  end;
end.
)";

const char* const EmptyScript = "begin\nend.\n";

struct TFullPool {
    TPSScript Engine;
    TScriptHost Host{&Engine};
    TEffect Pool{&Engine};
    QImage Canvas{800, 170, QImage::Format_ARGB32_Premultiplied};
    QFont Font{QStringLiteral("Noto Sans CJK JP")};

    explicit TFullPool(const char* ASource) {
        Canvas.fill(Qt::white);
        Font.setPixelSize(28);
        Engine.Script() = QString::fromUtf8(ASource).split(QLatin1Char('\n'));
        if (!Engine.Compile())
            qFatal("bench script does not compile: %s", qPrintable(Engine.CompilerMessageText(0)));
        ScriptVariables.EnableTime = 1000000000; // the lifetime an empty script leaves
        const QString chars = QStringLiteral("あいうえおかきくけこさしすせそたちつてと");
        for (int i = 0; i < TEffect::ItemCount; ++i)
            Pool.Add(20 + (i % 24) * 30, 40 + (i / 24) * 20, Font, Qt::darkBlue,
                     chars.mid(i % chars.size(), 1));
    }
};

void PoolDraw(benchmark::State& AState, const char* ASource) {
    TFullPool full(ASource);
    QPainter painter(&full.Canvas);
    for (auto _ : AState)
        full.Pool.Draw(painter);
    for (int i = 0; i < TEffect::ItemCount; ++i)
        if (!full.Pool.Item(i).Enable())
            AState.SkipWithError("an item ended during the measurement");
    AState.SetItemsProcessed(AState.iterations() * TEffect::ItemCount * TEffectItem::PieceCount);
}

void BM_PoolDrawTypical(benchmark::State& AState) {
    PoolDraw(AState, TypicalScript);
}
void BM_PoolDrawEmptyScript(benchmark::State& AState) {
    PoolDraw(AState, EmptyScript);
}

void BM_PoolAdd(benchmark::State& AState) {
    TFullPool full(TypicalScript);
    const QString chars = QStringLiteral("あいうえお");
    int i = 0;
    for (auto _ : AState)
        full.Pool.Add(100, 40, full.Font, Qt::darkBlue, chars.mid(i++ % chars.size(), 1));
}

// Scripts that try to hold the game: each run alone stays within its own step
// limit, but a drawing runs them a thousand times. Each figure is one whole
// drawing of a full pool, which ends in the script being halted; it must stay
// near a tenth of a second.
const char* const HostileScripts[] = {
    // loop steps
    "var I: Integer;\nbegin\n  if State = 0 then EnableTime := 1000000000\n"
    "  else for I := 1 to 50000 do X := X + 1;\nend.\n",
    // string copies: few steps, much work
    "var S, T: string; I: Integer;\nbegin\n  if State = 0 then EnableTime := 1000000000\n"
    "  else begin SetLength(S, 1000000); for I := 1 to 30 do T := Copy(S, 2, 1000000); end;\n"
    "end.\n",
    // block copies of static arrays
    "var A, B: array[0..50000] of Integer; I: Integer;\nbegin\n"
    "  if State = 0 then EnableTime := 1000000000\n"
    "  else for I := 1 to 30 do A := B;\nend.\n",
};

void BM_PoolDrawHostile(benchmark::State& AState) {
    const char* source = HostileScripts[AState.range(0)];
    for (auto _ : AState) {
        AState.PauseTiming();
        auto full = std::make_unique<TFullPool>(source);
        QPainter painter(&full->Canvas);
        AState.ResumeTiming();
        full->Pool.Draw(painter);
        AState.PauseTiming();
        if (!full->Engine.Halted())
            AState.SkipWithError("the script was not halted");
        painter.end();
        full.reset();
        AState.ResumeTiming();
    }
}

BENCHMARK(BM_PoolDrawTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolDrawHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PoolDrawEmptyScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolAdd)->Unit(benchmark::kMicrosecond);

} // namespace
