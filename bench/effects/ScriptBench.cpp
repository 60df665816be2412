// The script engine as the game drives it, beside Lua 5.4 on the same work: a
// full pool of 1,024 pieces, each copied into the eight variables, run once and
// copied back, as the effect pool does. Our side goes through the real
// TScriptHost, which binds the eight variables before every run; Lua runs the
// same effect in its two forms, a function that takes the eight values and
// returns the changed ones, and a chunk that reads and writes globals. The three
// are timed in turns within one benchmark, so that each figure and the ratio to
// the faster Lua form come from the same moments of a shared machine.
#include "data/TextFileUnit.h"
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int PoolRuns = 64 * 16;
constexpr int Lifetime = 25; // steps of the gravity effect

struct TPiece {
    qint32 EnableTime;
    double X, Y, DX, DY;
};

// The bundled gravity effect: a jump, a fall, and a bounce on a floor.
QStringList GravityScript() {
    QFile file(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/effects/重力.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the gravity effect");
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The same effect in Lua, with its constants folded as the compiler folds ours.
const char* const LuaBody = R"(
  if State == 0 then
    EnableTime = 25
    DX = Random(-40, 41) / 10
    DY = -Random(8, 14)
  else
    DY = DY + Gravity
    X = X + DX
    Y = Y + DY
    if Y > BaseY + Floor then
      Y = BaseY + Floor
      DY = -DY * Bounciness
      DX = DX * 0.8
    end
  end
)";
const char* const LuaConstants =
    "local Gravity <const> = 1.5\nlocal Floor <const> = 40\nlocal Bounciness <const> = 0.6\n";

// Spawning and stepping, exactly as TEffectItem copies a piece in and out.
void Spawn(TPiece& APiece, int AIndex, const std::function<void()>& ARun) {
    TScriptVariables& v = ScriptVariables;
    APiece.X = 100 + (AIndex % 4) * 7;
    APiece.Y = 60 + (AIndex / 4 % 4) * 9;
    v.State = 0;
    v.X = APiece.X;
    v.Y = APiece.Y;
    v.BaseX = 114;
    v.BaseY = 78;
    ARun();
    APiece.EnableTime = v.EnableTime;
    APiece.DX = v.DX;
    APiece.DY = v.DY;
}

void Step(TPiece& APiece, const std::function<void()>& ARun) {
    TScriptVariables& v = ScriptVariables;
    v.State = 1;
    v.X = APiece.X;
    v.Y = APiece.Y;
    v.DX = APiece.DX;
    v.DY = APiece.DY;
    ARun();
    APiece.X = v.X;
    APiece.Y = v.Y;
    APiece.DX = v.DX;
    APiece.DY = v.DY;
}

int LuaRandom(lua_State* L) {
    lua_pushinteger(L, Random(qint32(luaL_checkinteger(L, 1)), qint32(luaL_checkinteger(L, 2))));
    return 1;
}

lua_State* NewLua(const QByteArray& AChunk, int& ARef) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "Random", &LuaRandom);
    if (luaL_loadstring(L, AChunk.constData()) != LUA_OK)
        qFatal("lua: %s", lua_tostring(L, -1));
    ARef = luaL_ref(L, LUA_REGISTRYINDEX);
    return L;
}

// The three ways to run one piece, each with its engine.
struct TForms {
    TPSScript Engine;
    TScriptHost Host{&Engine};
    lua_State* ArgsLua = nullptr;
    int ArgsFunction = 0;
    lua_State* GlobalsLua = nullptr;
    int GlobalsChunk = 0;

    TForms() {
        Engine.Script() = GravityScript();
        if (!Engine.Compile())
            qFatal("gravity effect: %s", qPrintable(Engine.CompilerMessageText(0)));
        int chunk = 0;
        ArgsLua = NewLua(QByteArray(LuaConstants) +
                             "return function(State, EnableTime, X, Y, DX, DY, BaseX, BaseY)\n" +
                             LuaBody + "  return EnableTime, X, Y, DX, DY\nend\n",
                         chunk);
        lua_rawgeti(ArgsLua, LUA_REGISTRYINDEX, chunk);
        lua_call(ArgsLua, 0, 1);
        ArgsFunction = luaL_ref(ArgsLua, LUA_REGISTRYINDEX);
        GlobalsLua = NewLua(QByteArray(LuaConstants) + LuaBody, GlobalsChunk);
    }
    ~TForms() {
        lua_close(ArgsLua);
        lua_close(GlobalsLua);
    }

