// Tests of LuaState and the value holders with a real Lua 5.4: chunks and environments, errors with
// tracebacks, module searchers, typed tables and calls, the release tick and inert callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/lua/Lua.h"

using namespace engine::lua;

namespace {

TEST(LuaState, DoStringReturnsResultsAndRunsInTheGivenEnvironment) {
    LuaState lua;
    lua.Globals().Set("shared", 7);
    LuaTable env = lua.NewTable();
    LuaTable mt = lua.NewTable();
    mt.Set("__index", lua.Globals());
    env.SetMetatable(mt);
    env.Set("own", "env");

    auto r = lua.DoString("x = shared + 1; return own, x", "envtest", env);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(Get<std::string>(lua.L(), (r[0].Push(lua.L()), -1)), "env");
    lua_pop(lua.L(), 1);
    EXPECT_EQ(env.RawGet<int>("x"), 8);            // the assignment landed in the environment
    EXPECT_TRUE(lua.Globals().RawGet<LuaRef>("x").Type() == LUA_TNIL);  // not in the globals
    EXPECT_EQ(env.Get<int>("shared"), 7);           // Get follows __index to the globals
    EXPECT_EQ(env.RawGet<int>("shared"), 0);
}

TEST(LuaState, ScriptErrorCarriesMessageAndTraceback) {
    LuaState lua;
    lua.DoString("function inner() error('boom here') end\nfunction outer() inner() end", "errs");
    LuaFunction outer = lua.Globals().Get<LuaFunction>("outer");
    try {
        outer.Call<>();
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("boom here"), std::string::npos);
        EXPECT_NE(e.message().find("errs\"]:1:"), std::string::npos) << e.message();
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.traceback().find("inner"), std::string::npos) << e.traceback();
        EXPECT_NE(e.traceback().find("outer"), std::string::npos) << e.traceback();
    }
    EXPECT_EQ(lua_gettop(lua.L()), 0);  // nothing left behind
    EXPECT_THROW(lua.DoString("this is not lua", "syntax"), LuaError);
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

TEST(LuaState, SearcherServesRequireAndCanBeRemoved) {
    LuaState lua;
    int calls = 0;
    int id = lua.AddSearcher([&](const std::string& name) -> std::optional<std::string> {
        ++calls;
        if (name == "game.util") return std::string("local m = {} m.name = ... return m");
        if (name == "game.bad") return std::string("return +");
        if (name == "game.throw") throw std::runtime_error("disk on fire");
        return std::nullopt;
    });
    ASSERT_NE(id, 0);
    auto r = lua.DoString("local u = require('game.util') return u.name, require('game.util') == u", "req");
    EXPECT_EQ(LuaTable(lua.DoString("return require('game.util')", "r2")[0]).Get<std::string>("name"), "game.util");
    EXPECT_EQ(calls, 1);  // package.loaded keeps it

    try {
        lua.DoString("require('game.missing')", "miss");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("no host module 'game.missing'"), std::string::npos) << e.message();
    }
    try {
        lua.DoString("require('game.bad')", "bad");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("error loading module 'game.bad'"), std::string::npos) << e.message();
    }
    try {
        lua.DoString("require('game.throw')", "throw");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("disk on fire"), std::string::npos) << e.message();
    }

    EXPECT_TRUE(lua.RemoveSearcher(id));
    EXPECT_FALSE(lua.RemoveSearcher(id));
    int before = calls;
    EXPECT_THROW(lua.DoString("require('game.other')", "gone"), LuaError);
    EXPECT_EQ(calls, before);
    // The standard searchers are intact.
    EXPECT_EQ(lua.DoString("return #package.searchers", "n")[0].Type(), LUA_TNUMBER);
    EXPECT_EQ(LuaTable(lua.Globals().Get<LuaRef>("package")).Get<LuaTable>("searchers").Length(), 4);
}

