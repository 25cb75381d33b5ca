#include "foundation/crypto/Xxtea.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace angler {
namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

// Little-endian 32-bit word i of a byte buffer (memcpy compiles to one load on little-endian hosts).
inline uint32_t Load(const uint8_t* b, size_t i) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t w;
        std::memcpy(&w, b + 4 * i, 4);
        return w;
    } else {
        const uint8_t* p = b + 4 * i;
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
}

inline void Store(uint8_t* b, size_t i, uint32_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(b + 4 * i, &w, 4);
    } else {
        uint8_t* p = b + 4 * i;
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
        p[2] = static_cast<uint8_t>(w >> 16);
        p[3] = static_cast<uint8_t>(w >> 24);
    }
}

inline uint32_t Mx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const uint32_t* k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// The block cipher over n little-endian words stored in b. The key is copied to locals so the
// stores into the data cannot alias it.
void EncryptBlock(uint8_t* b, size_t n, const Xxtea::Key& key) {
    if (n < 2) return;
    const uint32_t k[4] = {key[0], key[1], key[2], key[3]};
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0, z = Load(b, n - 1), y;
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p;
        for (p = 0; p < n - 1; ++p) {
            y = Load(b, p + 1);
            z = Load(b, p) + Mx(sum, y, z, p, e, k);
            Store(b, p, z);
        }
        y = Load(b, 0);
        z = Load(b, n - 1) + Mx(sum, y, z, p, e, k);
        Store(b, n - 1, z);
    }
}

void DecryptBlock(uint8_t* b, size_t n, const Xxtea::Key& key) {
    if (n < 2) return;
    const uint32_t k[4] = {key[0], key[1], key[2], key[3]};
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = rounds * kDelta, y = Load(b, 0), z;
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p;
        for (p = n - 1; p > 0; --p) {
            z = Load(b, p - 1);
            y = Load(b, p) - Mx(sum, y, z, p, e, k);
            Store(b, p, y);
        }
        z = Load(b, n - 1);
        y = Load(b, 0) - Mx(sum, y, z, p, e, k);
        Store(b, 0, y);
        sum -= kDelta;
    }
}

}  // namespace

Xxtea::Key Xxtea::MakeKey(std::span<const uint8_t> keyBytes) {
    uint8_t b[16] = {};
    std::memcpy(b, keyBytes.data(), keyBytes.size() < 16 ? keyBytes.size() : 16);
    Key k{};
    for (size_t i = 0; i < 4; ++i) k[i] = Load(b, i);
    return k;
}

Xxtea::Key Xxtea::MakeKey(std::string_view keyText) {
    // std::string holds UTF-8 already.
    return MakeKey(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(keyText.data()), keyText.size()));
}

void Xxtea::EncryptWords(std::span<uint32_t> v, const Key& key) {
    std::vector<uint8_t> b(v.size() * 4);
    for (size_t i = 0; i < v.size(); ++i) Store(b.data(), i, v[i]);
    EncryptBlock(b.data(), v.size(), key);
    for (size_t i = 0; i < v.size(); ++i) v[i] = Load(b.data(), i);
}

void Xxtea::DecryptWords(std::span<uint32_t> v, const Key& key) {
    std::vector<uint8_t> b(v.size() * 4);
    for (size_t i = 0; i < v.size(); ++i) Store(b.data(), i, v[i]);
    DecryptBlock(b.data(), v.size(), key);
    for (size_t i = 0; i < v.size(); ++i) v[i] = Load(b.data(), i);
}

std::vector<uint8_t> Xxtea::Encrypt(std::span<const uint8_t> data, const Key& key) {
    if (data.empty()) return {};
    if (data.size() > 0xFFFFFFFFu - 8) throw std::length_error("XXTEA: data too long for the length word");
    const size_t words = (data.size() + 3) / 4 + 1;  // data words (last zero-padded) + the length word
    std::vector<uint8_t> out(words * 4, 0);
    std::memcpy(out.data(), data.data(), data.size());
    Store(out.data(), words - 1, static_cast<uint32_t>(data.size()));
    EncryptBlock(out.data(), words, key);
    return out;
}

std::optional<std::vector<uint8_t>> Xxtea::Decrypt(std::span<const uint8_t> data, const Key& key) {
    if (data.empty()) return std::vector<uint8_t>{};
    const size_t words = (data.size() + 3) / 4;  // a trailing partial word is zero-padded
    std::vector<uint8_t> out(words * 4, 0);
    std::memcpy(out.data(), data.data(), data.size());
    DecryptBlock(out.data(), words, key);
    const uint64_t m = static_cast<uint64_t>(words) * 4;
    const uint64_t length = Load(out.data(), words - 1);
    if (length + 7 < m || length + 4 > m) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace angler
