// The LuaJIT side of the effect benchmark, built as a module of its own and opened
// with its own symbol scope, so that LuaJIT's functions cannot be mixed up with Lua
// 5.4's of the same names in the benchmark program. Plain C types only: the module
// sees neither Qt nor the Lua 5.4 headers.
#pragma once

#include <cstdint>

extern "C" {

// The eight host values, laid out as the benchmark's script variables.
struct TLuaJitVariables {
    std::int32_t State;
    std::int32_t EnableTime;
    double X;
    double Y;
    double DX;
    double DY;
    std::int32_t BaseX;
    std::int32_t BaseY;
};

struct TLuaJitForm; // one LuaJIT state with the effect's function
using TLuaJitRandom = std::int32_t (*)(std::int32_t AFrom, std::int32_t ATo);
using TLuaJitSqrt = double (*)(double AValue);

struct TLuaJitApi {
    // AChunk returns the effect's function, which may call the host's Random and
    // Sqrt. AJit false: the interpreter alone. Null on an error, whose text goes to
    // AError.
    TLuaJitForm* (*Create)(const char* AChunk, TLuaJitRandom ARandom, TLuaJitSqrt ASqrt, bool AJit,
                           char* AError, int AErrorSize);
    // Passes the eight values to the function and takes back the five it returns.
    void (*Run)(TLuaJitForm* AForm, TLuaJitVariables* AVariables);
    void (*Destroy)(TLuaJitForm* AForm);
};

// The one symbol the module shows.
__attribute__((visibility("default"))) const TLuaJitApi* LyrikeyLuaJitApi();
}
