// ImageConversion: a texture encoded as PNG bytes (RGBA, 8 bits a channel, libpng), the inverse of
// Texture2D::LoadImage. Any thread for the encoding itself (the texture is only read; the caller
// keeps it alive). Does not: compress beyond libpng's default level, or write other formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/Texture2D.h"

namespace engine {

class ImageConversion {
public:
    // Empty bytes, with *error set, when the texture is empty or libpng fails.
    static std::vector<uint8_t> EncodeToPNG(const Texture2D& texture, std::string* error = nullptr);
};

}  // namespace engine