TEST(LuaState, BinaryChunksAreRefusedUnlessAllowed) {
    LuaState lua;
    auto dumped = lua.DoString("return string.dump(function() return 42 end)", "dump");
    std::string bytes;
    {
        dumped[0].Push(lua.L());
        bytes = Get<std::string>(lua.L(), -1);
        lua_pop(lua.L(), 1);
    }
    EXPECT_THROW(lua.DoString(bytes, "bin"), LuaError);
    lua.SetAllowBinaryChunks(true);
    auto r = lua.DoString(bytes, "bin");
    ASSERT_EQ(r.size(), 1u);
}

TEST(LuaState, TableTypedAccessLengthAndIteration) {
    LuaState lua;
    LuaTable t = lua.NewTable();
    t.Set(1, "a");
    t.Set(2, "b");
    t.Set("flag", true);
    t.Set("big", std::numeric_limits<int64_t>::max());
    t.Set("pi", 3.25);
    EXPECT_EQ(t.Length(), 2);
    EXPECT_EQ(t.Get<std::string>(2), "b");
    EXPECT_TRUE(t.Get<bool>("flag"));
    EXPECT_EQ(t.Get<int64_t>("big"), std::numeric_limits<int64_t>::max());
    EXPECT_DOUBLE_EQ(t.Get<double>("pi"), 3.25);
    EXPECT_EQ(t.Get<int>("absent"), 0);
    EXPECT_EQ(t.Get<std::optional<int>>("absent"), std::nullopt);
    EXPECT_THROW(t.Get<int>("flag"), LuaError);    // a boolean is no integer
    EXPECT_THROW(t.Get<int32_t>("big"), LuaError);  // out of range for 32 bits
    int n = 0;
    t.ForEach([&](lua_State*) {
        ++n;
        return true;
    });
    EXPECT_EQ(n, 5);
    LuaTable small = lua.NewTable();
    small.Set("a", 1);
    small.Set("b", 2);
    auto entries = small.Entries<std::string, int>();
    std::sort(entries.begin(), entries.end());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (std::pair<std::string, int>("b", 2)));
    EXPECT_THROW((t.Entries<std::string, int>()), LuaError);  // values of several types
    EXPECT_EQ(lua_gettop(lua.L()), 0);
    // Get honours __index functions, RawGet does not; an erroring metamethod becomes LuaError.
    lua.DoString("mt = { __index = function(t, k) if k == 'bad' then error('no bad') end return k .. '!' end }",
                 "mt");
    t.SetMetatable(lua.Globals().Get<LuaTable>("mt"));
    EXPECT_EQ(t.Get<std::string>("hey"), "hey!");
    EXPECT_EQ(t.RawGet<std::optional<std::string>>("hey"), std::nullopt);
    EXPECT_THROW(t.Get<std::string>("bad"), LuaError);
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

TEST(LuaState, CallsWithTypedArgumentsAndResultsKeep64BitIntegersExact) {
    LuaState lua;
    lua.DoString("function f(a, b, s) return a + 1, b, s .. '?', a // 2 end", "f");
    auto f = lua.Globals().Get<LuaFunction>("f");
    const int64_t big = 9007199254740993;  // not representable as a double
    auto [a, b, s, h] = f.Call<int64_t, bool, std::string, int64_t>(big, true, std::string("x"));
    EXPECT_EQ(a, big + 1);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "x?");
    EXPECT_EQ(h, big / 2);
    EXPECT_EQ(f.Call<int64_t>(std::numeric_limits<int64_t>::min(), false, "y"),
              std::numeric_limits<int64_t>::min() + 1);
    // Missing results convert from nil.
    lua.DoString("function none() end", "none");
    EXPECT_EQ(lua.Globals().Get<LuaFunction>("none").Call<std::optional<int>>(), std::nullopt);
    EXPECT_THROW(lua.Globals().Get<LuaFunction>("none").Call<int64_t>(), LuaError);
}

