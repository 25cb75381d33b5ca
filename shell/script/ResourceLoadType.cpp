// ResourceLoadType: the two provider slots and the choice between them.
#include "shell/script/ResourceLoadType.h"

#include "shell/LauncherState.h"

namespace angler {

namespace {
ResourceLoadType::Provider& DovSlot() {
    static ResourceLoadType::Provider slot;
    return slot;
}
ResourceLoadType::Provider& BundleSlot() {
    static ResourceLoadType::Provider slot;
    return slot;
}
}  // namespace

void ResourceLoadType::SetDovAssetProvider(Provider provider) { DovSlot() = std::move(provider); }
void ResourceLoadType::SetBundleDownloadProvider(Provider provider) { BundleSlot() = std::move(provider); }

int ResourceLoadType::DovAssetLoadType(std::string_view resourcePath) {
    return DovSlot() ? DovSlot()(resourcePath) : -1;
}

int ResourceLoadType::BundleDownloadLoadType(std::string_view resourcePath) {
    return BundleSlot() ? BundleSlot()(resourcePath) : -1;
}

int ResourceLoadType::Get(std::string_view resourcePath) {
    return LauncherState::EnableDovAsset() ? DovAssetLoadType(resourcePath) : BundleDownloadLoadType(resourcePath);
}

void ResourceLoadType::Reset() {
    DovSlot() = nullptr;
    BundleSlot() = nullptr;
}

}  // namespace angler
