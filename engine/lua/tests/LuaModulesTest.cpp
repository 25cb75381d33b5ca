// Tests of the runtime modules every state preloads: md5, rapidjson, socket.core and socket.
#include <gtest/gtest.h>

#include "engine/lua/Lua.h"

using namespace engine::lua;

namespace {

std::string Eval(LuaState& lua, const std::string& code) {
    auto r = lua.DoString(code, "mod");
    if (r.empty()) return {};
    lua_State* L = lua.L();
    r[0].Push(L);
    std::string s = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 2);
    return s;
}

TEST(LuaModules, Md5SumAndSumHexa) {
    LuaState lua;
    EXPECT_EQ(Eval(lua, "return require('md5').sumhexa('')"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Eval(lua, "return require('md5').sumhexa('The quick brown fox jumps over the lazy dog')"),
              "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Eval(lua, "local s = require('md5').sum('abc') return #s .. ':' .. string.format('%02x%02x', s:byte(1, 2))"),
              "16:9001");
    EXPECT_EQ(Eval(lua, "return require('md5').sumhexa('a\\0b')"), "70350f6027bce3713f6b76473084309b");
}

TEST(LuaModules, RapidJsonRoundTripsKeepIntegersExact) {
    LuaState lua;
    lua.DoString("json = require('rapidjson')", "json");
    EXPECT_EQ(Eval(lua, "return json.encode({1, 2, 3})"), "[1,2,3]");
    EXPECT_EQ(Eval(lua, "return json.encode({a = 9007199254740993})"), "{\"a\":9007199254740993}");
    EXPECT_EQ(Eval(lua, "return json.decode('{\"a\":9007199254740993}').a == 9007199254740993"), "true");
    EXPECT_EQ(Eval(lua, "return math.type(json.decode('[1.0, 2]')[1])"), "float");
    EXPECT_EQ(Eval(lua, "return json.encode({})"), "{}");
    EXPECT_EQ(Eval(lua, "return json.encode(json.array({}))"), "[]");
    EXPECT_EQ(Eval(lua, "return json.encode(json.decode('[]'))"), "[]");
    EXPECT_EQ(Eval(lua, "return json.decode('null') == json.null"), "true");
    EXPECT_EQ(Eval(lua, "return json.encode({x = json.null, s = 'q\"'})"), "{\"s\":\"q\\\"\",\"x\":null}");
    EXPECT_EQ(Eval(lua, "local v, err = json.decode('{bad') return tostring(v) .. ' ' .. tostring(err ~= nil)"),
              "nil true");
    EXPECT_EQ(Eval(lua, "local t = {} t.t = t return select(2, pcall(json.encode, t)):find('too deep') ~= nil"),
              "true");
    EXPECT_EQ(Eval(lua, "return (select(2, pcall(json.encode, {f = print}))):find('cannot encode a function') ~= nil"),
              "true");
    EXPECT_EQ(Eval(lua, "return json.encode({a = {b = {true, false}}}, {pretty = true}):find('\\n') ~= nil"), "true");
    EXPECT_EQ(Eval(lua, "return pcall(json.decode, string.rep('[', 100000))"), "true");  // nil + message, no crash
    EXPECT_EQ(Eval(lua, "local v, e = json.decode(string.rep('[', 100000) .. string.rep(']', 100000)) "
                        "return tostring(v) .. ' ' .. tostring(e):sub(1, 17)"),
              "nil nesting too deep");
}

TEST(LuaModules, SocketModulesLoad) {
    LuaState lua;
    EXPECT_EQ(Eval(lua, "return type(require('socket.core').gettime())"), "number");
    EXPECT_EQ(Eval(lua, "return type(require('socket').tcp)"), "function");
    EXPECT_EQ(Eval(lua, "return require('socket')._VERSION:match('^LuaSocket') ~= nil"), "true");
}

}  // namespace
