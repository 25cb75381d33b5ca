// AdaptersLua: the adapters' classes for scripts.
#include "shell/platform/adapters/AdaptersLua.h"

#include <memory>
#include <optional>

#include "foundation/timer/ScriptRoutine.h"
#include "shell/platform/adapters/GalleryWrapper.h"
#include "shell/platform/adapters/MediaHandler.h"
#include "shell/platform/adapters/TestcaseRuntime.h"
#include "shell/platform/ios/SDKNativeAPI.h"
#include "shell/platform/wechat/WXUtility.h"

namespace angler {

void RegisterPlatformAdaptersLua(engine::lua::Registry& r) {
    using engine::lua::LuaFunction;
    struct WxTag {};
    r.Class<WxTag>("WXUtility")
        .Variable("TokenUrl", &WXUtility::TokenUrl)
        .Variable("TicketUrl", &WXUtility::TicketUrl)
        .Variable("QrImgUrl", &WXUtility::QrImgUrl)
        .Function("UrlEncode", [](std::string_view t) { return WXUtility::UrlEncode(t); })
        .Function("GetTexture", [](std::string appId, std::string appSecret, LuaFunction success, LuaFunction error,
                                   std::optional<std::string> scene) {
            WXUtility::GetTexture(
                appId, appSecret, [success](const engine::Ref<engine::Texture2D>& t) { success.Invoke(t); },
                [error](const std::string& e) { error.Invoke(e); }, scene.value_or(""));
        });

    struct GalleryTag {};
    r.Class<GalleryTag>("GalleryWrapper")
        .Function("SaveScreenshotToGallery",
                  [](std::string album, std::string file, LuaFunction cb) {
                      GalleryWrapper::SaveScreenshotToGallery(
                          album, file, [cb](bool ok, const std::string& text) { cb.Invoke(ok, text); });
                  })
        .Function("SaveImageToGallery",
                  [](std::vector<uint8_t> bytes, std::string album, std::string file, LuaFunction cb) {
                      GalleryWrapper::SaveImageToGallery(std::move(bytes), album, file,
                                                         [cb](bool ok, const std::string& text) { cb.Invoke(ok, text); });
                  })
        .Function("ScreenShot", [](LuaFunction cb) {
            return std::make_shared<ScriptRoutine>(
                GalleryWrapper::ScreenShot([cb](const engine::Ref<engine::Texture2D>& t) { cb.Invoke(t); }));
        });

    r.Class<TestcaseRuntime>("TestcaseRuntime")
        .Base<engine::Component>()
        .ComponentType()
        .Function("RunLua", [](std::string name) { TestcaseRuntime::RunLua(name); })
        .Function("StartAutoLogin", [] { TestcaseRuntime::StartAutoLogin(); })
        .InstanceProperty("currentStep", [](const TestcaseRuntime& t) { return static_cast<int32_t>(t._currentStep); });

    r.Class<engine::EventVideoPlayer>("EventVideoPlayer")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Raise", [](engine::EventVideoPlayer& p, int32_t code, std::optional<int32_t> error) {
            p.Raise(code, error.value_or(0));
        });
    using M = MediaHandler;
    auto action = [](const LuaFunction& f) { return f.IsValid() ? M::Action([f] { f.Invoke(); }) : M::Action(); };
    r.Class<M>("MediaHandler")
        .Base<engine::Component>()
        .ComponentType()
        .Method("OnReadyToPlay", [action](M& m, LuaFunction f) { m.OnReadyToPlay(action(f)); })
        .Method("OnFirstFrameReady", [action](M& m, LuaFunction f) { m.OnFirstFrameReady(action(f)); })
        .Method("OnStarted", [action](M& m, LuaFunction f) { m.OnStarted(action(f)); })
        .Method("OnClosing", [action](M& m, LuaFunction f) { m.OnClosing(action(f)); })
        .Method("OnError", [action](M& m, LuaFunction f) { m.OnError(action(f)); })
        .Method("OnFinished", [action](M& m, LuaFunction f) { m.OnFinished(action(f)); })
        .Method("ReleaseHandler", [](M& m) { m.ReleaseHandler(); });

    RegisterSDKNativeAPILua(r);
}

}  // namespace angler
