// The script engine on a full effect pool (64 items x 16 pieces = 1,024 runs per
// drawing), beside Lua 5.4 running the same logic with the same host protocol,
// and the compile time of a long script.
#include "effects/PSScriptUnit.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <vector>

namespace {

constexpr int PoolRuns = 64 * 16;

struct TPiece {
    qint32 EnableTime;
    double X, Y, DX, DY;
};

// The host's eight variables, as the effect pool keeps them.
struct THostVars {
    qint32 State = 0, EnableTime = 0, BaseX = 0, BaseY = 0;
    double X = 0, Y = 0, DX = 0, DY = 0;
};

THostVars Vars;
quint32 Seed = 12345;

int NextRandom(int AFrom, int ATo) {
    Seed = Seed * 1664525u + 1013904223u;
    const int lo = std::min(AFrom, ATo), hi = std::max(AFrom, ATo);
    return lo == hi ? lo : lo + int(Seed % quint32(hi - lo));
}

TPSValue Random(const TPSValue* AArgs, int) {
    return TPSValue::FromInteger(NextRandom(int(AArgs[0].IntValue), int(AArgs[1].IntValue)));
}

TPSValue Sqrt(const TPSValue* AArgs, int) {
    return TPSValue::FromFloat(std::sqrt(AArgs[0].FloatValue));
}

const char* EffectScript = R"(program Fall;
begin
  if State = 0 then
  begin
    EnableTime := Random(20, 40);
    DX := Random(-30, 30) / 10;
    DY := Random(-80, -40) / 10;
  end
  else
  begin
    X := X + DX;
    Y := Y + DY;
    DY := DY + 0.5;
  end;
end.)";

const char* LuaEffectScript = R"(
if State == 0 then
  EnableTime = Random(20, 40)
  DX = Random(-30, 30) / 10
  DY = Random(-80, -40) / 10
else
  X = X + DX
  Y = Y + DY
  DY = DY + 0.5
end)";

void Register(TPSScript& AScript) {
    AScript.SetOnCompile([](TPSScript* S) {
        S->AddRegisteredPTRVariable("State", "Integer");
        S->AddRegisteredPTRVariable("EnableTime", "Integer");
        S->AddRegisteredPTRVariable("X", "Double");
        S->AddRegisteredPTRVariable("Y", "Double");
        S->AddRegisteredPTRVariable("DX", "Double");
        S->AddRegisteredPTRVariable("DY", "Double");
        S->AddRegisteredPTRVariable("BaseX", "Integer");
        S->AddRegisteredPTRVariable("BaseY", "Integer");
        S->AddFunction(&Random,
                       "function Random(const AFrom: Integer; const ATo: Integer): Integer;");
        S->AddFunction(&Sqrt, "function Sqrt(const AValue: Double): Double;");
    });
    AScript.SetOnExecute([](TPSScript* S) {
        const TPSTypeRec* i = S->FindBaseType(btS32);
        const TPSTypeRec* d = S->FindBaseType(btDouble);
        S->SetPointerToData("State", &Vars.State, i);
        S->SetPointerToData("EnableTime", &Vars.EnableTime, i);
        S->SetPointerToData("X", &Vars.X, d);
        S->SetPointerToData("Y", &Vars.Y, d);
        S->SetPointerToData("DX", &Vars.DX, d);
        S->SetPointerToData("DY", &Vars.DY, d);
        S->SetPointerToData("BaseX", &Vars.BaseX, i);
        S->SetPointerToData("BaseY", &Vars.BaseY, i);
    });
}

// One drawing step of a full pool: every piece runs with State 1 and takes its
// position and motion back, as the pool's step does.
void StepPool(std::vector<TPiece>& APieces, const std::function<void()>& ARun) {
    for (TPiece& p : APieces) {
        Vars.State = 1;
        Vars.X = p.X;
        Vars.Y = p.Y;
        Vars.DX = p.DX;
        Vars.DY = p.DY;
        ARun();
        p.X = Vars.X;
        p.Y = Vars.Y;
        p.DX = Vars.DX;
        p.DY = Vars.DY;
    }
}