TEST(LuaState, DroppedReferencesAreReleasedByTheTick) {
    LuaState lua;
    lua_State* L = lua.L();
    auto registrySize = [&] {
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        int64_t n = 0;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_istable(L, -1)) ++n;  // freed slots stay as integers in Lua's free list
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return n;
    };
    lua.Tick();
    int64_t before = registrySize();
    {
        std::vector<LuaTable> held;
        for (int i = 0; i < 10; ++i) held.push_back(lua.NewTable());
        LuaTable copy = held[0];  // copies share one reference
        EXPECT_EQ(held[0].UseCount(), 2);
    }
    EXPECT_EQ(lua.PendingReleases(), 10u);
    EXPECT_EQ(lua.Tick(), 10u);
    EXPECT_EQ(lua.PendingReleases(), 0u);
    EXPECT_EQ(registrySize(), before);
}

TEST(LuaState, CallbacksBecomeInertWhenTheStateIsDisposed) {
    LuaFunction callback;
    LuaTable table;
    {
        LuaState lua;
        lua.DoString("count = 0 function cb() count = count + 1 end", "cb");
        callback = lua.Globals().Get<LuaFunction>("cb");
        table = lua.Globals();
        EXPECT_TRUE(callback.Invoke());
        EXPECT_EQ(table.Get<int>("count"), 1);
        lua.Dispose();
        EXPECT_TRUE(lua.IsDisposed());
        EXPECT_FALSE(callback.IsValid());
        EXPECT_TRUE(callback.IsInert());
        EXPECT_FALSE(callback.Invoke());
        EXPECT_THROW(callback.Call<>(), LuaError);
    }
    EXPECT_FALSE(callback.Invoke());
    EXPECT_EQ(table.Get<int>("count"), 0);
    table.Set("x", 1);  // no effect, no crash
    EXPECT_EQ(table.Length(), 0);
    callback.Reset();
    table.Reset();
}

TEST(LuaState, DisposeDuringACallTakesEffectWhenTheCallReturns) {
    auto lua = std::make_unique<LuaState>();
    LuaState* raw = lua.get();
    Registry::Global();  // nothing registered needed
    lua->Globals().Set("x", 1);
    // A host function that disposes the state while Lua is running it.
    lua_pushlightuserdata(raw->L(), raw);
    lua_pushcclosure(
        raw->L(),
        [](lua_State* L) -> int {
            static_cast<LuaState*>(lua_touserdata(L, lua_upvalueindex(1)))->Dispose();
            return 0;
        },
        1);
    lua_setglobal(raw->L(), "dispose");
    auto f = lua->LoadString("dispose() x = 2 return x", "d");
    EXPECT_EQ(f.Call<int>(), 2);  // the chunk finished on a state that was kept open
    EXPECT_TRUE(lua->IsDisposed());
    EXPECT_FALSE(f.Invoke());
}

TEST(LuaState, TracebackTextOfTheCurrentState) {
    LuaState lua;
    EXPECT_NE(lua.Traceback().find("stack traceback:"), std::string::npos);
    lua.Dispose();
    EXPECT_EQ(lua.Traceback(), "");
}

TEST(LuaState, LeakCheckCountsTablesThatKeepGrowing) {
    LuaState lua;
    lua.DoString("leaky = {} steady = {1, 2, 3} shrinking = {1, 2, 3}", "leak");
    LeakData data = lua.StartLeakCheck();
    EXPECT_EQ(data.PotentialLeakCount(), 0);
    for (int step = 0; step < 2; ++step) {
        lua.DoString("leaky[#leaky + 1] = {} shrinking[#shrinking] = nil", "grow");
        lua.UpdateLeakCheck(data);
    }
    EXPECT_EQ(data.PotentialLeakCount(), 1);
    std::string report = lua.LeakReport(data, 10);
    EXPECT_NE(report.find("_G.leaky size 0 -> 2"), std::string::npos) << report;
    EXPECT_EQ(report.find("steady"), std::string::npos);
}

}  // namespace
