// Shared set-up of the patch tests: a temporary package ("stream/src") and persistent folder
// ("persistent/src"), a fresh player and process state (the patch system's reset and everything
// below, on entry and on exit), empty preferences, and list builders. Main thread only.
// Does not serve anything or start the facade (PatchFlowTestSupport.h does).
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Player.h"
#include "engine/core/PlayerPrefs.h"
#include "patch/DovAsset.h"
#include "patch/PatchReset.h"
#include "patch/PatchVersionInfo.h"
#include "shell/LauncherServices.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/ResourceLoadType.h"
#include "testing/Files.h"
#include "testing/ResetScope.h"
#include "testing/TempDir.h"

namespace angler::test {

inline BundleInfoPtr MakeEntry(const std::string& name, int32_t loadType, int32_t packByApp = 0,
                               const std::string& md5 = "m") {
    auto b = std::make_shared<BundleInfo>();
    b->ResourceName = name;
    b->Md5 = md5;
    b->Hash = "h-" + name;
    b->IntMd5 = StringHash(md5);
    b->IntHash = StringHash(b->Hash);
    b->LoadType = loadType;
    b->PackByApp = packByApp;
    b->SizeBytes = 3;
    return b;
}

class PatchFolders {
public:
    PatchFolders() : dir_("angler-patch") {
        reset_.emplace(&ResetPatchForTests);
        engine::Application::SetPersistentDataPath(dir_.Join("persistent"));
        engine::Application::SetStreamingAssetsPath(dir_.Join("stream"));
        engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
        engine::Application::SetVersionCode(120);
        ResourceLoaderConfig::SetLocalSrcPath(dir_.Join("persistent/src"));
        std::filesystem::create_directories(dir_.Join("stream/src"));
        std::filesystem::create_directories(dir_.Join("persistent/src"));
        engine::PlayerPrefs::Reload();
        engine::PlayerPrefs::DeleteAll();
    }
    ~PatchFolders() {
        reset_.reset();  // the objects go while the platform is still the one they ran on
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    }
    std::string Stream(const std::string& rel) const { return dir_.Join("stream/src/" + rel); }
    std::string Local(const std::string& rel) const { return dir_.Join("persistent/src/" + rel); }
    std::string Root(const std::string& rel) const { return dir_.Join(rel); }

    static void Write(const std::string& path, const std::vector<uint8_t>& bytes) { WriteFile(path, bytes); }
    static void Write(const std::string& path, const std::string& text) { WriteFile(path, text); }
    // Writes the list in the given form (0, 1, 2) at path.
    static void WriteList(PatchVersionInfo& list, const std::string& path, int form) {
        Write(path, form == 2 ? list.ToBytes_V2() : form == 1 ? list.ToBytes_V1() : list.ToBytes_V0());
    }
    static std::shared_ptr<PatchVersionInfo> ReadList(const std::string& path, int form) {
        if (!std::filesystem::is_regular_file(path)) return nullptr;
        const std::vector<uint8_t> bytes = ReadBytes(path);
        auto list = std::make_shared<PatchVersionInfo>();
        return list->ParseBytes(bytes, form) ? list : nullptr;
    }

private:
    TempDir dir_;
    std::optional<ResetScope> reset_;
};

// Steps frames until the task completes (bounded).
inline bool StepUntilDone(const engine::Task<void>& task, int maxFrames = 200) {
    return engine::Player::Current().StepUntil([&] { return task.IsCompleted(); }, maxFrames, 0.02);
}

}  // namespace angler::test
