// XXTEA: published vectors, an independent implementation, and the envelope's byte conventions.
#include "foundation/crypto/Xxtea.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace angler {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& s) {
    Bytes b;
    for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return b;
}

std::vector<uint32_t> Words(const Bytes& b) {
    std::vector<uint32_t> w(b.size() / 4);
    for (size_t i = 0; i < b.size(); ++i) w[i / 4] |= static_cast<uint32_t>(b[i]) << (8 * (i % 4));
    return w;
}

// Published vectors: key, plaintext and ciphertext as little-endian bytes.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};
const Vector kVectors[] = {
    {"00000000000000000000000000000000", "0000000000000000", "ab043705808c5d57"},
    {"0102040810204080fffefcf8f0e0c080", "0000000000000000", "d1e78be2c746728a"},
    {"9e3779b99b9773e9b979379e6b695156", "ffffffffffffffff", "67ed0ea8e8973fc5"},
    {"0102040810204080fffefcf8f0e0c080", "fffefcf8f0e0c080", "8c3707c01c7fccc4"},
    {"ffffffffffffffffffffffffffffffff", "157c13a850ba5e57306d7791", "b2601cefb078b772abccba6a"},
    {"9e3779b99b9773e9b979379e6b695156", "157c13a850ba5e57306d7791", "579016d143ed6247ac6710dd"},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "0102040810204080fffefcf8f0e0c080", "c0a19f06ebb0d63925aa27f74cc6b2d0"},
    {"0102040810204080fffefcf8f0e0c080", "157c13a850ba5e57306d77916fa2c37be1949616",
     "51f0ffeb46012a245e0c6c4fa097db27caec698d"},
    {"6a6f686e636b656e64616c6c6a6f686e", "4142434445464748", "cdeb72b9c903ce52"},
};

TEST(Xxtea, PublishedVectors) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.plain);
        Xxtea::Key key = Xxtea::MakeKey(Hex(v.key));
        std::vector<uint32_t> w = Words(Hex(v.plain));
        Xxtea::EncryptWords(w, key);
        EXPECT_EQ(w, Words(Hex(v.cipher)));
        Xxtea::DecryptWords(w, key);
        EXPECT_EQ(w, Words(Hex(v.plain)));
    }
}

// An independent rendering of the reference "btea" routine (n > 0 enciphers, n < 0 deciphers).
void ReferenceBtea(uint32_t* v, int n, const uint32_t k[4]) {
    const uint32_t delta = 0x9e3779b9;
    auto mx = [&](uint32_t sum, uint32_t y, uint32_t z, unsigned p, unsigned e) {
        return (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z)));
    };
    if (n > 1) {
        unsigned rounds = 6 + 52 / n, p, e;
        uint32_t sum = 0, z = v[n - 1], y;
        do {
            sum += delta;
            e = (sum >> 2) & 3;
            for (p = 0; p < static_cast<unsigned>(n - 1); p++) y = v[p + 1], z = v[p] += mx(sum, y, z, p, e);
            y = v[0];
            z = v[n - 1] += mx(sum, y, z, p, e);
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        unsigned rounds = 6 + 52 / n, p, e;
        uint32_t sum = rounds * delta, y = v[0], z;
        do {
            e = (sum >> 2) & 3;
            for (p = n - 1; p > 0; p--) z = v[p - 1], y = v[p] -= mx(sum, y, z, p, e);
            z = v[n - 1];
            y = v[0] -= mx(sum, y, z, p, e);
            sum -= delta;
        } while (--rounds);
    }
}

TEST(Xxtea, AgreesWithReferenceOnRandomData) {
    std::mt19937 rng(11);
    for (int n = 2; n < 40; ++n) {
        std::vector<uint32_t> a(n);
        for (auto& x : a) x = static_cast<uint32_t>(rng());
        uint32_t k[4];
        for (auto& x : k) x = static_cast<uint32_t>(rng());
        std::vector<uint32_t> b = a;
        ReferenceBtea(b.data(), n, k);
        Xxtea::EncryptWords(a, {k[0], k[1], k[2], k[3]});
        ASSERT_EQ(a, b) << n;
        ReferenceBtea(b.data(), -n, k);
        Xxtea::DecryptWords(a, {k[0], k[1], k[2], k[3]});
        ASSERT_EQ(a, b) << n;
    }
}

TEST(Xxtea, ByteFormWithLengthWord) {
    const Bytes five = {'h', 'e', 'l', 'l', 'o'};
    Bytes c = Xxtea::Encrypt(five, "some key");
    ASSERT_EQ(c.size(), 12u);
    // The third word deciphers to the plaintext length.
    std::vector<uint32_t> w = Words(c);
    Xxtea::DecryptWords(w, Xxtea::MakeKey("some key"));
    EXPECT_EQ(w[2], 5u);
    EXPECT_EQ(w[0], 0x6c6c6568u);
    EXPECT_EQ(w[1], 0x6fu);

    auto back = Xxtea::Decrypt(c, "some key");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, five);
    EXPECT_FALSE(Xxtea::Decrypt(c, "other key").has_value());

    EXPECT_TRUE(Xxtea::Encrypt({}, "k").empty());
    auto empty = Xxtea::Decrypt({}, "k");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(Xxtea, KeyIsCutOrPaddedTo16Bytes) {
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::string shortKey = "abc";
    std::string padded = shortKey + std::string(13, '\0');
    EXPECT_EQ(Xxtea::Encrypt(data, shortKey), Xxtea::Encrypt(data, padded));
    EXPECT_EQ(Xxtea::Encrypt(data, "0123456789abcdefXYZ"), Xxtea::Encrypt(data, "0123456789abcdef!!"));
}

TEST(Xxtea, ShortOrDamagedCiphertext) {
    // One word is not deciphered; it passes the length test only when it reads 0.
    EXPECT_FALSE(Xxtea::Decrypt(Bytes{1, 0, 0, 0}, "k").has_value());
    auto zero = Xxtea::Decrypt(Bytes{0, 0, 0, 0}, "k");
    ASSERT_TRUE(zero.has_value());
    EXPECT_TRUE(zero->empty());
    // Truncation and a flipped byte fail the length test (with this data).
    Bytes c = Xxtea::Encrypt(Bytes(100, 7), "k");
    EXPECT_FALSE(Xxtea::Decrypt(std::span(c).first(c.size() - 4), "k").has_value());
    c[c.size() - 1] ^= 0x80;
    EXPECT_FALSE(Xxtea::Decrypt(c, "k").has_value());
}

}  // namespace
}  // namespace angler
