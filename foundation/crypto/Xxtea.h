// Xxtea: the XXTEA block cipher (Corrected Block TEA, delta 0x9E3779B9, 6 + 52/n cycles) with the
// envelope's byte conventions: the key text's UTF-8 bytes cut or zero-padded to 16 bytes as four
// little-endian words; plaintext as little-endian words (last one zero-padded) plus one word holding
// the plaintext's byte length; empty data passes unchanged. Deciphering checks the length word
// (m - 7 <= L <= m - 4 for m bytes of words) and reports a wrong key or damaged data as no result.
// No integrity check beyond that; no state, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace angler {

class Xxtea {
public:
    using Key = std::array<uint32_t, 4>;

    static Key MakeKey(std::span<const uint8_t> keyBytes);
    static Key MakeKey(std::string_view keyText);

    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> data, const Key& key);
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> data, std::string_view keyText) {
        return Encrypt(data, MakeKey(keyText));
    }
    static std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> data, const Key& key);
    static std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> data, std::string_view keyText) {
        return Decrypt(data, MakeKey(keyText));
    }

    // The block cipher over n >= 2 words in place (fewer words: unchanged).
    static void EncryptWords(std::span<uint32_t> v, const Key& key);
    static void DecryptWords(std::span<uint32_t> v, const Key& key);
};

}  // namespace angler
