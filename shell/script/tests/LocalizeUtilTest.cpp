// Tests of the simplified/traditional conversion: the pair table both ways with unknown
// characters, first and last pair wins, the language region and the start failures.
#include <gtest/gtest.h>

#include "engine/core/TextAsset.h"
#include "shell/ApplicationHelper.h"
#include "shell/ShellReset.h"
#include "shell/script/LocalizeUtil.h"
#include "shell/script/ScriptHelpersLua.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// Traditional then simplified: 國国 說说 發发 髮发 (发 twice: the first pair wins) 體体.
const std::string kPairs = "國国說说發发髮发體体";

class LocalizeUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizeUtil::ResetStatics();
        engine::BuiltinAssets::Register("language", kPairs);
    }
    void TearDown() override { LocalizeUtil::ResetStatics(); }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(LocalizeUtilTest, TheTableConvertsBothWaysAndLeavesUnknownCharactersAlone) {
    const std::pair<std::string, std::string> toTraditional[] = {
        {"国说发体", "國說發體"},
        {"a国 b!好", "a國 b!好"},   // 好 is not in the table
        {"", ""},
        {"😀国", "😀國"},             // a surrogate pair passes unchanged
    };
    for (const auto& [in, out] : toTraditional) EXPECT_EQ(LocalizeUtil::ToTraditionalChinese(in), out) << in;
    const std::pair<std::string, std::string> toSimplified[] = {
        {"國說發髮體", "国说发发体"},
        {"x國y", "x国y"},
        {"国", "国"},  // already simplified
    };
    for (const auto& [in, out] : toSimplified) EXPECT_EQ(LocalizeUtil::ToSimpifiedChinese(in), out) << in;
    // A new pair for 发 wins from now on; the other mappings stay.
    LocalizeUtil::SetToLauguage("髮发");
    EXPECT_EQ(LocalizeUtil::ToTraditionalChinese("发国"), "髮國");
    // An odd text applies its whole pairs, then fails.
    EXPECT_THROW(LocalizeUtil::SetToLauguage("發发体"), std::out_of_range);
    EXPECT_EQ(LocalizeUtil::ToTraditionalChinese("发"), "發");
}

TEST_F(LocalizeUtilTest, TheLanguageFollowsTheChannelUnlessManuallyControlled) {
    ApplicationHelper::GetChannelConfig()->languageId = 2;
    EXPECT_EQ(LocalizeUtil::ToLanguageString("国"), "國");
    LocalizeUtil::SetLanguage(LanguageType::ChineseSimplified);  // ignored while automatic
    EXPECT_EQ(LocalizeUtil::language(), LanguageType::ChineseTraditional);
    ApplicationHelper::GetChannelConfig()->languageId = 1;
    EXPECT_EQ(LocalizeUtil::ToLanguageString("國"), "国");
    LocalizeUtil::IsManualControl = true;
    LocalizeUtil::SetLanguage(LanguageType::ChineseTraditional);
    EXPECT_EQ(LocalizeUtil::ToLanguageString("国"), "國");
    LocalizeUtil::SetLanguage(static_cast<LanguageType>(7));
    EXPECT_EQ(LocalizeUtil::ToLanguageString("国國"), "国國");  // any other value: unchanged
}

TEST_F(LocalizeUtilTest, WithoutAUsableTableEveryUseFails) {
    engine::BuiltinAssets::Unregister("language");
    EXPECT_THROW(LocalizeUtil::ToTraditionalChinese("国"), std::runtime_error);
    engine::BuiltinAssets::Register("language", kPairs);
    EXPECT_THROW(LocalizeUtil::ToTraditionalChinese("国"), std::runtime_error);  // the start failed for good
    LocalizeUtil::ResetStatics();
    engine::BuiltinAssets::Register("language", "國国說");
    EXPECT_THROW(LocalizeUtil::language(), std::runtime_error);
}

class LocalizeUtilLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        LocalizeUtil::ResetStatics();
        engine::BuiltinAssets::Register("language", kPairs);
        engine::lua::Registry::Global().Add(&RegisterScriptHelpersLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override {
        lua_.reset();
        LocalizeUtil::ResetStatics();
    }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(LocalizeUtilLuaTest, ScriptsConvertAndSetTheLanguage) {
    ApplicationHelper::GetChannelConfig()->languageId = 1;
    ExpectEach({
        {"return CS.LocalizeUtil.ToTraditionalChinese('说国')", "說國"},
        {"return CS.LocalizeUtil.language", "1"},
        {"CS.LocalizeUtil.IsManualControl = true CS.LocalizeUtil.language = CS.LanguageType.ChineseTraditional "
         "return CS.LocalizeUtil.ToLanguageString('体')",
         "體"},
        {"local ok, e = pcall(CS.LocalizeUtil.SetToLauguage, '國') return ok", "false"},
    });
}

}  // namespace
}  // namespace angler
