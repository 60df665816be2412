// The script engine as the game drives it, beside Lua 5.4 and LuaJIT on the same
// work: a full pool of 1,024 pieces of one bundled effect, each copied into the
// eight variables, run once and copied back, as the effect pool does. Our side goes
// through the real TScriptHost and its execute event; Lua 5.4 runs the same effect
// in its two forms, a function that takes the eight values and returns the changed
// ones (with locals and constants, its fastest form) and a chunk that reads and
// writes globals; LuaJIT runs the function form, once with its interpreter alone and
// once with its compiler. The forms are timed in turns within one benchmark, so
// that each figure and the ratios come from the same moments of a shared machine.
#include "data/TextFileUnit.h"
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"
#include "luajit/LuaJitForm.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lua.hpp>

#include <cstddef>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int PoolRuns = 64 * 16;

struct TPiece {
    qint32 EnableTime;
    double X, Y, DX, DY;

    bool operator==(const TPiece&) const = default;
};

// A bundled effect and the same effect in Lua, its constants written out as the
// compiler folds ours. Prelude comes before the function (locals it may use), and
// Keep holds what the script keeps from run to run: locals of the function's chunk
// in the function form, globals in the other.
struct TEffectCase {
    const char* File;
    int Lifetime;
    const char* Prelude;
    const char* Keep;
    const char* Body;
};

const TEffectCase Effects[] = {
    {"重力.txt", 25, "", "", R"(
  if State == 0 then
    EnableTime = 25
    DX = Random(-40, 41) / 10
    DY = -Random(8, 14)
  else
    DY = DY + 1.5
    X = X + DX
    Y = Y + DY
    if Y > BaseY + 40 then
      Y = BaseY + 40
      DY = -DY * 0.6
      DX = DX * 0.8
    end
  end
)"},
    {"左上.txt", 8, "", "", R"(
  if State == 0 then
    EnableTime = 8
    DX = -Random(2, 6)
    DY = -Random(2, 6)
  else
    X = X + DX
    Y = Y + DY
  end
)"},
    {"噴水.txt", 18, "", "", R"(
  if State == 0 then
    EnableTime = 18
    DX = (X - BaseX) / 8 + Random(-10, 11) / 10
    DY = -Random(7, 12)
  else
    X = X + DX
    Y = Y + DY
    DY = DY + 0.9
  end
)"},
    {"波.txt", 15, "local sin = math.sin\nlocal function Sway(APhase) return sin(APhase) * 4 end\n",
     "Count = 0\n", R"(
  if State == 0 then
    Count = Count + 1
    EnableTime = 15
    DX = (Count % 16) * 0.4
    DY = -Random(2, 5)
  elseif State == 1 then
    X = X + Sway(DX)
    Y = Y + DY
    DX = DX + 0.6
  end
)"},
    {"渦巻.txt", 20, "local sin, cos, pi = math.sin, math.cos, math.pi\n", "", R"(
  if State == 0 then
    EnableTime = 20
    DX = Random(0, 360) * pi / 180
    DY = 2
  else
    X = X + cos(DX) * DY
    Y = Y + sin(DX) * DY
    DX = DX + 0.4
    DY = DY + 0.7
  end
)"},
    {"爆発.txt", 7, "", "", R"(
  if State == 0 then
    local VX = X + 4 - BaseX
    local VY = Y + 4 - BaseY
    local Len = Sqrt(VX * VX + VY * VY)
    if Len < 1 then
      Len = 1
    end
    local Speed = Random(6, 11)
    DX = VX / Len * Speed
    DY = VY / Len * Speed
    EnableTime = 7
  else
    X = X + DX
    Y = Y + DY
    DX = DX * 0.8
    DY = DY * 0.8
  end
)"},
    {"集合.txt", 14, "", "", R"(
  if State == 0 then
    EnableTime = 14
    DX = BaseX - X - 4
    DY = BaseY - Y - 4
  else
    X = X + DX * 0.2
    Y = Y + DY * 0.2
    DX = DX * 0.8
    DY = DY * 0.8
  end
)"},
};

