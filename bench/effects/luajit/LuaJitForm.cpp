/*
 * Runs effect functions in LuaJIT behind a table of plain function pointers. Create loads a chunk,
 * calls it once and keeps the function it returns in the Lua registry; Run fetches that function
 * for each call, and Destroy closes the state. The two host callbacks sit in file-wide pointers
 * that Create sets, so every form calls the ones passed to the latest Create.
 */
#include "LuaJitForm.h"

#include <lua.hpp>
#include <luajit.h>

#include <cstdio>

namespace {

TLuaJitRandom HostRandom = nullptr;
TLuaJitSqrt HostSqrt = nullptr;

struct TForm {
    lua_State* L = nullptr;
    int Function = LUA_NOREF;
};

int Random(lua_State* L) {
    lua_pushinteger(L, HostRandom(std::int32_t(luaL_checkinteger(L, 1)),
                                  std::int32_t(luaL_checkinteger(L, 2))));
    return 1;
}

int Sqrt(lua_State* L) {
    lua_pushnumber(L, HostSqrt(luaL_checknumber(L, 1)));
    return 1;
}

TLuaJitForm* Create(const char* AChunk, TLuaJitRandom ARandom, TLuaJitSqrt ASqrt, bool AJit,
                    char* AError, int AErrorSize) {
    HostRandom = ARandom;
    HostSqrt = ASqrt;
    auto* form = new TForm;
    lua_State* L = form->L = luaL_newstate();
    luaL_openlibs(L);
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | (AJit ? LUAJIT_MODE_ON : LUAJIT_MODE_OFF));
    lua_register(L, "Random", &Random);
    lua_register(L, "Sqrt", &Sqrt);
    // Running the chunk yields the effect's function as its one result; if loading or running
    // fails, the error value is on top of the stack instead.
    if (luaL_loadstring(L, AChunk) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        // The text belongs to the Lua state, so it is copied out before lua_close.
        std::snprintf(AError, size_t(AErrorSize), "%s", lua_tostring(L, -1));
        lua_close(L);
        delete form;
        return nullptr;
    }
    form->Function = luaL_ref(L, LUA_REGISTRYINDEX);
    return reinterpret_cast<TLuaJitForm*>(form);
}

// The same calls as the Lua 5.4 function form makes.
void Run(TLuaJitForm* AForm, TLuaJitVariables* v) {
    lua_State* L = reinterpret_cast<TForm*>(AForm)->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, reinterpret_cast<TForm*>(AForm)->Function);
    lua_pushinteger(L, v->State);
    lua_pushinteger(L, v->EnableTime);
    lua_pushnumber(L, v->X);
    lua_pushnumber(L, v->Y);
    lua_pushnumber(L, v->DX);
    lua_pushnumber(L, v->DY);
    lua_pushinteger(L, v->BaseX);
    lua_pushinteger(L, v->BaseY);
    lua_pcall(L, 8, 5, 0);
    // The five results lie at -5 to -1 in return order; State, BaseX and BaseY stay as the caller
    // set them.
    v->EnableTime = std::int32_t(lua_tointeger(L, -5));
    v->X = lua_tonumber(L, -4);
    v->Y = lua_tonumber(L, -3);
    v->DX = lua_tonumber(L, -2);
    v->DY = lua_tonumber(L, -1);
    lua_pop(L, 5);
}

void Destroy(TLuaJitForm* AForm) {
    auto* form = reinterpret_cast<TForm*>(AForm);
    lua_close(form->L);
    delete form;
}

const TLuaJitApi Api = {&Create, &Run, &Destroy};

} // namespace

const TLuaJitApi* LyrikeyLuaJitApi() {
    return &Api;
}
