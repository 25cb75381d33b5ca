#include "foundation/crypto/Xxtea.h"

#include <cstring>
#include <stdexcept>

namespace angler {
namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

inline uint32_t Mx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const Xxtea::Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

std::vector<uint32_t> ToWords(std::span<const uint8_t> data, size_t words) {
    std::vector<uint32_t> v(words, 0);
    for (size_t i = 0; i < data.size(); ++i) v[i >> 2] |= static_cast<uint32_t>(data[i]) << ((i & 3) * 8);
    return v;
}

}  // namespace

Xxtea::Key Xxtea::MakeKey(std::span<const uint8_t> keyBytes) {
    uint8_t b[16] = {};
    std::memcpy(b, keyBytes.data(), keyBytes.size() < 16 ? keyBytes.size() : 16);
    Key k{};
    for (int i = 0; i < 4; ++i)
        k[i] = b[4 * i] | (b[4 * i + 1] << 8) | (b[4 * i + 2] << 16) | (static_cast<uint32_t>(b[4 * i + 3]) << 24);
    return k;
}

Xxtea::Key Xxtea::MakeKey(std::string_view keyText) {
    // std::string holds UTF-8 already.
    return MakeKey(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(keyText.data()), keyText.size()));
}

void Xxtea::EncryptWords(std::span<uint32_t> v, const Key& key) {
    const size_t n = v.size();
    if (n < 2) return;
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0, z = v[n - 1], y;
    while (rounds-- > 0) {
        sum += kDelta;
        uint32_t e = (sum >> 2) & 3;
        size_t p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += Mx(sum, y, z, p, e, key);
        }
        y = v[0];
        z = v[n - 1] += Mx(sum, y, z, p, e, key);
    }
}

void Xxtea::DecryptWords(std::span<uint32_t> v, const Key& key) {
    const size_t n = v.size();
    if (n < 2) return;
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = rounds * kDelta, y = v[0], z;
    while (rounds-- > 0) {
        uint32_t e = (sum >> 2) & 3;
        size_t p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= Mx(sum, y, z, p, e, key);
        sum -= kDelta;
    }
}

std::vector<uint8_t> Xxtea::Encrypt(std::span<const uint8_t> data, const Key& key) {
    if (data.empty()) return {};
    if (data.size() > 0xFFFFFFFFu - 8) throw std::length_error("XXTEA: data too long for the length word");
    size_t words = (data.size() + 3) / 4;
    std::vector<uint32_t> v = ToWords(data, words + 1);
    v[words] = static_cast<uint32_t>(data.size());
    EncryptWords(v, key);
    std::vector<uint8_t> out(v.size() * 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(v[i >> 2] >> ((i & 3) * 8));
    return out;
}

std::optional<std::vector<uint8_t>> Xxtea::Decrypt(std::span<const uint8_t> data, const Key& key) {
    if (data.empty()) return std::vector<uint8_t>{};
    size_t words = (data.size() + 3) / 4;
    std::vector<uint32_t> v = ToWords(data, words);
    DecryptWords(v, key);
    const uint64_t m = static_cast<uint64_t>(words) * 4;
    const uint64_t length = v[words - 1];
    if (length + 7 < m || length + 4 > m) return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(length));
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(v[i >> 2] >> ((i & 3) * 8));
    return out;
}

}  // namespace angler
