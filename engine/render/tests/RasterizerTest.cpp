// Tests of the rasteriser: coverage by the top-left rule, depth test, blending, perspective-correct
// interpolation, near clipping, the full-screen blit and several colour targets.
#include "engine/render/Rasterizer.h"

#include <gtest/gtest.h>

#include "engine/render/RenderImage.h"

namespace engine {
namespace {

// Draws small clip-space shapes into in-memory images and reads single pixels back, with no scene,
// camera or material involved. Each test makes its images, builds a pass whose fragment step is a
// lambda, and hands both to DrawTriangles or Blit. This context answers every property request
// with a neutral value, which suffices because the lambdas take their results from captured values
// or the fragment input alone. Expected pixels follow from two mappings: clip -1 to 1 spans the
// image, and depth -1 to 1 becomes 0 to 1.
class NoProperties final : public ShaderContext {
public:
    float GetFloat(int) const override { return 0; }
    Vector4 GetVector(int) const override { return {}; }
    Matrix4x4 GetMatrix(int) const override { return Matrix4x4::identity(); }
    const RenderImage* GetTexture(int) const override { return nullptr; }
    bool IsKeywordEnabled(const std::string&) const override { return false; }
};

// With the default depth of 0 the image is made for colour only; tests that use the depth test
// pass 32 and give the same image as depth target.
RenderImage Image(int w, int h, int depth = 0, GraphicsFormat f = GraphicsFormat::RGBA16F) {
    RenderTextureDescriptor d;
    d.width = w;
    d.height = h;
    d.depthBufferBits = depth;
    d.colorFormat = f;
    return RenderImage(d);
}

ShaderPass Solid(Color c, RenderState state = {}) {
    ShaderPass p;
    p.state = state;
    // The colour is captured by value because the lambda outlives this call inside the returned
    // pass.
    p.fragment = [c](const FragmentInput&) { return c; };
    return p;
}

// A quad of two triangles over the clip-space square [x0, x1] x [y0, y1] at depth z.
struct Quad {
    // w is 1 at each corner, so clip coordinates equal screen coordinates before scaling and no
    // perspective enters.
    std::vector<Vector4> pos;
    // Both triangles share the diagonal 0-2, the edge where a wrong fill rule would shade pixels
    // twice or leave gaps.
    std::vector<int> idx{0, 1, 2, 0, 2, 3};
    Quad(float x0, float y0, float x1, float y1, float z = 0) {
        pos = {{x0, y0, z, 1}, {x1, y0, z, 1}, {x1, y1, z, 1}, {x0, y1, z, 1}};
    }
};

int CountNonZero(const RenderImage& img) {
    int n = 0;
    // Alpha is left out, so an opaque black pixel counts as empty.
    for (const Color& c : img.colors()) n += (c.r != 0 || c.g != 0 || c.b != 0) ? 1 : 0;
    return n;
}

TEST(RasterizerTest, TwoTrianglesOfAQuadShadeEachPixelOnce) {
    RenderImage img = Image(16, 16);
    NoProperties ctx;
    // Additive blending makes a pixel shaded twice read 2.
    ShaderPass pass = Solid({1, 0, 0, 1}, {BlendMode::Additive, false, false});
    // On 16 pixels, -0.5 maps to (-0.5 + 1) / 2 * 16 = 4 and 0.5 maps to 12, which gives the range
    // tested below.
    Quad q(-0.5f, -0.5f, 0.5f, 0.5f);
    RasterStats stats;
    Rasterizer::DrawTriangles({{&img}, nullptr}, q.pos, {}, {}, q.idx, pass, 0, ctx, &stats);
    EXPECT_EQ(stats.triangles, 2);
    EXPECT_EQ(stats.fragments, 64);  // the middle 8 x 8 pixels
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            EXPECT_EQ(img.GetPixel(x, y).r, inside ? 1.0f : 0.0f) << x << "," << y;
        }
}

TEST(RasterizerTest, DepthTestKeepsTheNearerDrawAndBlendsOverIt) {
    RenderImage img = Image(8, 8, 32);
    NoProperties ctx;
    // Stored depths are (z + 1) / 2: 0.25 for the near quad, 0.75 for the far one and 0.05 for the
    // half quad, which covers only columns 0 to 3.
    Quad nearQ(-1, -1, 1, 1, -0.5f), farQ(-1, -1, 1, 1, 0.5f), half(-1, -1, 0, 1, -0.9f);
    Rasterizer::DrawTriangles({{&img}, &img}, nearQ.pos, {}, {}, nearQ.idx, Solid({0, 1, 0, 1}), 0, ctx);
    Rasterizer::DrawTriangles({{&img}, &img}, farQ.pos, {}, {}, farQ.idx, Solid({1, 0, 0, 1}), 0, ctx);
    EXPECT_EQ(img.GetPixel(3, 3).g, 1.0f);  // the far quad failed the depth test
    EXPECT_FLOAT_EQ(img.GetDepth(3, 3), 0.25f);
    Rasterizer::DrawTriangles({{&img}, &img}, half.pos, {}, {}, half.idx,
                              Solid({1, 0, 0, 0.5f}, {BlendMode::Alpha, true, false}), 0, ctx);
    // Red at alpha 0.5 over green: 0.5 * 1 + 0.5 * 0 for red, and 0.5 * 0 + 0.5 * 1 for green.
    EXPECT_FLOAT_EQ(img.GetPixel(1, 3).r, 0.5f);
    EXPECT_FLOAT_EQ(img.GetPixel(1, 3).g, 0.5f);
    EXPECT_FLOAT_EQ(img.GetDepth(1, 3), 0.25f);  // no depth write
    EXPECT_EQ(img.GetPixel(6, 3).r, 0.0f);
}

TEST(RasterizerTest, InterpolationIsPerspectiveCorrectAndNearClippingKeepsTheVisiblePart) {
    RenderImage img = Image(64, 1);
    NoProperties ctx;
    ShaderPass uvPass;
    uvPass.fragment = [](const FragmentInput& in) { return Color{in.uv.x, 0, 0, 1}; };
    // One edge at w = 1, the other at w = 3: the screen midpoint is at u = 0.25, not 0.5.
    std::vector<Vector4> pos{{-1, -1, 0, 1}, {3, -3, 0, 3}, {3, 3, 0, 3}, {-1, 1, 0, 1}};
    std::vector<Vector2> uv{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<int> idx{0, 1, 2, 0, 2, 3};
    Rasterizer::DrawTriangles({{&img}, nullptr}, pos, uv, {}, idx, uvPass, 0, ctx);
    // At the midpoint u/w averages to 1/6 and 1/w to 2/3, whose quotient is 0.25. The centre of
    // pixel 32 lies slightly to the right, at about 0.256, hence the tolerance.
    EXPECT_NEAR(img.GetPixel(32, 0).r, 0.25f, 0.02f);
    // A triangle with a vertex behind the eye is clipped, not dropped.
    RenderImage clipped = Image(8, 8);
    // z + w is -2.5 at the third vertex and 1 at the other two, so the near plane cuts both edges
    // that lead to it.
    std::vector<Vector4> behind{{-1, -1, 0, 1}, {1, -1, 0, 1}, {0, 2, -3, 0.5f}};
    std::vector<int> tri{0, 1, 2};
    Rasterizer::DrawTriangles({{&clipped}, nullptr}, behind, {}, {}, tri, Solid({1, 1, 1, 1}), 0, ctx);
    EXPECT_GT(CountNonZero(clipped), 0);
}

TEST(RasterizerTest, SeveralColourTargetsGetOneCallEach) {
    RenderImage a = Image(4, 4), b = Image(4, 4, 0, GraphicsFormat::R32F);
    NoProperties ctx;
    ShaderPass pass;
    pass.fragment = [](const FragmentInput& in) {
        // The target index picks the output, so one pass can write a colour to the first image and
        // the depth to the second.
        return in.target == 0 ? Color{0, 0, 1, 1} : Color{in.depth, 0, 0, 1};
    };
    Quad q(-1, -1, 1, 1, 0.5f);
    Rasterizer::DrawTriangles({{&a, &b}, nullptr}, q.pos, {}, {}, q.idx, pass, 0, ctx);
    EXPECT_EQ(a.GetPixel(2, 2).b, 1.0f);
    // Clip depth 0.5 arrives in the fragment input as (0.5 + 1) / 2 = 0.75.
    EXPECT_FLOAT_EQ(b.GetPixel(2, 2).r, 0.75f);
}

TEST(RasterizerTest, BlitRunsEveryPixelOrCopies) {
    RenderImage src = Image(4, 4), dst = Image(4, 4), half = Image(2, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel(x, y, {float(x), float(y), 0, 1});
    Rasterizer::Blit(&src, dst, nullptr, 0, nullptr);
    EXPECT_EQ(dst.GetPixel(3, 2).r, 3.0f);
    EXPECT_EQ(dst.GetPixel(3, 2).g, 2.0f);
    Rasterizer::Blit(&src, half, nullptr, 0, nullptr);  // bilinear between the pixel pairs
    // The centre of target pixel 1 is u = 0.75, which is 0.75 * 4 - 0.5 = 2.5 in source pixels:
    // halfway between the values 2 and 3.
    EXPECT_FLOAT_EQ(half.GetPixel(1, 0).r, 2.5f);
    NoProperties ctx;
    ShaderPass stamp;
    stamp.fragment = [](const FragmentInput& in) { return Color{in.uv.x, in.uv.y, float(in.pass), 1}; };
    RasterStats stats;
    // The pass index 7 is handed through to the fragment input, where the stamp writes it to blue.
    Rasterizer::Blit(&src, dst, &stamp, 7, &ctx, &stats);
    EXPECT_EQ(stats.fragments, 16);
    // uv is taken at pixel centres: 0.5 / 4 = 0.125 across and 3.5 / 4 = 0.875 up.
    EXPECT_FLOAT_EQ(dst.GetPixel(0, 3).r, 0.125f);
    EXPECT_FLOAT_EQ(dst.GetPixel(0, 3).g, 0.875f);
    EXPECT_EQ(dst.GetPixel(0, 3).b, 7.0f);
}

}  // namespace
}  // namespace engine
