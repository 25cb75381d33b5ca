#include "foundation/binary/Encryption.h"

namespace angler::GameEngine::Utility {

void Encryption::GetSelfXorBytes(std::span<uint8_t> bytes, std::span<const uint8_t> key) {
    GetSelfXorBytes(bytes, 0, static_cast<int>(bytes.size()), key);
}

void Encryption::GetSelfXorBytes(std::span<uint8_t> bytes, int start, int length, std::span<const uint8_t> key) {
    if (bytes.empty() || key.empty() || start < 0 || length < 0) return;
    if (static_cast<size_t>(start) + static_cast<size_t>(length) > bytes.size()) return;
    const size_t k = key.size();
    for (size_t i = 0; i < static_cast<size_t>(length); ++i) bytes[start + i] ^= key[i % k];
}

}  // namespace angler::GameEngine::Utility
