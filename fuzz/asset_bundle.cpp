// Fuzz target: the bundle parser (header, body, node trees) and the asset payload decoders. Damaged
// or hostile bytes must give no result, never a crash, a runaway recursion or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/asset/AssetBundleFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::string error;
    if (auto bundle = engine::AssetBundleFormat::Parse(bytes, 0, &error)) {
        for (const auto& a : bundle->assets) {
            (void)engine::AssetBundleFormat::DecodePrefab(a.payload);
            (void)engine::AssetBundleFormat::DecodeSprite(a.payload);
            (void)engine::AssetBundleFormat::DecodeVariants(a.payload);
        }
    }
    // The body alone skips the checksum, so mutations reach the inner readers.
    if (size > 0) (void)engine::AssetBundleFormat::ParseBody(bytes, &error);
    (void)engine::AssetBundleFormat::DecodePrefab(bytes);
    return 0;
}
