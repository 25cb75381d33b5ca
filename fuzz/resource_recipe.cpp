// Fuzz target: the recipe reader of respack's bundle, pack, catalogue and tree commands and of the
// package builder (ResourceWriters::ParseRecipe). The asset folder is the target's own, holding
// "a.txt" and a 2x2 "t.png" (the seed recipes name them). Any text must give a recipe or an error
// text, never a crash; what a recipe holds must write to bundle and catalogue bytes that read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/asset/AssetBundleFormat.h"
#include "fuzz/FuzzSupport.h"
#include "resources/ResourceWriters.h"

namespace {

constexpr uint8_t kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D,
    0x24, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
    0x1F, 0x08, 0x1B, 0x18, 0x60, 0x0C, 0x00, 0x40, 0x57, 0x06, 0xFB, 0xAC, 0x0E, 0x17, 0x5A, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

const std::string& AssetFolder() {
    static const std::string folder = [] {
        const auto dir = fuzz::Folder() / "assets";
        fuzz::WriteFile(dir / "a.txt", std::string_view("print('a')\n"));
        fuzz::WriteFile(dir / "t.png", std::span<const uint8_t>(kPng, sizeof kPng));
        return dir.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto recipe = angler::ResourceWriters::ParseRecipe(text, AssetFolder(), &error);
    if (!recipe) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& bundle : recipe->bundles) {
        const auto bytes = engine::AssetBundleFormat::Write(bundle);
        auto back = engine::AssetBundleFormat::Parse(bytes, 0, &error);
        if (!back || back->name != bundle.name || back->assets.size() != bundle.assets.size()) std::abort();
    }
    if (!angler::ResourceWriters::ReadAssetMapFile(angler::ResourceWriters::AssetMapFile(recipe->assetMap)))
        std::abort();
    if (!angler::ResourceWriters::ReadDependenceFile(angler::ResourceWriters::DependenceFile(recipe->depends)))
        std::abort();
    return 0;
}
