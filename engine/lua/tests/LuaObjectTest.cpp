// Tests of engine objects in Lua through engine::Ref: live objects are userdata with the engine's
// classes, a destroyed object reads as nil and a call on a kept userdata raises a clear error.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/lua/Lua.h"

using namespace engine::lua;
using engine::GameObject;
using engine::Object;
using engine::Ref;

namespace {

std::string ErrorOf(LuaState& lua, const std::string& code) {
    try {
        lua.DoString(code, "obj");
    } catch (const LuaError& e) {
        return e.message();
    }
    return "(no error)";
}

TEST(LuaObject, LiveObjectsAreUserdataOfTheirClass) {
    LuaState lua;
    Ref<GameObject> go = GameObject::Create("lua_live");
    lua.Globals().Set("go", go);
    lua.DoString("go:SetActive(false) go.name = 'renamed' t = go.transform", "live");
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->name(), "renamed");
    EXPECT_EQ(lua.Globals().Get<Ref<engine::Transform>>("t"), go->transform());
    EXPECT_EQ(lua.Globals().Get<Ref<GameObject>>("go"), go);
    auto r = lua.DoString("return binding.typename(t), t.gameObject == go, rawequal(t.gameObject, go)", "cls");
    lua_State* L = lua.L();
    r[0].Push(L);
    EXPECT_STREQ(lua_tostring(L, -1), "Transform");
    lua_pop(L, 1);
    EXPECT_EQ(lua.DoString("return rawequal(t.gameObject, go)", "same")[0].Type(), LUA_TBOOLEAN);
    EXPECT_TRUE(LuaTable(lua.Globals()).Get<bool>("go") );
    Object::DestroyImmediate(go);
}

TEST(LuaObject, DestroyedObjectReadsAsNilAndMethodCallsRaise) {
    LuaState lua;
    Ref<GameObject> go = GameObject::Create("lua_doomed");
    lua.Globals().Set("go", go);
    lua.DoString("tr = go.transform", "keep");
    Object::DestroyImmediate(go);

    // Pushed again: nil.
    lua.Globals().Set("again", go);
    EXPECT_EQ(lua.Globals().Get<LuaRef>("again").Type(), LUA_TNIL);
    // The userdata kept from before: isnull, and a clear error on use.
    auto isnull = lua.DoString("return binding.isnull(go), binding.isnull(tr), tostring(go)", "null");
    lua_State* L = lua.L();
    isnull[0].Push(L);
    isnull[1].Push(L);
    isnull[2].Push(L);
    EXPECT_TRUE(lua_toboolean(L, -3));
    EXPECT_TRUE(lua_toboolean(L, -2));
    EXPECT_STREQ(lua_tostring(L, -1), "GameObject: null");
    lua_pop(L, 3);
    std::string e = ErrorOf(lua, "go:SetActive(true)");
    EXPECT_NE(e.find("bad self for 'GameObject:SetActive' (the GameObject is destroyed)"), std::string::npos) << e;
    e = ErrorOf(lua, "return go.name");
    EXPECT_NE(e.find("the GameObject is destroyed"), std::string::npos) << e;
    e = ErrorOf(lua, "return tr.childCount");
    EXPECT_NE(e.find("the Transform is destroyed"), std::string::npos) << e;
    // As an argument a destroyed object reads as nil.
    EXPECT_EQ(lua.Globals().Get<Ref<GameObject>>("go"), nullptr);
    EXPECT_EQ(ErrorOf(lua, "CS.Object.Destroy(go)"), "(no error)");
}

TEST(LuaObject, ComponentsByClass) {
    LuaState lua;
    Ref<GameObject> go = GameObject::Create("lua_components");
    lua.Globals().Set("go", go);
    auto r = lua.DoString("return go:GetComponent(CS.Transform) == go.transform, go:GetComponent('GameObject')", "c");
    lua_State* L = lua.L();
    r[0].Push(L);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(r[1].Type(), LUA_TNIL);  // not a component type: nothing found
    EXPECT_NE(ErrorOf(lua, "go:AddComponent(CS.Transform)").find("Transform is not a component type scripts can add"),
              std::string::npos);
    EXPECT_NE(ErrorOf(lua, "go:AddComponent('Nope')").find("no host class named Nope"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "go:AddComponent(42)").find("host class expected, got number"), std::string::npos);
    Object::DestroyImmediate(go);
}

TEST(LuaObject, VectorsTravelAsTables) {
    LuaState lua;
    Ref<GameObject> go = GameObject::Create("lua_vectors");
    lua.Globals().Set("go", go);
    lua.DoString("local t = go.transform t.localPosition = {x = 1, y = 2, z = 3} t:Translate({x = 0.5}) "
                 "p = t.localPosition s = t.localScale", "vec");
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().z, 3.0f);
    LuaTable p = lua.Globals().Get<LuaTable>("p");
    EXPECT_FLOAT_EQ(p.Get<float>("y"), 2.0f);
    EXPECT_FLOAT_EQ(lua.Globals().Get<LuaTable>("s").Get<float>("x"), 1.0f);
    EXPECT_EQ(lua.Globals().Get<engine::Vector3>("p").x, 1.5f);
    EXPECT_NE(ErrorOf(lua, "go.transform.localPosition = 5").find("Vector3 expected (a table), got number"),
              std::string::npos);
    EXPECT_NE(ErrorOf(lua, "go.transform.localPosition = {x = 'a'}").find("field 'x' is not a number"),
              std::string::npos);
    Object::DestroyImmediate(go);
}

}  // namespace
