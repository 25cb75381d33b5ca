// Tests of the pipeline's images: storage by format, sampling, depth planes, PNG bytes.
#include "engine/render/RenderImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>

namespace engine {
namespace {

// Writes known values into small images and reads them back by pixel, by depth, by filtered sample
// and as encoded PNG. The colour format decides which channels survive a write and whether there
// is a colour plane at all, while the depth bits add a depth plane beside it. Rows count from the
// bottom in the image and from the top in the PNG, so the last test decodes the bytes again to
// check the flip.
RenderTextureDescriptor Desc(int w, int h, GraphicsFormat f, int depth = 0) {
    RenderTextureDescriptor d;
    d.width = w;
    d.height = h;
    d.colorFormat = f;
    d.depthBufferBits = depth;
    return d;
}

TEST(RenderImageTest, EachFormatKeepsWhatItCanHold) {
    struct Case {
        GraphicsFormat format;
        Color in, kept;
    };
    // Eight-bit formats clamp to 0..1 and round to the nearest step: 0.5 * 255 = 127.5 is kept as
    // 128. The half-float format stops at 65504, its largest finite value. Channels a format lacks
    // read back as 0 for colour and 1 for alpha.
    const Case cases[] = {
        {GraphicsFormat::RGBA8, {1.5f, -0.2f, 0.5f, 0.25f}, {1, 0, 128 / 255.0f, 64 / 255.0f}},
        {GraphicsFormat::SRGB8, {0.1f, 0.2f, 0.3f, 2}, {26 / 255.0f, 51 / 255.0f, 77 / 255.0f, 1}},
        {GraphicsFormat::RGBA16F, {70000, -3, 0.5f, 1}, {65504, -3, 0.5f, 1}},
        {GraphicsFormat::B10G11R11, {2, -1, 0.5f, 0.1f}, {2, 0, 0.5f, 1}},
        {GraphicsFormat::R32F, {3.5f, 2, 1, 0}, {3.5f, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.format));
        RenderImage img(Desc(2, 2, c.format));
        img.SetPixel(1, 0, c.in);
        Color got = img.GetPixel(1, 0);
        EXPECT_NEAR(got.r, c.kept.r, 1e-6);
        EXPECT_NEAR(got.g, c.kept.g, 1e-6);
        EXPECT_NEAR(got.b, c.kept.b, 1e-6);
        EXPECT_NEAR(got.a, c.kept.a, 1e-6);
    }
}

TEST(RenderImageTest, DepthPlanesAndDepthOnlyImages) {
    RenderImage withDepth(Desc(4, 4, GraphicsFormat::RGBA8, 32));
    EXPECT_TRUE(withDepth.hasColor());
    EXPECT_TRUE(withDepth.hasDepth());
    EXPECT_EQ(withDepth.GetDepth(0, 0), 1.0f);  // cleared to far
    RenderImage noDepth(Desc(4, 4, GraphicsFormat::RGBA8));
    EXPECT_FALSE(noDepth.hasDepth());
    RenderImage depthOnly(Desc(4, 2, GraphicsFormat::D32));
    EXPECT_FALSE(depthOnly.hasColor());
    // The depth format brings its own depth plane, although the descriptor asks for 0 depth bits.
    EXPECT_TRUE(depthOnly.hasDepth());
    depthOnly.SetDepth(3, 1, 0.25f);
    // A depth texture samples as its depth.
    Color s = depthOnly.Sample({0.99f, 0.99f});
    EXPECT_FLOAT_EQ(s.r, 0.25f);
    EXPECT_FLOAT_EQ(s.a, 1.0f);
    std::vector<uint8_t> png;
    EXPECT_NE(depthOnly.EncodePng(&png).find("no colour plane"), std::string::npos);
}

TEST(RenderImageTest, SamplingIsClampedPointOrBilinear) {
    RenderImage img(Desc(2, 1, GraphicsFormat::RGBA16F));
    img.SetPixel(0, 0, {0, 0, 0, 1});
    img.SetPixel(1, 0, {1, 1, 1, 1});
    img.SetFilterMode(FilterMode::Point);
    // On two pixels, 0.49 * 2 = 0.98 falls in pixel 0 and 0.51 * 2 = 1.02 in pixel 1.
    EXPECT_EQ(img.Sample({0.49f, 0.5f}).r, 0.0f);
    EXPECT_EQ(img.Sample({0.51f, 0.5f}).r, 1.0f);
    EXPECT_EQ(img.Sample({-5, 7}).r, 0.0f);  // clamped
    img.SetFilterMode(FilterMode::Bilinear);
    EXPECT_FLOAT_EQ(img.Sample({0.5f, 0.5f}).r, 0.5f);  // between the two pixel centres
    // Pixel centres lie at u = 0.25 and 0.75, so this reads pixel 0 unmixed; u = 1 below is past
    // the last centre and is held at pixel 1.
    EXPECT_FLOAT_EQ(img.Sample({0.25f, 0.5f}).r, 0.0f);
    EXPECT_FLOAT_EQ(img.Sample({1.0f, 0.5f}).r, 1.0f);
}

TEST(RenderImageTest, PngBytesHaveTheTopRowFirst) {
    RenderImage img(Desc(3, 2, GraphicsFormat::RGBA8));
    img.Clear({0, 0, 1, 1});
    img.SetPixel(0, 1, {1, 0, 0, 1});  // top-left (rows run from the bottom)
    std::vector<uint8_t> bytes;
    ASSERT_EQ(img.EncodePng(&bytes), "");
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, bytes.data(), bytes.size()));
    decoded.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(decoded));
    // A row stride of 0 makes libpng pack the rows tightly, so the second row starts at byte 3 * 4
    // = 12.
    ASSERT_TRUE(png_image_finish_read(&decoded, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(decoded.width, 3u);
    EXPECT_EQ(decoded.height, 2u);
    EXPECT_EQ(px[0], 255);  // first pixel of the first (top) row is red
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3 * 4 + 2], 255);  // first pixel of the bottom row is blue
    RenderImage empty;
    EXPECT_EQ(empty.EncodePng(&bytes), "the image is empty");
}

}  // namespace
}  // namespace engine