    // The game's path: TPSScript::Execute raises the execute event, in which the
    // host binds the eight variables by name, then runs the main block.
    void RunOurs() { Engine.Execute(); }

    void RunLuaArgs() {
        lua_State* L = ArgsLua;
        const TScriptVariables& v = ScriptVariables;
        lua_rawgeti(L, LUA_REGISTRYINDEX, ArgsFunction);
        lua_pushinteger(L, v.State);
        lua_pushinteger(L, v.EnableTime);
        lua_pushnumber(L, v.X);
        lua_pushnumber(L, v.Y);
        lua_pushnumber(L, v.DX);
        lua_pushnumber(L, v.DY);
        lua_pushinteger(L, v.BaseX);
        lua_pushinteger(L, v.BaseY);
        lua_pcall(L, 8, 5, 0);
        TScriptVariables& w = ScriptVariables;
        w.EnableTime = qint32(lua_tointeger(L, -5));
        w.X = lua_tonumber(L, -4);
        w.Y = lua_tonumber(L, -3);
        w.DX = lua_tonumber(L, -2);
        w.DY = lua_tonumber(L, -1);
        lua_pop(L, 5);
    }

    void RunLuaGlobals() {
        lua_State* L = GlobalsLua;
        TScriptVariables& v = ScriptVariables;
        auto setInt = [&](const char* AName, qint32 AValue) {
            lua_pushinteger(L, AValue);
            lua_setglobal(L, AName);
        };
        auto setNum = [&](const char* AName, double AValue) {
            lua_pushnumber(L, AValue);
            lua_setglobal(L, AName);
        };
        auto getNum = [&](const char* AName) {
            lua_getglobal(L, AName);
            const double r = lua_tonumber(L, -1);
            lua_pop(L, 1);
            return r;
        };
        setInt("State", v.State);
        setInt("EnableTime", v.EnableTime);
        setNum("X", v.X);
        setNum("Y", v.Y);
        setNum("DX", v.DX);
        setNum("DY", v.DY);
        setInt("BaseX", v.BaseX);
        setInt("BaseY", v.BaseY);
        lua_rawgeti(L, LUA_REGISTRYINDEX, GlobalsChunk);
        lua_pcall(L, 0, 0, 0);
        v.EnableTime = qint32(getNum("EnableTime"));
        v.X = getNum("X");
        v.Y = getNum("Y");
        v.DX = getNum("DX");
        v.DY = getNum("DY");
    }
};

enum TForm { Ours, LuaArgs, LuaGlobals, FormCount };

// The processor time of this thread: the machine is shared, and time spent in
// other programs must not count for either side.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times the three forms in turns on their own pools: one pass of 1,024 runs each
// per iteration. Stepping pools start again from a fresh spawn once their pieces
// have lived out their lifetime, as the game's do.
void SideBySide(benchmark::State& AState, bool ASpawn) {
    TForms forms;
    const std::function<void()> runs[FormCount] = {
        [&] { forms.RunOurs(); }, [&] { forms.RunLuaArgs(); }, [&] { forms.RunLuaGlobals(); }};
    std::vector<TPiece> pools[FormCount];
    std::vector<TPiece> born[FormCount];
    for (int f = 0; f < FormCount; ++f) {
        RandSeed(7);
        born[f].resize(PoolRuns);
        for (int i = 0; i < PoolRuns; ++i)
            Spawn(born[f][i], i, runs[f]);
        pools[f] = born[f];
    }
    double seconds[FormCount] = {};
    qint64 passes = 0;
    for (auto _ : AState) {
        for (int f = 0; f < FormCount; ++f) {
            std::vector<TPiece>& pool = pools[f];
            if (!ASpawn && passes % Lifetime == 0)
                pool = born[f];
            const double start = ThreadSeconds();
            if (ASpawn)
                for (int i = 0; i < PoolRuns; ++i)
                    Spawn(pool[i], i, runs[f]);
            else
                for (TPiece& p : pool)
                    Step(p, runs[f]);
            seconds[f] += ThreadSeconds() - start;
            benchmark::DoNotOptimize(pool.data());
        }
        ++passes;
    }
    const double n = double(passes) * PoolRuns;
    const double ours = seconds[Ours] / n * 1e9;
    const double luaArgs = seconds[LuaArgs] / n * 1e9;
    const double luaGlobals = seconds[LuaGlobals] / n * 1e9;
    AState.counters["ours_ns"] = ours;
    AState.counters["lua_args_ns"] = luaArgs;
    AState.counters["lua_globals_ns"] = luaGlobals;
    // Below 1: ours is faster than the faster of the two Lua forms.
    AState.counters["ours_to_best_lua"] = ours / std::min(luaArgs, luaGlobals);
}

