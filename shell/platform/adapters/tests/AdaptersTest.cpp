// Tests of the gallery adapter (the screenshot's PNG decoded back), the test-case runner's steps and
// its guarded fetch, and the iOS host surface's fixed answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/gallery/Gallery.h"
#include "engine/net/WebRequest.h"
#include "foundation/log/Log.h"
#include "foundation/util/WholeFile.h"
#include "shell/ShellReset.h"
#include "shell/config/ConfigLua.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/platform/adapters/AdaptersLua.h"
#include "shell/platform/adapters/GalleryWrapper.h"
#include "shell/platform/adapters/MediaHandler.h"
#include "shell/platform/adapters/TestcaseRuntime.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class GalleryWrapperTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(GalleryWrapperTest, TheScreenshotIsSavedAsAPngThatDecodesToTheScreen) {
    engine::ScreenCapture::SetSource([] {
        auto t = engine::Object::Create<engine::Texture2D>(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) t->SetPixel(x, y, engine::Color(x / 3.0f, y / 2.0f, 0.5f, 1));
        return t;
    });
    bool done = false, ok = false;
    std::string text;
    GalleryWrapper::SaveScreenshotToGallery("Angler", "shot.png", [&](bool s, const std::string& t) {
        done = true;
        ok = s;
        text = t;
    });
    ASSERT_TRUE(sp.StepUntil([&] { return done; }, 100000));
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(text, engine::GallerySaver::Folder() + "/Angler/shot.png");
    auto file = WholeFile::Read(text, uint64_t{1} << 20);
    ASSERT_TRUE(file) << file.error;
    engine::Texture2D back(1, 1);
    std::string why;
    ASSERT_TRUE(back.LoadImage(*file.bytes, &why)) << why;
    ASSERT_EQ(back.width(), 4);
    ASSERT_EQ(back.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const engine::Color c = back.GetPixel(x, y);
            EXPECT_NEAR(c.r, x / 3.0f, 0.003f);
            EXPECT_NEAR(c.g, y / 2.0f, 0.003f);
        }
}

TEST_F(GalleryWrapperTest, NoCaptureAnswersFalseWithTheFileNameAndBadNamesAreRefused) {
    engine::ScreenCapture::SetSource([] { return engine::Ref<engine::Texture2D>{}; });
    std::vector<std::pair<bool, std::string>> answers;
    auto cb = [&](bool s, const std::string& t) { answers.emplace_back(s, t); };
    GalleryWrapper::SaveScreenshotToGallery("Angler", "none.png", cb);
    GalleryWrapper::SaveImageToGallery({1, 2, 3}, "../up", "x.png", cb);
    GalleryWrapper::SaveImageToGallery({1, 2, 3}, "Album", "raw.bin", cb);
    ASSERT_TRUE(sp.StepUntil([&] { return answers.size() == 3; }, 100000));
    // The three end in whatever order their work finishes.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers[0], std::make_pair(false, std::string("album and file name must be plain names")));
    EXPECT_EQ(answers[1], std::make_pair(false, std::string("none.png")));
    EXPECT_EQ(answers[2], std::make_pair(true, engine::GallerySaver::Folder() + "/Album/raw.bin"));
}

class TestcaseRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Init();
        engine::Application::SetPlaying(true);
        engine::lua::Registry::Global().Add(&RegisterConfigLua);
        LuaEnvUtil::Reset("", nullptr);
    }
    void TearDown() override { engine::WebRequest::SetDefaultCertificateAuthorityFile(""); }
    test::SteppedPlayer sp{0.05};
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(TestcaseRuntimeTest, TheStepsWaitForTheScriptsThenSetTheBareView) {
    test::LogCapture log;
    auto runtime = engine::GameObject::Create("testcase")->AddComponent<TestcaseRuntime>();
    sp.Step(3);
    EXPECT_EQ(runtime->_currentStep, TestCaseStep::CheckVmxLoaded);  // no framework yet
    LuaEnvUtil::DoString("framework = {}", "test");
    sp.Step();
    EXPECT_EQ(runtime->_currentStep, TestCaseStep::VmxLoadedWait);
    sp.Step(2);  // 0.1 s
    EXPECT_EQ(runtime->_currentStep, TestCaseStep::AutoLogin);
    sp.Step();
    EXPECT_EQ(runtime->_currentStep, TestCaseStep::LoginWait);
    EXPECT_EQ(log.CountStartingWith("[Testcase] TestcaseAutoLogin not run: not a development build"), 1u);
    sp.Step(20);
    EXPECT_EQ(runtime->_currentStep, TestCaseStep::CheckSyncGame);
    LuaEnvUtil::DoString("gamespace = { gameController = { hasSync = true, fishController = 1 } }", "test");
    sp.Step(2);
    EXPECT_EQ(runtime->_currentStep, TestCaseStep::StageOk);
    EXPECT_FALSE(LuaEnvUtil::Global().Get<engine::lua::LuaTable>("gamespace")
                     .Get<engine::lua::LuaTable>("gameController")
                     .Get<std::optional<int>>("fishController"));
    engine::Input::SetKey(engine::KeyCode::Tab, true);
    sp.Step();
    EXPECT_EQ(log.CountStartingWith("[Testcase] TestcaseMain not run:"), 1u);
}