QStringList EffectScript(const TEffectCase& AEffect) {
    const QString name =
        QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/effects/") + QString::fromUtf8(AEffect.File);
    std::optional<QStringList> lines = ReadTextLines(name);
    if (!lines)
        qFatal("cannot read %s", qPrintable(name));
    return *lines;
}

QByteArray LuaFunctionChunk(const TEffectCase& AEffect) {
    return QByteArray(AEffect.Prelude) + (*AEffect.Keep ? "local " : "") + AEffect.Keep +
           "return function(State, EnableTime, X, Y, DX, DY, BaseX, BaseY)\n" + AEffect.Body +
           "  return EnableTime, X, Y, DX, DY\nend\n";
}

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

int LuaSqrt(lua_State* L) {
    lua_pushnumber(L, Sqrt(luaL_checknumber(L, 1)));
    return 1;
}

lua_State* NewLua(const QByteArray& AChunk, int& ARef) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "Random", &LuaRandom);
    lua_register(L, "Sqrt", &LuaSqrt);
    if (luaL_loadstring(L, AChunk.constData()) != LUA_OK)
        qFatal("lua: %s", lua_tostring(L, -1));
    ARef = luaL_ref(L, LUA_REGISTRYINDEX);
    return L;
}

// The LuaJIT module, opened once: its own scope first, so that it binds to LuaJIT's
// library and never to the Lua 5.4 functions of this program.
const TLuaJitApi& LuaJit() {
    static const TLuaJitApi* api = [] {
        void* module = dlopen(LYRIKEY_LUAJIT_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!module)
            qFatal("cannot open the LuaJIT module: %s", dlerror());
        using TEntry = const TLuaJitApi* (*)();
        auto entry = reinterpret_cast<TEntry>(dlsym(module, "LyrikeyLuaJitApi"));
        if (!entry)
            qFatal("the LuaJIT module has no entry: %s", dlerror());
        return entry();
    }();
    return *api;
}

static_assert(sizeof(TLuaJitVariables) == sizeof(TScriptVariables) &&
              offsetof(TLuaJitVariables, EnableTime) == offsetof(TScriptVariables, EnableTime) &&
              offsetof(TLuaJitVariables, X) == offsetof(TScriptVariables, X) &&
              offsetof(TLuaJitVariables, DY) == offsetof(TScriptVariables, DY) &&
              offsetof(TLuaJitVariables, BaseY) == offsetof(TScriptVariables, BaseY));

// The ways to run one piece, each with its engine.
struct TForms {
    TPSScript Engine;
    TScriptHost Host{&Engine};
    lua_State* ArgsLua = nullptr;
    int ArgsFunction = 0;
    lua_State* GlobalsLua = nullptr;
    int GlobalsChunk = 0;
    TLuaJitForm* JitOff = nullptr;
    TLuaJitForm* JitOn = nullptr;

    explicit TForms(const TEffectCase& AEffect) {
        Engine.Script() = EffectScript(AEffect);
        if (!Engine.Compile())
            qFatal("%s: %s", AEffect.File, qPrintable(Engine.CompilerMessageText(0)));
        const QByteArray function = LuaFunctionChunk(AEffect);
        int chunk = 0;
        ArgsLua = NewLua(function, chunk);
        lua_rawgeti(ArgsLua, LUA_REGISTRYINDEX, chunk);
        lua_call(ArgsLua, 0, 1);
        ArgsFunction = luaL_ref(ArgsLua, LUA_REGISTRYINDEX);
        GlobalsLua = NewLua(QByteArray(AEffect.Prelude) + AEffect.Body, GlobalsChunk);
        if (luaL_dostring(GlobalsLua, AEffect.Keep) != LUA_OK)
            qFatal("lua: %s", lua_tostring(GlobalsLua, -1));
        char error[256] = {};
        JitOff = LuaJit().Create(function.constData(), &Random, &Sqrt, false, error, sizeof error);
        JitOn = LuaJit().Create(function.constData(), &Random, &Sqrt, true, error, sizeof error);
        if (!JitOff || !JitOn)
            qFatal("luajit: %s", error);
    }
    ~TForms() {
        lua_close(ArgsLua);
        lua_close(GlobalsLua);
        LuaJit().Destroy(JitOff);
        LuaJit().Destroy(JitOn);
    }

