// LuaTestSupport: the base fixture of the tests that drive script bindings through a real Lua
// state: the state itself (lua_), the two ways those tests run script, Exec and Eval (EvalLua for
// fixtures with another base), and ExpectEach for a table of {chunk, expected} rows. A fixture adds
// its bindings to the global registry, then makes the state; it drops the state first in TearDown,
// before resetting what the bindings touched.
// Header-only; does not register anything.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/lua/Lua.h"

namespace angler::test {

// Runs a chunk that returns one value and gives it as text (tostring in Lua).
inline std::string EvalLua(engine::lua::LuaState& lua, const std::string& chunk) {
    auto results = lua.DoString("return tostring((function() " + chunk + " end)())", "test");
    if (results.empty()) return "<none>";
    results[0].Push(lua.L());
    std::string out = lua_tostring(lua.L(), -1);
    lua_pop(lua.L(), 1);
    return out;
}

// One row of a table-driven binding test: a chunk (a function body that returns its answer) and
// the answer as text (tostring in Lua).
struct LuaCase {
    std::string chunk;
    std::string expected;
};

class LuaTest : public ::testing::Test {
protected:
    std::string Eval(const std::string& chunk) { return EvalLua(*lua_, chunk); }
    void Exec(const std::string& chunk) { lua_->DoString(chunk, "test"); }
    // Runs the rows in order (a row may build on what the earlier ones left); a script error fails
    // its row with the error and the table goes on.
    void ExpectEach(std::initializer_list<LuaCase> cases) {
        for (const auto& c : cases) {
            try {
                EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.chunk << "\n  raised: " << e.what();
            }
        }
    }

    std::unique_ptr<engine::lua::LuaState> lua_;
};

}  // namespace angler::test
