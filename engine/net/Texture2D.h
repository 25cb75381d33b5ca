// Texture2D and Sprite: the image objects that the web-request layer makes from downloaded bytes.
// A texture is RGBA, 8 bits a channel, rows from the top; LoadImage decodes PNG bytes into it
// (libpng) and takes the image's own size. A sprite names a rectangle of a texture with a pivot (in
// fractions of the rectangle) and a pixels-per-unit scale. Both live in the object table (Ref<T>).
// Headless: nothing is uploaded or drawn. Formats other than PNG are refused with an error text.
// Hostile headers: an image is refused before its pixel buffer is made when a side is over 16384,
// when it has more pixels than MaxPixels (a setting), or when the file is too short to hold that
// many pixels at all (deflate packs at most 1032 bytes into one), so a tiny file cannot make a large
// allocation.
// Main thread only (like every object); the pixel cap is an atomic any thread may set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Texture2D final : public Object {
public:
    Texture2D(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }  // width * height * 4 bytes
    Color GetPixel(int x, int y) const;  // (0, 0) is the top-left pixel; outside: clear
    // Sets one pixel (channels clamped to 0..1 and rounded to 8 bits); outside: nothing.
    void SetPixel(int x, int y, Color c);
    // Replaces every pixel (RGBA rows from the top); false when the size is not width * height * 4.
    bool SetPixels32(std::vector<uint8_t> rgba);

    // Decodes PNG bytes, replacing size and pixels. On failure the texture keeps its old contents,
    // false is returned and *error (when given) says why.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);

    // The most pixels LoadImage decodes (width * height); 16 Mi by default (4096 x 4096, 64 MiB of
    // RGBA), the largest texture a phone commonly takes.
    static constexpr uint64_t kDefaultMaxPixels = uint64_t{1} << 24;
    static uint64_t MaxPixels();
    static void SetMaxPixels(uint64_t pixels);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

struct SpriteRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class Sprite final : public Object {
public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    // Null when the texture is missing or the rectangle does not lie inside it.
    static Ref<Sprite> Create(const Ref<Texture2D>& texture, SpriteRect rect, Vector2 pivot,
                              float pixelsPerUnit = kDefaultPixelsPerUnit);

    Sprite(Ref<Texture2D> texture, SpriteRect rect, Vector2 pivotFraction, float pixelsPerUnit);

    Ref<Texture2D> texture() const { return texture_; }
    SpriteRect rect() const { return rect_; }
    // Pivot in pixels of the rectangle, and as the fraction it was created with.
    Vector2 pivot() const { return {pivotFraction_.x * rect_.width, pivotFraction_.y * rect_.height}; }
    Vector2 pivotFraction() const { return pivotFraction_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

private:
    Ref<Texture2D> texture_;
    SpriteRect rect_;
    Vector2 pivotFraction_;
    float pixelsPerUnit_;
};

}  // namespace engine
