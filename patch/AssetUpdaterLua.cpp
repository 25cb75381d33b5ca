// Script face of the on-demand downloads: CS.AssetUpdater.CheckUpdateByAssetName(s) with Lua
// callbacks (progress, finish, error, show-info; each may be nil), GetUpdateList (the entries' names
// and sizes as a list of {name=, size=} tables, or nil) and CancelAll. Callbacks of a disposed Lua
// state are inert.
#include "engine/lua/Lua.h"
#include "patch/AssetUpdater.h"

namespace angler {
namespace {

struct AssetUpdaterTag {};
using engine::lua::LuaFunction;

struct LuaCallbacks {
    AssetUpdater::ProgressAction progress;
    AssetUpdater::FinishAction finish;
    AssetUpdater::ErrorAction error;
    AssetUpdater::ShowInfoAction show;
};

LuaCallbacks Wrap(LuaFunction onProgress, LuaFunction onFinish, LuaFunction onError, LuaFunction onShow) {
    LuaCallbacks c;
    if (onProgress)
        c.progress = [f = std::move(onProgress)](int32_t total, int32_t current, int64_t totalBytes,
                                                 int64_t currentBytes, int64_t speed) {
            f.Invoke(total, current, totalBytes, currentBytes, speed);
        };
    if (onFinish) c.finish = [f = std::move(onFinish)] { f.Invoke(); };
    if (onError) c.error = [f = std::move(onError)](const std::string& e) { f.Invoke(e); };
    if (onShow) c.show = [f = std::move(onShow)](int32_t n, int64_t bytes) { f.Invoke(n, bytes); };
    return c;
}

}  // namespace

void RegisterAssetUpdaterLua(engine::lua::Registry& r) {
    r.Class<AssetUpdaterTag>("AssetUpdater")
        .Function("CheckUpdateByAssetName",
                  [](std::string name, LuaFunction p, LuaFunction f, LuaFunction e, LuaFunction s) {
                      auto c = Wrap(std::move(p), std::move(f), std::move(e), std::move(s));
                      AssetUpdater::CheckUpdateByAssetName(name, c.progress, c.finish, c.error, c.show);
                  })
        .Function(
            "CheckUpdateByAssetNames",
            [](std::vector<std::string> names, LuaFunction p, LuaFunction f, LuaFunction e, LuaFunction s) {
                auto c = Wrap(std::move(p), std::move(f), std::move(e), std::move(s));
                AssetUpdater::CheckUpdateByAssetNames(names, c.progress, c.finish, c.error, c.show);
            })
        .Function(
            "GetUpdateList",
            [](std::vector<std::string> paths)
                -> std::optional<std::vector<std::map<std::string, std::string>>> {
                auto list = AssetUpdater::GetUpdateList(paths);
                if (!list) return std::nullopt;
                std::vector<std::map<std::string, std::string>> out;
                for (const auto& e : *list)
                    if (e) out.push_back({{"name", e->ResourceName}, {"size", std::to_string(e->SizeBytes)}});
                return out;
            })
        .Function("CancelAll", [] { AssetUpdater::CancelAll(); });
}

}  // namespace angler