TEST_F(TestcaseRuntimeTest, FetchedScriptsRunOnlyInADevelopmentBuildWithOptInOverHttps) {
    test::TempDir certFolder("angler-tc-certs");
    auto certs = test::MakeTestCertificates(certFolder);
    sp.folder().WriteFile("www/cases/TestcaseMain.lua.txt", "ranCase = (ranCase or 0) + 1");
    test::Resserve server(sp.folder().Join("www"), certs.certFile, certs.keyFile);
    engine::WebRequest::SetDefaultCertificateAuthorityFile(certs.caFile);
    struct Case {
        bool dev, optIn;
        std::string folder;
        std::string refusal;
    };
    const std::string https = server.Url("/cases/");
    std::string http = https;
    http.replace(0, 5, "http");
    const Case cases[] = {
        {false, true, https, "not a development build"},
        {true, false, https, "the test-case runner is not switched on"},
        {true, true, "", "no test-script folder is configured"},
        {true, true, http, "the test-script folder is not an https address"},
        {true, true, https, ""},
    };
    for (const auto& c : cases) {
        ResourceLoaderConfig::SetEnabledDevelopment(c.dev);
        TestcaseRuntime::SetOptIn(c.optIn);
        TestcaseRuntime::SetTestScriptFolder(c.folder);
        EXPECT_EQ(TestcaseRuntime::RunRefusal(), c.refusal);
    }
    TestcaseRuntime::RunLua("TestcaseMain");
    ASSERT_TRUE(sp.StepUntil([] { return LuaEnvUtil::Get<int>("ranCase") == 1; }, 100000));
    EXPECT_EQ(server.server().RequestCount("/cases/TestcaseMain.lua.txt"), 1u);
    test::LogCapture log;
    TestcaseRuntime::RunLua("Missing");
    ASSERT_TRUE(sp.StepUntil([&] { return log.CountStartingWith("[错误消息]--->") == 1; }, 100000));
}

class SDKNativeAPITest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::lua::Registry::Global().Add(&RegisterPlatformAdaptersLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override { lua_.reset(); }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(SDKNativeAPITest, MembersAnswerTheirFixedValues) {
    ExpectEach({
        {"return CS.SDKNativeAPI.isNotificationEnabled()", "false"},
        {"return type(CS.SDKNativeAPI.isNotificationEnabled())", "string"},
        {"return CS.SDKNativeAPI.checkATAuthSIM()", "true"},
        {"return CS.SDKNativeAPI.isInstalledWeChat()", "false"},
        {"return CS.SDKNativeAPI.getVersionCode()", "0"},
        {"return '[' .. CS.SDKNativeAPI.getIDFA() .. ']'", "[]"},
        {"return select('#', CS.SDKNativeAPI.initWeChatSDK('a', 'b', 'c', 'd', 'e'))", "0"},
        {"return CS.WXUtility.UrlEncode('a b+')", "a%20b%2B"},
    });
}

}  // namespace
}  // namespace angler

namespace angler {
namespace {

class MediaHandlerTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(MediaHandlerTest, EventCodesSelectTheCallbacksUntilReleased) {
    auto go = engine::GameObject::Create("video");
    auto player = go->AddComponent<engine::EventVideoPlayer>();
    auto handler = go->AddComponent<MediaHandler>();
    std::string seen;
    handler->OnReadyToPlay([&] { seen += "ready,"; });
    handler->OnStarted([&] { seen += "started,"; });
    handler->OnFirstFrameReady([&] { seen += "first,"; });
    handler->OnFinished([&] { seen += "finished,"; });
    handler->OnClosing([&] { seen += "closing,"; });
    handler->OnError([&] { seen += "error,"; });
    for (int code : {1, 2, 3, 4, 5, 6, 0, 7, -1}) player->Raise(code, 99);
    EXPECT_EQ(seen, "ready,started,first,finished,closing,error,");
    handler->ReleaseHandler();
    EXPECT_EQ(player->events().Count(), 0);
    player->Raise(1);
    EXPECT_EQ(seen, "ready,started,first,finished,closing,error,");

    // No player on the object: the setters keep nothing.
    auto bare = engine::GameObject::Create("bare")->AddComponent<MediaHandler>();
    bare->OnStarted([&] { seen += "x"; });
    EXPECT_FALSE(bare->_OnStarted);
    // Destroying the handler stops its listening.
    auto other = go->AddComponent<MediaHandler>();
    EXPECT_EQ(player->events().Count(), 1);
    engine::Object::DestroyImmediate(other.As<engine::Object>());
    EXPECT_EQ(player->events().Count(), 0);
}

}  // namespace
}  // namespace angler
