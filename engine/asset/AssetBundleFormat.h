// The byte form of our bundles, its writer and its checked parser. A bundle is self-delimiting, so
// it can be read at any byte offset of a larger file (a single bundle file, where 8 leading bytes
// precede it, or a pack file holding many bundles back to back):
//
//   header (20 bytes): magic "ANGB", format version u16 (1), reserved u16 (0),
//                      body length u64, CRC-32 of the body u32          (little-endian)
//   body:  bundle name (string), dependency count (7-bit) + names (strings),
//          asset count (7-bit) + assets, scene count (7-bit) + scenes
//   asset: name (string), kind (u8), payload length (7-bit), payload bytes
//   scene: name (string), root count (7-bit), root nodes
//
// Strings are a 7-bit byte count and UTF-8. Payloads by kind: Text = the bytes; Texture = PNG bytes;
// Sprite = texture asset name, rect x y w h, pivot x y, pixels per unit (floats); Prefab = one node;
// ShaderVariants = count (7-bit) + variant names. A node is name, active (u8), layer (i32), tag,
// position (3 floats), rotation (4 floats), scale (3 floats), child count (7-bit), children.
// The parser checks every count and length against the bytes that remain and nests nodes at most
// kMaxNodeDepth deep; anything else is "damaged" with a reason. It creates no engine objects.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/asset/Prefab.h"
#include "engine/net/Texture2D.h"

namespace engine {

enum class AssetKind : uint8_t { Text = 1, Texture = 2, Sprite = 3, Prefab = 4, ShaderVariants = 5 };

struct BundleAssetData {
    std::string name;
    AssetKind kind = AssetKind::Text;
    std::vector<uint8_t> payload;
};

struct BundleSceneData {
    std::string name;
    std::vector<PrefabNode> roots;
};

struct BundleData {
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<BundleAssetData> assets;
    std::vector<BundleSceneData> scenes;
};

struct SpriteData {
    std::string texture;
    SpriteRect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit;
};

class AssetBundleFormat {
public:
    static constexpr uint32_t kMagic = 0x42474E41;  // "ANGB"
    static constexpr uint16_t kVersion = 1;
    static constexpr size_t kHeaderSize = 20;
    static constexpr uint64_t kSingleFileOffset = 8;  // leading bytes of a single bundle file
    static constexpr int kMaxNodeDepth = 64;

    struct Header {
        uint16_t version = 0;
        uint64_t bodyLength = 0;
        uint32_t crc = 0;
    };

    // Header and body, ready to be placed at any offset.
    static std::vector<uint8_t> Write(const BundleData& bundle);
    // A single bundle file: 8 leading bytes ("ANGBFILE"), then the bundle.
    static std::vector<uint8_t> WriteSingleFile(const BundleData& bundle);

    static std::optional<Header> ReadHeader(std::span<const uint8_t> bytes, std::string* error);
    // Parses header + body from the start of bytes (trailing bytes are ignored). crc 0 skips the test.
    static std::optional<BundleData> Parse(std::span<const uint8_t> bytes, uint32_t crc, std::string* error);
    static std::optional<BundleData> ParseBody(std::span<const uint8_t> body, std::string* error);

    static std::vector<uint8_t> EncodeSprite(const SpriteData& sprite);
    static std::optional<SpriteData> DecodeSprite(std::span<const uint8_t> payload);
    static std::vector<uint8_t> EncodePrefab(const PrefabNode& node);
    static std::optional<PrefabNode> DecodePrefab(std::span<const uint8_t> payload);
    static std::vector<uint8_t> EncodeVariants(const std::vector<std::string>& variants);
    static std::optional<std::vector<std::string>> DecodeVariants(std::span<const uint8_t> payload);

    static uint32_t Crc32(std::span<const uint8_t> bytes);
};

// PNG bytes (8-bit RGBA, rows from the top) for tools and tests that make textures.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba);

}  // namespace engine