// Spawning a full pool: State 0 runs that set the lifetime and motion.
void SpawnPool(std::vector<TPiece>& APieces, const std::function<void()>& ARun) {
    for (TPiece& p : APieces) {
        Vars.State = 0;
        Vars.X = p.X;
        Vars.Y = p.Y;
        ARun();
        p.EnableTime = Vars.EnableTime;
        p.DX = Vars.DX;
        p.DY = Vars.DY;
    }
}

void ScriptPool(benchmark::State& AState, bool ASpawn) {
    TPSScript script;
    Register(script);
    script.Script() = QString::fromUtf8(EffectScript).split('\n');
    if (!script.Compile()) {
        AState.SkipWithError(script.CompilerMessageText(0).toStdString().c_str());
        return;
    }
    std::vector<TPiece> pieces(PoolRuns, TPiece{10, 1, 2, 0.5, -1});
    const auto run = [&] { script.Execute(); };
    for (auto _ : AState) {
        if (ASpawn)
            SpawnPool(pieces, run);
        else
            StepPool(pieces, run);
        benchmark::DoNotOptimize(pieces.data());
    }
    AState.SetItemsProcessed(AState.iterations() * PoolRuns);
    AState.counters["ns_per_run"] =
        benchmark::Counter(double(AState.iterations()) * PoolRuns,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

int LuaRandom(lua_State* L) {
    lua_pushinteger(L, NextRandom(int(luaL_checkinteger(L, 1)), int(luaL_checkinteger(L, 2))));
    return 1;
}

// Lua with the same protocol: the host sets the variables as globals before the
// run and reads them back after it, since Lua cannot bind a global to C storage.
void LuaPool(benchmark::State& AState, bool ASpawn) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "Random", &LuaRandom);
    if (luaL_loadstring(L, LuaEffectScript) != LUA_OK) {
        AState.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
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
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    };
    const auto run = [&] {
        setInt("State", Vars.State);
        setInt("EnableTime", Vars.EnableTime);
        setNum("X", Vars.X);
        setNum("Y", Vars.Y);
        setNum("DX", Vars.DX);
        setNum("DY", Vars.DY);
        setInt("BaseX", Vars.BaseX);
        setInt("BaseY", Vars.BaseY);
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_pcall(L, 0, 0, 0);
        Vars.EnableTime = qint32(getNum("EnableTime"));
        Vars.X = getNum("X");
        Vars.Y = getNum("Y");
        Vars.DX = getNum("DX");
        Vars.DY = getNum("DY");
    };
    std::vector<TPiece> pieces(PoolRuns, TPiece{10, 1, 2, 0.5, -1});
    for (auto _ : AState) {
        if (ASpawn)
            SpawnPool(pieces, run);
        else
            StepPool(pieces, run);
        benchmark::DoNotOptimize(pieces.data());
    }
    AState.SetItemsProcessed(AState.iterations() * PoolRuns);
    AState.counters["ns_per_run"] =
        benchmark::Counter(double(AState.iterations()) * PoolRuns,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    lua_close(L);
}

void BM_ScriptPoolStep(benchmark::State& AState) {
    ScriptPool(AState, false);
}
void BM_LuaPoolStep(benchmark::State& AState) {
    LuaPool(AState, false);
}
void BM_ScriptPoolSpawn(benchmark::State& AState) {
    ScriptPool(AState, true);
}
void BM_LuaPoolSpawn(benchmark::State& AState) {
    LuaPool(AState, true);
}
BENCHMARK(BM_ScriptPoolStep);
BENCHMARK(BM_LuaPoolStep);
BENCHMARK(BM_ScriptPoolSpawn);
BENCHMARK(BM_LuaPoolSpawn);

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
    Register(script);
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

} // namespace