void BM_GameStepVsLua(benchmark::State& AState) {
    SideBySide(AState, false);
}
void BM_GameSpawnVsLua(benchmark::State& AState) {
    SideBySide(AState, true);
}
BENCHMARK(BM_GameStepVsLua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameSpawnVsLua)->Unit(benchmark::kMicrosecond);

// A 200-line script using routines, records, arrays, loops and case.
QStringList LongScript() {
    QStringList lines;
    lines << "program Long;"
          << "type TPoint = record X, Y: Double; end;"
          << "var Count: Integer; Points: array[0..15] of TPoint; Name: string;";
    int n = 0;
    while (lines.size() < 190) {
        lines << QStringLiteral("function Step%1(A: Integer; var P: TPoint): Double;").arg(n)
              << "var I, S: Integer;"
              << "begin"
              << "  S := 0;"
              << "  for I := 0 to A do"
              << "    case I mod 4 of 0: S := S + I; 1, 2: S := S - 1; else S := S * 2 end;"
              << "  P.X := P.X + S / 10; P.Y := P.Y * 0.5 + Sqrt(Abs(P.X));"
              << "  if (S > 10) and not (A in [1, 3..5]) then Result := P.X else Result := P.Y;"
              << "  Name := Name + IntToStr(S);"
              << "end;";
        ++n;
    }
    lines << "begin";
    for (int i = 0; i < n && lines.size() < 199; ++i)
        lines << QStringLiteral("  X := X + Step%1(State, Points[%2]);").arg(i).arg(i % 16);
    lines << "end.";
    return lines;
}

void BM_ScriptCompile200Lines(benchmark::State& AState) {
    TPSScript script;
    TScriptHost host(&script);
    script.Script() = LongScript();
    for (auto _ : AState) {
        if (!script.Compile()) {
            AState.SkipWithError(script.CompilerMessageText(0).toStdString().c_str());
            return;
        }
    }
    AState.counters["lines"] = double(script.Script().size());
}
BENCHMARK(BM_ScriptCompile200Lines)->Unit(benchmark::kMicrosecond);

// Every effect bundled with the game, read as the effect pool reads it.
std::vector<QStringList> BundledScripts() {
    std::vector<QStringList> scripts;
    const QDir dir(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/effects"));
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        std::optional<QStringList> lines = ReadTextLines(dir.filePath(name));
        if (!lines)
            qFatal("cannot read %s", qPrintable(name));
        scripts.push_back(*lines);
    }
    return scripts;
}

// One iteration compiles each bundled effect once, with the host's variables.
void BM_ScriptCompileBundled(benchmark::State& AState) {
    const std::vector<QStringList> scripts = BundledScripts();
    TPSScript script;
    TScriptHost host(&script);
    qint64 lines = 0;
    for (const QStringList& s : scripts)
        lines += s.size();
    for (auto _ : AState)
        for (const QStringList& s : scripts) {
            script.Script() = s;
            if (!script.Compile()) {
                AState.SkipWithError(script.CompilerMessageText(0).toStdString().c_str());
                return;
            }
        }
    AState.counters["scripts"] = double(scripts.size());
    AState.counters["lines"] = double(lines);
}
BENCHMARK(BM_ScriptCompileBundled)->Unit(benchmark::kMicrosecond);

} // namespace
