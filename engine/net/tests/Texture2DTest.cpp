// PNG decoding into textures (own size taken, corrupt bytes refused with the old contents kept,
// hostile sizes refused before the pixel buffer is made) and sprites over textures.
#include "engine/net/Texture2D.h"

#include <gtest/gtest.h>

#include "engine/asset/AssetBundleFormat.h"
#include "engine/core/Player.h"

namespace engine {
namespace {

std::vector<uint8_t> MakePng(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(i % 256);
        rgba[i * 4 + 1] = 10;
        rgba[i * 4 + 2] = 20;
        rgba[i * 4 + 3] = 255;
    }
    return EncodePng(w, h, rgba);
}

TEST(Texture2DTest, LoadImageTakesTheImagesOwnSize) {
    Player::Reset();
    auto tex = Object::Create<Texture2D>(2, 2);
    std::string error;
    ASSERT_TRUE(tex->LoadImage(MakePng(256, 128), &error)) << error;
    EXPECT_EQ(tex->width(), 256);
    EXPECT_EQ(tex->height(), 128);
    EXPECT_EQ(tex->GetPixel(3, 0), Color(3 / 255.0f, 10 / 255.0f, 20 / 255.0f, 1.0f));
}

TEST(Texture2DTest, CorruptBytesAreRefusedAndTheTextureKept) {
    Player::Reset();
    auto tex = Object::Create<Texture2D>(4, 3);
    std::vector<uint8_t> png = MakePng(8, 8);
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::string text = "not an image";
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(text.begin(), text.end()), cut}) {
        std::string error;
        EXPECT_FALSE(tex->LoadImage(bytes, &error));
        EXPECT_EQ(error.rfind("image decode failed", 0), 0u) << error;
        EXPECT_EQ(tex->width(), 4);
        EXPECT_EQ(tex->height(), 3);
    }
}

// A PNG chunk: big-endian length, type, data, CRC-32 over type and data.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(v >> s));
    };
    u32(static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : body) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    png.insert(png.end(), body.begin(), body.end());
    u32(crc ^ 0xFFFFFFFFu);
}

// 57 bytes: signature, a header declaring w x h 8-bit RGBA, an empty image data chunk, the end.
std::vector<uint8_t> HostileHeaderPng(uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    AppendChunk(png, "IHDR", ihdr);
    AppendChunk(png, "IDAT", {});
    AppendChunk(png, "IEND", {});
    return png;
}

struct MaxPixelsScope {
    ~MaxPixelsScope() { Texture2D::SetMaxPixels(Texture2D::kDefaultMaxPixels); }
};

// A tiny file that declares a huge image is refused by the pixel cap or by the bytes it would need,
// before any pixel buffer is made; the cap is a setting, inclusive.
TEST(Texture2DTest, HostileSizesAreRefusedBeforeTheBufferIsMade) {
    Player::Reset();
    MaxPixelsScope restore;
    auto tex = Object::Create<Texture2D>(4, 3);
    struct Case {
        uint32_t w, h;
        std::string error;
    };
    const Case cases[] = {
        {16384, 16384,
         "image decode failed: 16384x16384 is more than the 16777216 pixels a texture may hold"},
        {4096, 4096, "image decode failed: 4096x4096 cannot fit in a file of 57 bytes"},
        {16385, 1, "image decode failed: unsupported size"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> png = HostileHeaderPng(c.w, c.h);
        ASSERT_EQ(png.size(), 57u);
        std::string error;
        EXPECT_FALSE(tex->LoadImage(png, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(tex->width(), 4);
        EXPECT_EQ(tex->pixels().size(), 4u * 3u * 4u);
    }
    // A plausible size in the same 57 bytes reaches the decoder, which finds no image data.
    std::string error;
    EXPECT_FALSE(tex->LoadImage(HostileHeaderPng(2, 2), &error));
    EXPECT_EQ(error.rfind("image decode failed: ", 0), 0u) << error;
    EXPECT_EQ(error.find("cannot fit"), std::string::npos) << error;

    Texture2D::SetMaxPixels(256 * 128 - 1);
    EXPECT_FALSE(tex->LoadImage(MakePng(256, 128), &error));
    EXPECT_EQ(error, "image decode failed: 256x128 is more than the 32767 pixels a texture may hold");
    Texture2D::SetMaxPixels(256 * 128);
    EXPECT_TRUE(tex->LoadImage(MakePng(256, 128), &error)) << error;
    EXPECT_EQ(tex->width(), 256);
}

TEST(Texture2DTest, SpriteCoversARectangleWithItsPivot) {
    Player::Reset();
    auto tex = Object::Create<Texture2D>(256, 128);
    auto sprite = Sprite::Create(tex, {0, 0, 256, 128}, {0.5f, 0.5f});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->pivot(), Vector2(128, 64));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100.0f);
    EXPECT_FALSE(Sprite::Create(tex, {0, 0, 257, 128}, {0.5f, 0.5f}));
    EXPECT_FALSE(Sprite::Create(Ref<Texture2D>{}, {0, 0, 1, 1}, {0.5f, 0.5f}));
}

}  // namespace
}  // namespace engine
