// ImageConversion: PNG encoding into memory with libpng.
#include "engine/net/ImageConversion.h"

#include <png.h>

#include <csetjmp>

namespace engine {

namespace {
// The write callback of libpng; the io pointer is the output vector handed to png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Given explicitly because libpng replaces a null flush function with its own, which would treat
// the io pointer as a FILE.
void NoFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> ImageConversion::EncodeToPNG(const Texture2D& texture, std::string* error) {
    std::vector<uint8_t> out;
    const int w = texture.width(), h = texture.height();
    const auto& pixels = texture.pixels();
    // Sides are widened before multiplying: 40000 x 40000 x 4 would overflow an int.
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        if (error) *error = "the texture has no pixels to encode";
        return {};
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "libpng could not start";
        return {};
    }
    // Built before setjmp, so that an error jump does not skip its destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    // libpng reports errors by jumping back here with a nonzero value, so this must precede the
    // writing calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "libpng failed while encoding";
        return {};
    }
    png_set_write_fn(png, &out, &Append, &NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows point straight into the texture without a copy; at width 10, row 2 starts at byte 80.
    for (int y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace engine
