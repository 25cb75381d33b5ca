// FishPathBundle: the path bundle "<game>/res/fish_curve.bundle" in our bundle format. Pack makes it
// from a folder of path files (what `respack fishpaths` writes); FishPathFileSource reads it
// straight from a resource root for FishingRuntime::Warmup (8 leading bytes, then the bundle), for
// hosts that have no resource loader wired in yet. Each path is one text asset named after its file
// without the extension, so Warmup caches it under that name plus ".bytes".
// Does not take part in the bundle loader's reference counts, pack files or download checks.
#pragma once

#include <optional>
#include <string>

#include "engine/asset/AssetBundle.h"
#include "engine/asset/AssetBundleFormat.h"
#include "presentation/fishing/FishingRuntime.h"

namespace angler {

class FishPathBundle {
public:
    static constexpr const char* kDefaultGame = "wlt";

    // "<game or wlt>/res/fish_curve.bundle".
    static std::string BundleName(const std::string& gameName);
    // Every "*.json", "*.bytes" or "*.txt" file directly in `folder`, in file-name order, each read
    // under the configuration cap (WholeFile). Each text must parse as a path; a text that does not, two files with one name, an unreadable or empty
    // folder give no bundle and `error` names the cause.
    static std::optional<engine::BundleData> Pack(const std::string& folder, const std::string& gameName,
                                                  std::string* error);
};

// Reads "<root>/<bundle name>" through engine::AssetBundle. Outside bundle mode it answers no list;
// a missing or damaged file gives the loader's warning and an empty list.
class FishPathFileSource final : public FishPathSource {
public:
    explicit FishPathFileSource(std::string root) : root_(std::move(root)) {}
    std::optional<std::vector<FishPathAsset>> LoadAllAssets(const std::string& bundleName) override;
    void UnloadAssets(const std::string& bundleName) override;
    void UnloadBundle(const std::string& bundleName) override;

private:
    std::string root_;
    engine::Ref<engine::AssetBundle> bundle_;
    std::vector<engine::Ref<engine::Object>> assets_;
};

}  // namespace angler
