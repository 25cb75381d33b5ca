// Shared helpers of the resource-loading tests: a fresh player and process state (the resource
// layer's reset and everything below) per test, a load-type provider the test controls, a capture
// of the logging facade's lines (as formatted text), and a resource tree written by the same
// writers respack uses. Main thread only.
// Does not boot the launcher or serve anything.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/asset/AssetBundle.h"
#include "foundation/log/ILogAppender.h"
#include "foundation/log/Log.h"
#include "foundation/util/CompositeFormat.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "resources/ResourceWriters.h"
#include "resources/ResourcesReset.h"
#include "shell/EnvHelper.h"
#include "shell/config/VersionFileFormat.h"
#include "shell/script/ResourceLoadType.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler::test {

class LineCapture final : public ILogAppender {
public:
    bool IsExclude() const override { return false; }
    void SetIsExclude(bool) override {}
    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override {
        std::lock_guard lock(mutex_);
        lines.emplace_back(level, args.empty() ? std::string(format) : CompositeFormat::Format(format, args));
    }
    LogMessageType Level() const override { return LogMessageType::MSG_DEBUG; }
    void SetLevel(LogMessageType) override {}

    size_t CountExact(const std::string& text) const {
        size_t n = 0;
        for (auto& [l, t] : lines) n += t == text;
        return n;
    }
    size_t CountContaining(const std::string& part, LogMessageType level) const {
        size_t n = 0;
        for (auto& [l, t] : lines) n += (l == level && t.find(part) != std::string::npos);
        return n;
    }
    bool Has(const std::string& part) const {
        for (auto& [l, t] : lines) {
            if (t.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::pair<LogMessageType, std::string>> lines;

private:
    std::mutex mutex_;
};

// The standard tree: A depends on B and C, B on D (two levels), plus the two kept bundles.
inline const char* kStandardRecipe = R"(
game wlt
bundle wlt/res/d.bundle
text d_txt d.txt
bundle wlt/res/b.bundle wlt/res/d.bundle
text b_txt b.txt
bundle wlt/res/c.bundle
text c_txt c.txt
bundle wlt/res/a.bundle wlt/res/b.bundle wlt/res/c.bundle
text a_txt a.txt wlt/res/ui/A.txt
prefab Panel Panel Panel/Title PATH=wlt/res/ui/panel.prefab
variants warm v1 v2 v3
bundle wlt/res/pipeline.bundle
text p_txt a.txt
bundle wlt/res/shaders.bundle
variants all s1 s2
bundle wlt/res/Caps.bundle
text caps a.txt wlt/res/caps.txt
bundle wlt/res/e.bundle wlt/res/d.bundle
text e_txt a.txt
bundle wlt/res/packed.bundle wlt/res/d.bundle
text packed_txt a.txt wlt/res/packed.txt
bundle wlt/res/packed2.bundle
text packed2_txt b.txt
pack pack_0.pak wlt/res/packed.bundle wlt/res/packed2.bundle
)";

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        capture = std::make_shared<LineCapture>();
        Log::AddAppender(capture);
        ResourceLoaderConfig::SetLocalSrcPath(player.persistentPath() + "/src");
        EnvHelper::SetGameName("wlt");
        auto provider = [this](std::string_view p) {
            std::string path(p);
            ++asked[path];
            if (throwOn.count(path)) throw std::runtime_error("load type failed for " + path);
            if (missing.count(path)) return -1;
            return persistent.count(path) ? 1 : 0;
        };
        ResourceLoadType::SetDovAssetProvider(provider);
        ResourceLoadType::SetBundleDownloadProvider(provider);
    }
    std::string StreamingSrc() const { return ResourceLoaderConfig::StreamingSrcPath(); }

    // Writes the recipe's tree into the package copy (streaming src) and returns the recipe.
    ResourceRecipe WriteTree(const std::string& recipeText = kStandardRecipe, const std::string& root = {}) {
        const std::string assets = player.persistentPath() + "/assets";
        std::filesystem::create_directories(assets);
        for (auto [n, t] : std::map<std::string, std::string>{{"a.txt", "alpha"}, {"b.txt", "beta"},
                                                              {"c.txt", "gamma"}, {"d.txt", "delta"}}) {
            ResourceWriters::WriteFileAtomic(assets + "/" + n, std::vector<uint8_t>(t.begin(), t.end()), nullptr);
        }
        std::string error;
        auto recipe = ResourceWriters::ParseRecipe(recipeText, assets, &error);
        EXPECT_TRUE(recipe) << error;
        EXPECT_TRUE(ResourceWriters::WriteTree(*recipe, root.empty() ? StreamingSrc() : root,
                                               ResourceWriters::kDefaultPackKey, &error))
            << error;
        depends = std::make_shared<AssetBundleDependence>(recipe->depends);
        return *recipe;
    }

    std::string Dump() const {
        std::string all;
        for (auto& [l, t] : capture->lines) all += t + "\n";
        return all;
    }
    AssetBundleLoader* Loader() { return AssetBundleLoader::Instance(); }
    int Count(const std::string& bundle) {
        auto* e = Loader()->GetAssetBundleLoader(bundle);
        return e ? e->ReferencedCount : -1000;
    }
    // Frames of the stepped clock pass much faster than a worker reads a file, so while background
    // opens are pending each frame also waits a little real time. Bounded either way.
    bool StepUntil(const std::function<bool()>& pred, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            if (engine::AssetBundle::OpeningCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine::Player::Current().Step(1.0 / 60.0);
        }
        return pred();
    }

    SteppedPlayer player;
    std::shared_ptr<LineCapture> capture;
    std::shared_ptr<AssetBundleDependence> depends;
    std::set<std::string> missing;
    std::set<std::string> persistent;
    std::set<std::string> throwOn;
    std::map<std::string, int> asked;
    // Last: resets before SetUp and after TearDown, while the provider's sets above still exist.
    ResetScope reset{&ResetResourcesForTests};
};

}  // namespace angler::test
