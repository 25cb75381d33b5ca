// Texture2D and Sprite (see Texture2D.h). PNG decoding through libpng's simplified reader, with
// size bounds so that hostile bytes cannot ask for a huge buffer.
#include "engine/net/Texture2D.h"

#include <png.h>

#include <atomic>
#include <cstring>

namespace engine {

namespace {
constexpr png_uint_32 kMaxSide = 16384;
// Deflate's best case: a 258-byte match in two 1-bit codes.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Atomic, so the limit can be changed while another thread is decoding.
std::atomic<uint64_t> g_maxPixels{Texture2D::kDefaultMaxPixels};
}  // namespace

uint64_t Texture2D::MaxPixels() { return g_maxPixels.load(); }
void Texture2D::SetMaxPixels(uint64_t pixels) { g_maxPixels.store(pixels); }

// A zero or negative side is stored as 0, which makes the buffer empty. Otherwise the pixels start
// as zeros, transparent black.
Texture2D::Texture2D(int width, int height)
    : Object("Texture2D"),
      width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // Four bytes a pixel, row after row: at width 10, the pixel (3, 2) starts at byte (2 * 10 + 3)
    // * 4 = 92.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    const float ch[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) {
        // Clamped first, because converting a float outside the range of uint8_t is undefined.
        // Adding 0.5 then rounds to the nearest step: 0.5 becomes 128, not 127.
        const float v = ch[i] < 0 ? 0 : (ch[i] > 1 ? 1 : ch[i]);
        p[i] = static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
}

bool Texture2D::SetPixels32(std::vector<uint8_t> rgba) {
    // The size must match the current one exactly; a mismatch leaves the old pixels in place.
    if (rgba.size() != pixels_.size()) return false;
    pixels_ = std::move(rgba);
    return true;
}

// Decodes into a local buffer and assigns the members at the very end, so a failed load keeps the
// previous size and pixels. The checks on the header run before that buffer is allocated.
bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (bytes.empty()) return fail("image decode failed: no data");
    png_image image;
    std::memset(&image, 0, sizeof(image));
    // The simplified reader refuses a structure whose version is not set, so this comes before the
    // first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::string why = image.message[0] ? image.message : "not a PNG image";
        png_image_free(&image);
        return fail("image decode failed: " + why);
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        // The reader holds its state from the begin call on, so an exit before the finish call has
        // to free it.
        png_image_free(&image);
        return fail("image decode failed: unsupported size");
    }
    const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    const uint64_t pixels = uint64_t{image.width} * image.height;
    if (pixels > MaxPixels()) {
        png_image_free(&image);
        return fail("image decode failed: " + size + " is more than the " + std::to_string(MaxPixels()) +
                    " pixels a texture may hold");
    }
    // Even at one bit a pixel the image data needs pixels / 8 bytes, packed at best 1032 to one.
    if ((pixels + 7) / 8 > kMaxDeflateRatio * bytes.size()) {
        // A 100-byte file can unpack to at most 103200 bytes. An image of 1000 x 1000 needs 125000
        // even at one bit a pixel, so it ends here.
        png_image_free(&image);
        return fail("image decode failed: " + size + " cannot fit in a file of " +
                    std::to_string(bytes.size()) + " bytes");
    }
    // Set before the size is computed, as PNG_IMAGE_SIZE depends on the format. libpng converts
    // gray or palette images to RGBA, and the row stride of 0 below means tightly packed rows.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        std::string why = image.message[0] ? image.message : "corrupt image";
        png_image_free(&image);
        return fail("image decode failed: " + why);
    }
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    pixels_ = std::move(out);
    return true;
}

Ref<Sprite> Sprite::Create(const Ref<Texture2D>& texture, SpriteRect rect, Vector2 pivot, float pixelsPerUnit) {
    Texture2D* t = texture.get();
    // The rectangle must lie wholly inside the texture. On one 64 wide, x 32 with width 32 just
    // fits, while width 33 gives an empty Ref.
    if (!t || rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.x + rect.width > static_cast<float>(t->width()) || rect.y + rect.height > static_cast<float>(t->height()))
        return {};
    // A scale of zero or below falls back to the default, so the sprite does not get a scale that
    // is useless as a divisor.
    return Object::Create<Sprite>(texture, rect, pivot, pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit);
}

Sprite::Sprite(Ref<Texture2D> texture, SpriteRect rect, Vector2 pivotFraction, float pixelsPerUnit)
    : Object("Sprite"), texture_(texture), rect_(rect), pivotFraction_(pivotFraction), pixelsPerUnit_(pixelsPerUnit) {}

}  // namespace engine
