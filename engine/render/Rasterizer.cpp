// Rasterizer: near-plane clipping, edge functions with the top-left rule, perspective-correct
// interpolation, depth test and blending.
#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderImage.h"

namespace engine {

namespace {

// A vertex before the perspective divide. Attributes are still linear here, so clipping can
// interpolate them directly.
struct ClipVertex {
    Vector4 p;
    Vector2 uv;
    Color c;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    ClipVertex r;
    r.p = a.p + (b.p - a.p) * t;
    r.uv = a.uv + (b.uv - a.uv) * t;
    r.c = {a.c.r + (b.c.r - a.c.r) * t, a.c.g + (b.c.g - a.c.g) * t, a.c.b + (b.c.b - a.c.b) * t,
           a.c.a + (b.c.a - a.c.a) * t};
    return r;
}

// Sutherland-Hodgman against z >= -w (the near plane) and w > 0.
int ClipNear(const ClipVertex in[3], ClipVertex out[4]) {
    // A vertex is inside when z + w >= 0. One plane cuts a triangle into at most four corners,
    // which is why out has four places; a triangle wholly outside gives 0.
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % 3];
        float da = a.p.z + a.p.w, db = b.p.z + b.p.w;
        if (da >= 0) out[n++] = a;
        // The edge crosses the plane where the distance reaches zero: da = 1 and db = -3 give t =
        // 0.25. The signs differ here, so the divisor is not zero.
        if ((da >= 0) != (db >= 0)) out[n++] = Lerp(a, b, da / (da - db));
    }
    return n;
}

// A vertex after the divide. uv and colour are stored divided by w because those quotients, unlike
// the attributes, vary linearly across the screen.
struct ScreenVertex {
    float x, y, z, invW;
    Vector2 uvw;  // uv / w
    Color cw;     // colour / w
};

bool IsTopLeft(float ex, float ey) {
    // With y up and counter-clockwise edges: a top edge runs right to left, a left edge downwards.
    return (ey == 0 && ex < 0) || ey < 0;
}

}  // namespace

Color Rasterizer::Blend(BlendMode mode, Color s, Color d) {
    switch (mode) {
        case BlendMode::Off:
            return s;
        case BlendMode::Alpha: {
            // With s.a = 0.25, a red of 1 over 0.2 gives 0.25 + 0.15 = 0.4. Results are not
            // clamped in any mode.
            float a = s.a, ia = 1 - a;
            return {s.r * a + d.r * ia, s.g * a + d.g * ia, s.b * a + d.b * ia, a + d.a * ia};
        }
        case BlendMode::Additive:
            // Source alpha scales the added light; the destination keeps its own alpha.
            return {d.r + s.r * s.a, d.g + s.g * s.a, d.b + s.b * s.a, d.a};
        case BlendMode::Premultiplied: {
            float ia = 1 - s.a;
            // Source colour is taken as already multiplied by its alpha, so only the destination
            // is scaled.
            return {s.r + d.r * ia, s.g + d.g * ia, s.b + d.b * ia, s.a + d.a * ia};
        }
    }
    // Reached only by a value outside the cases above; it acts like Off.
    return s;
}