    // The game's path: TPSScript::Execute raises the execute event, in which the
    // host binds the eight variables, then runs the main block.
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

    void RunLuaJit(TLuaJitForm* AForm) {
        LuaJit().Run(AForm, reinterpret_cast<TLuaJitVariables*>(&ScriptVariables));
    }
};

enum TForm { Ours, LuaArgs, LuaGlobals, LuaJitOff, LuaJitOn, FormCount };

// The processor time of this thread: the machine is shared, and time spent in
// other programs must not count for either side.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times the forms in turns on their own pools: one pass of 1,024 runs each per
// iteration. Stepping pools start again from a fresh spawn once their pieces have
// lived out their lifetime, as the game's do.
void SideBySide(benchmark::State& AState, bool ASpawn) {
    const TEffectCase& effect = Effects[AState.range(0)];
    TForms forms(effect);
    const std::function<void()> runs[FormCount] = {
        [&] { forms.RunOurs(); }, [&] { forms.RunLuaArgs(); }, [&] { forms.RunLuaGlobals(); },
        [&] { forms.RunLuaJit(forms.JitOff); }, [&] { forms.RunLuaJit(forms.JitOn); }};
    std::vector<TPiece> pools[FormCount];
    std::vector<TPiece> born[FormCount];
    for (int f = 0; f < FormCount; ++f) {
        RandSeed(7);
        born[f].resize(PoolRuns);
        for (int i = 0; i < PoolRuns; ++i)
            Spawn(born[f][i], i, runs[f]);
        pools[f] = born[f];
        // Every form does the same work: the same pieces from the same random numbers.
        if (born[f] != born[Ours]) {
            AState.SkipWithError("the forms spawn different pieces");
            return;
        }
    }
    double seconds[FormCount] = {};
    qint64 passes = 0;
    for (auto _ : AState) {
        for (int f = 0; f < FormCount; ++f) {
            std::vector<TPiece>& pool = pools[f];
            if (!ASpawn && passes % effect.Lifetime == 0)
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
    // Steps draw no random numbers, so all pools have moved alike.
    for (int f = 0; f < FormCount; ++f)
        if (!ASpawn && pools[f] != pools[Ours])
            AState.SkipWithError("the forms move the pieces differently");
    const double n = double(passes) * PoolRuns;
    double ns[FormCount];
    for (int f = 0; f < FormCount; ++f)
        ns[f] = seconds[f] / n * 1e9;
    AState.counters["ours_ns"] = ns[Ours];
    AState.counters["lua_args_ns"] = ns[LuaArgs];
    AState.counters["lua_globals_ns"] = ns[LuaGlobals];
    AState.counters["luajit_interp_ns"] = ns[LuaJitOff];
    AState.counters["luajit_jit_ns"] = ns[LuaJitOn];
    // At most 0.5: ours takes half the time of the faster Lua 5.4 form or less.
    AState.counters["ours_to_best_lua"] = ns[Ours] / std::min(ns[LuaArgs], ns[LuaGlobals]);
    // Below 1: ours is faster than LuaJIT's interpreter.
    AState.counters["ours_to_luajit_interp"] = ns[Ours] / ns[LuaJitOff];
    AState.SetLabel(QString::fromUtf8(effect.File).toStdString());
}

void BM_GameStepVsLua(benchmark::State& AState) {
    SideBySide(AState, false);
}
void BM_GameSpawnVsLua(benchmark::State& AState) {
    SideBySide(AState, true);
}
// Argument: the bundled effect, 0 the gravity effect.
BENCHMARK(BM_GameStepVsLua)
    ->DenseRange(0, int(std::size(Effects)) - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameSpawnVsLua)
    ->DenseRange(0, int(std::size(Effects)) - 1)
    ->Unit(benchmark::kMicrosecond);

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
