// PNG decoding into textures (own size taken, corrupt bytes refused with the old contents kept) and
// sprites over textures.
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