void Rasterizer::DrawTriangles(const RasterTargets& targets, std::span<const Vector4> clip,
                               std::span<const Vector2> uvs, std::span<const Color> colors,
                               std::span<const int> indices, const ShaderPass& pass, int passIndex,
                               const ShaderContext& context, RasterStats* stats) {
    int width = 0, height = 0;
    // The first non-null colour target sets the drawing size for all of them; the depth image
    // decides only when no colour target gives a width.
    for (RenderImage* c : targets.colors) {
        if (c) {
            width = c->width();
            height = c->height();
            break;
        }
    }
    if (width == 0 && targets.depth) {
        width = targets.depth->width();
        height = targets.depth->height();
    }
    if (width <= 0 || height <= 0) return;
    // Without a depth plane, both the depth test and the depth write are skipped.
    RenderImage* depth = targets.depth && targets.depth->hasDepth() ? targets.depth : nullptr;
    const RenderState& state = pass.state;

    // Leftover indices that do not make a full triangle are ignored.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        ClipVertex tri[3];
        bool bad = false;
        for (int k = 0; k < 3; ++k) {
            int i = indices[t + size_t(k)];
            // One bad index drops its triangle only; the rest are still drawn.
            if (i < 0 || size_t(i) >= clip.size()) {
                bad = true;
                break;
            }
            tri[k].p = clip[size_t(i)];
            // Missing attributes get defaults, so uvs and colors may be empty or shorter than
            // clip.
            tri[k].uv = size_t(i) < uvs.size() ? uvs[size_t(i)] : Vector2{};
            tri[k].c = size_t(i) < colors.size() ? colors[size_t(i)] : Color::white();
        }
        if (bad) continue;
        ClipVertex poly[4];
        int n = ClipNear(tri, poly);
        if (n < 3) continue;
        ScreenVertex sv[4];
        for (int k = 0; k < n; ++k) {
            const Vector4& p = poly[k].p;
            // The floor keeps the division finite when w is zero or tiny.
            float w = p.w > 1e-7f ? p.w : 1e-7f;
            float iw = 1.0f / w;
            // Maps -1..1 to 0..width: x / w = 0.5 on a 200 pixel target lands at 150. Depth goes
            // from -1..1 to 0..1 in the same way.
            sv[k].x = (p.x * iw * 0.5f + 0.5f) * width;
            sv[k].y = (p.y * iw * 0.5f + 0.5f) * height;
            sv[k].z = p.z * iw * 0.5f + 0.5f;
            sv[k].invW = iw;
            sv[k].uvw = poly[k].uv * iw;
            sv[k].cw = {poly[k].c.r * iw, poly[k].c.g * iw, poly[k].c.b * iw, poly[k].c.a * iw};
        }
        // Fan the clipped polygon.
        for (int f = 1; f + 1 < n; ++f) {
            ScreenVertex v0 = sv[0], v1 = sv[f], v2 = sv[f + 1];
            // Twice the signed area, positive when counter-clockwise with y up. Zero or non-finite
            // areas are skipped, as invArea could not be formed from them.
            float area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
            if (area == 0 || !std::isfinite(area)) continue;
            // Clockwise triangles are turned round rather than culled, so both faces are drawn and
            // the edge tests can expect positive values inside.
            if (area < 0) {
                std::swap(v1, v2);
                area = -area;
            }
            // Counts triangles after clipping, so one input triangle cut to four corners counts as
            // two.
            if (stats) ++stats->triangles;
            // Only pixels in the triangle's box, limited to the image, are tested.
            int minX = std::max(0, int(std::floor(std::min({v0.x, v1.x, v2.x}))));
            int maxX = std::min(width - 1, int(std::ceil(std::max({v0.x, v1.x, v2.x}))));
            int minY = std::max(0, int(std::floor(std::min({v0.y, v1.y, v2.y}))));
            int maxY = std::min(height - 1, int(std::ceil(std::max({v0.y, v1.y, v2.y}))));
            const ScreenVertex* vs[3] = {&v0, &v1, &v2};
            bool topLeft[3];
            for (int e = 0; e < 3; ++e) {
                // Edge e lies opposite vertex e, which makes its edge value the weight of that
                // vertex.
                const ScreenVertex& a = *vs[(e + 1) % 3];
                const ScreenVertex& b = *vs[(e + 2) % 3];
                topLeft[e] = IsTopLeft(b.x - a.x, b.y - a.y);
            }
            const float invArea = 1.0f / area;
            for (int y = minY; y <= maxY; ++y) {
                const float py = y + 0.5f;
                for (int x = minX; x <= maxX; ++x) {
                    const float px = x + 0.5f;
                    float w[3];
                    bool inside = true;
                    for (int e = 0; e < 3 && inside; ++e) {
                        const ScreenVertex& a = *vs[(e + 1) % 3];
                        const ScreenVertex& b = *vs[(e + 2) % 3];
                        float ev = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                        // A pixel centre exactly on an edge belongs to the triangle only if that
                        // edge is top or left, so two triangles sharing an edge do not both draw
                        // it and blend twice.
                        if (ev < 0 || (ev == 0 && !topLeft[e])) inside = false;
                        // Dividing by the doubled area makes the three weights sum to 1.
                        w[e] = ev * invArea;
                    }
                    if (!inside) continue;
                    // Depth was already divided by w, so it is linear on screen and needs no
                    // correction by rw.
                    float z = w[0] * v0.z + w[1] * v1.z + w[2] * v2.z;
                    // Only the near plane is clipped as geometry; anything past the far plane is
                    // dropped here, pixel by pixel.
                    if (z < 0 || z > 1) continue;
                    // Equal depth passes, so a second pass over the same geometry still draws.
                    if (depth && state.zTest && z > depth->GetDepth(x, y)) continue;
                    float iw = w[0] * v0.invW + w[1] * v1.invW + w[2] * v2.invW;
                    // Undoes the division by w. Halfway between u = 0 at w = 1 and u = 1 at w = 3,
                    // uv / w is 1/6 and 1 / w is 2/3, so u is 0.25, not 0.5.
                    float rw = iw != 0 ? 1.0f / iw : 0.0f;
                    FragmentInput in;
                    in.uv = (v0.uvw * w[0] + v1.uvw * w[1] + v2.uvw * w[2]) * rw;
                    in.color = {(v0.cw.r * w[0] + v1.cw.r * w[1] + v2.cw.r * w[2]) * rw,
                                (v0.cw.g * w[0] + v1.cw.g * w[1] + v2.cw.g * w[2]) * rw,
                                (v0.cw.b * w[0] + v1.cw.b * w[1] + v2.cw.b * w[2]) * rw,
                                (v0.cw.a * w[0] + v1.cw.a * w[1] + v2.cw.a * w[2]) * rw};
                    in.x = x;
                    in.y = y;
                    in.depth = z;
                    in.context = &context;
                    in.pass = passIndex;
                    for (size_t ti = 0; ti < targets.colors.size(); ++ti) {
                        RenderImage* target = targets.colors[ti];
                        if (!target || !target->hasColor()) continue;
                        in.target = static_cast<int>(ti);
                        // The fragment function runs once per colour target, with in.target
                        // telling it which; stats count each run. Without a function the
                        // interpolated colour is written.
                        Color src = pass.fragment ? pass.fragment(in) : in.color;
                        if (stats) ++stats->fragments;
                        target->SetPixel(x, y, Blend(state.blend, src, target->GetPixel(x, y)));
                    }
                    // Written after the colour loop and outside it, so a depth-only draw still
                    // fills the depth plane.
                    if (depth && state.zWrite) depth->SetDepth(x, y, z);
                }
            }
        }
    }
}

