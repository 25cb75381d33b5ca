// Fuzz target: the PNG decode of downloaded textures (Texture2D::LoadImage). Damaged or hostile
// bytes must give false with a reason and leave the texture as it was; a decoded image must hold
// exactly width * height RGBA pixels of its own size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/net/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Texture2D texture(2, 3);
    std::string error;
    if (texture.LoadImage(std::span<const uint8_t>(data, size), &error)) {
        if (texture.width() <= 0 || texture.height() <= 0) std::abort();
        if (texture.pixels().size() != static_cast<size_t>(texture.width()) * texture.height() * 4) std::abort();
        (void)texture.GetPixel(texture.width() - 1, texture.height() - 1);
    } else {
        if (error.empty()) std::abort();
        if (texture.width() != 2 || texture.height() != 3 || texture.pixels().size() != 2 * 3 * 4) std::abort();
    }
    return 0;
}
