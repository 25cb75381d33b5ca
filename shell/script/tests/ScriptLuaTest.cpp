// Tests of the script-facing classes of the Lua host: CS.LuaCache, CS.Injection,
// CS.LuaEnvBehaviour and CS.LuaEnvUtil's properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/Injection.h"
#include "shell/script/LuaCache.h"
#include "shell/script/LuaEnvBehaviour.h"
#include "shell/script/LuaEnvUtil.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/ResourceLoadType.h"

namespace fs = std::filesystem;
using namespace angler;

namespace {

class ScriptLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Player::Reset();
        engine::Application::SetPlaying(true);
        LuaEnvUtil::ResetForTests();
        LuaEnvUtil::Reset("", nullptr);
    }
    void TearDown() override { LuaEnvUtil::ResetForTests(); }
};

TEST_F(ScriptLuaTest, LuaCacheFromScripts) {
    fs::path root = fs::temp_directory_path() / ("angler_scriptlua_" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "src" / "pkg");
    auto file = PackedLuaFile::Pack({{"mod", {'r', 'e', 't', 'u', 'r', 'n', ' ', '7'}}});
    std::ofstream(root / "src" / "pkg" / "config.bytes", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    engine::Application::SetStreamingAssetsPath(root.string());
    ResourceLoaderConfig::Reset();
    ResourceLoadType::SetDovAssetProvider([](std::string_view) { return 0; });
    LuaCache::Clear();
    LuaEnvUtil::DoString(
        "before = CS.LuaCache.ContainsKey('pkg.mod') code = CS.LuaCache.Get('pkg.mod') "
        "value = load(code)() missing = CS.LuaCache.Get('pkg.none') CS.LuaCache.Clear() "
        "after = CS.LuaCache.ContainsKey('pkg.mod')",
        "cache");
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("before"));
    EXPECT_EQ(LuaEnvUtil::Get<int>("value"), 7);
    EXPECT_EQ(LuaEnvUtil::Get<engine::lua::LuaRef>("missing").Type(), LUA_TNIL);
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("after"));
    ResourceLoadType::Reset();
    ResourceLoaderConfig::Reset();
    fs::remove_all(root);
}

TEST_F(ScriptLuaTest, InjectionAndLuaEnvBehaviour) {
    auto go = engine::GameObject::Create("holder");
    LuaEnvUtil::Global().Set("holder", go);
    LuaEnvUtil::DoString(
        "inj = CS.Injection.New() inj.name = 'target' inj.value = holder "
        "comp = CS.LuaEnvBehaviour.AddTo(holder) owner = comp.gameObject.name "
        "second = holder:AddComponent(CS.LuaEnvBehaviour) kind = binding.typename(second) "
        "found = holder:GetComponent('LuaEnvBehaviour') == comp tr = holder:GetComponent(CS.Transform) == holder.transform",
        "inj");
    auto inj = LuaEnvUtil::Get<std::shared_ptr<Injection>>("inj");
    ASSERT_TRUE(inj);
    EXPECT_EQ(inj->name, "target");
    EXPECT_EQ(inj->value, go);
    EXPECT_TRUE(go->GetComponent<LuaEnvBehaviour>());
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("owner"), "holder");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("kind"), "LuaEnvBehaviour");
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("found"));
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("tr"));
    EXPECT_EQ(go->GetComponents<LuaEnvBehaviour>().size(), 2u);
    engine::Object::DestroyImmediate(go);
    LuaEnvUtil::DoString("gone = inj.value == nil", "gone");
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("gone"));  // a destroyed scene object reads as nil
}

TEST_F(ScriptLuaTest, LuaEnvUtilPropertiesFromScripts) {
    LuaEnvUtil::DoString("CS.LuaEnvUtil.GCInterval = 2 interval = CS.LuaEnvUtil.GCInterval "
                         "g = CS.LuaEnvUtil.Global hasG = g == _G "
                         "CS.LuaEnvUtil.InitMacro() editor = ENGINE_EDITOR",
                         "props");
    EXPECT_EQ(LuaEnvUtil::GCInterval(), 2.0f);
    EXPECT_EQ(LuaEnvUtil::Get<int>("interval"), 2);
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("hasG"));
    EXPECT_EQ(LuaEnvUtil::Get<engine::lua::LuaRef>("editor").Type(), LUA_TBOOLEAN);
}

}  // namespace