void Rasterizer::Blit(const RenderImage* source, RenderImage& dst, const ShaderPass* pass, int passIndex,
                      const ShaderContext* context, RasterStats* stats) {
    const int w = dst.width(), h = dst.height();
    if (!dst.hasColor()) {
        // A depth-only destination takes the source's depth plane (the depth copy).
        if (source && source->hasDepth() && dst.hasDepth())
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    dst.SetDepth(x, y, source->SampleDepth({(x + 0.5f) / float(w), (y + 0.5f) / float(h)}));
        return;
    }
    // Without a usable pass and context this is a plain copy, and stats stay unchanged.
    if (!pass || !pass->fragment || !context) {
        if (!source || !source->hasColor()) return;
        // Equal sizes copy pixel for pixel; otherwise the source is sampled at each destination
        // pixel's centre.
        if (source->width() == w && source->height() == h) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) dst.SetPixel(x, y, source->GetPixel(x, y));
            return;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dst.SetPixel(x, y, source->Sample({(x + 0.5f) / float(w), (y + 0.5f) / float(h)}));
        return;
    }
    // The source is not read on this path; the fragment function gets its inputs through the
    // context.
    FragmentInput in;
    in.color = Color::white();
    in.context = context;
    in.pass = passIndex;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixel centres: on a target 4 wide, u runs 0.125, 0.375, 0.625, 0.875.
            in.uv = {(x + 0.5f) / float(w), (y + 0.5f) / float(h)};
            in.x = x;
            in.y = y;
            Color src = pass->fragment(in);
            // With blending off the destination pixel need not be read.
            dst.SetPixel(x, y, pass->state.blend == BlendMode::Off ? src : Blend(pass->state.blend, src, dst.GetPixel(x, y)));
        }
    }
    // The cast comes before the multiplication, so the product is formed in long long.
    if (stats) stats->fragments += static_cast<long long>(w) * h;
}

}  // namespace engine

