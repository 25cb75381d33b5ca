// ResourceLoadType: the load-type question ("where does this resource file lie?") for the layers
// below the two update paths. The asset patch system (patch/) and the bundle version manager
// (version/) each fill their slot when they start; until then a slot answers -1 (not listed).
//   Get(path): the patch system's answer while LauncherState::EnableDovAsset() is set, else the
//   bundle version manager's. 0: the in-package copy; any other value: the persistent copy; -1: the
//   file is not listed.
// Paths are relative to the resource root ("vmx/config.bytes"). Main thread only.
#pragma once

#include <functional>
#include <string_view>

namespace angler {

class ResourceLoadType {
public:
    using Provider = std::function<int(std::string_view resourcePath)>;

    // DovAsset::GetLoadType.
    static void SetDovAssetProvider(Provider provider);
    // BundleResourceDownloadMan::GetLoadType (its own answer, asked while EnableDovAsset is off).
    static void SetBundleDownloadProvider(Provider provider);

    static int DovAssetLoadType(std::string_view resourcePath);
    static int BundleDownloadLoadType(std::string_view resourcePath);
    static int Get(std::string_view resourcePath);

    static void Reset();  // both slots back to "not built yet" (tests)
};

}  // namespace angler
