// The envelope: header handling, key construction, seal/open, Xor256 and the bundle streams.
#include "foundation/crypto/EncryptConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "foundation/crypto/Envelope.h"
#include "foundation/crypto/XorEncrypt.h"
#include "foundation/crypto/Xxtea.h"

namespace angler {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Iota(size_t n) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), uint8_t{0});
    return b;
}

TEST(EncryptConfig, FixedValues) {
    EXPECT_EQ(EncryptConfig::MagicCode().size(), 24u);
    EXPECT_EQ(EncryptConfig::MagicCodeStr().size(), 24u);
    for (uint8_t b : EncryptConfig::MagicCode()) EXPECT_LT(b, 0x80);  // ASCII: the key text is exact
    EXPECT_EQ(EncryptConfig::Salt().size(), 4u);
    std::string sep(1, EncryptConfig::Separator());
    EXPECT_EQ(EncryptConfig::GetKey("lua"), EncryptConfig::Salt() + sep + "lua" + sep + EncryptConfig::MagicCodeStr());
    EXPECT_EQ(EncryptConfig::GetKey(""), EncryptConfig::Salt() + sep + sep + EncryptConfig::MagicCodeStr());
}

TEST(EncryptConfig, HeaderOperations) {
    Bytes withHeader = EncryptConfig::AddMagicHeader({});
    EXPECT_EQ(withHeader, Bytes(EncryptConfig::MagicCode().begin(), EncryptConfig::MagicCode().end()));
    EXPECT_EQ(EncryptConfig::RemoveMagicHeader(Iota(24)), Iota(24));
    EXPECT_EQ(EncryptConfig::RemoveMagicHeader(Iota(25)), Bytes{24});
    EXPECT_EQ(EncryptConfig::RemoveMagicHeader(Iota(10)), Iota(10));
    Bytes body = {9, 8, 7};
    EXPECT_EQ(EncryptConfig::RemoveMagicHeader(EncryptConfig::AddMagicHeader(body)), body);
}

TEST(Envelope, SealAndOpen) {
    Bytes plain = Iota(77);
    Bytes sealed = Envelope::Seal(plain, "catalogue");
    ASSERT_EQ(sealed.size(), 24u + 4 * (20 + 1));
    EXPECT_TRUE(std::equal(EncryptConfig::MagicCode().begin(), EncryptConfig::MagicCode().end(), sealed.begin()));
    EXPECT_EQ(Envelope::Open(sealed, "catalogue"), plain);
    EXPECT_FALSE(Envelope::Open(sealed, "other").has_value());
    // The header is not compared: any 24 bytes in front do.
    Bytes other = sealed;
    other[0] ^= 0xFF;
    EXPECT_EQ(Envelope::Open(other, "catalogue"), plain);
    // The startup script's form: bare ciphertext.
    Bytes bare = Envelope::Seal(plain, "launch", false);
    EXPECT_EQ(bare, Xxtea::Encrypt(plain, EncryptConfig::GetKey("launch")));
    EXPECT_EQ(Envelope::Open(bare, "launch", false), plain);
}

TEST(Envelope, EmptyFileRoundTrips) {
    Bytes sealed = Envelope::Seal({}, "lua");
    EXPECT_EQ(sealed.size(), 24u);
    auto opened = Envelope::Open(sealed, "lua");
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->empty());
    // Any other 24 bytes go to the cipher unchanged, as short data does.
    EXPECT_FALSE(Envelope::Open(Iota(24), "lua").has_value());
}

TEST(XorEncrypt, ChangesExactlyBytes64To127) {
    Bytes a127 = Iota(127);
    XorEncrypt::Xor256(a127, "bundle");
    EXPECT_EQ(a127, Iota(127));

    Bytes a = Iota(200);
    XorEncrypt::Xor256(a, "bundle");
    std::string k = EncryptConfig::GetKey("bundle");
    for (size_t p = 0; p < a.size(); ++p) {
        uint8_t expect = static_cast<uint8_t>(p);
        if (p >= 64 && p < 128) expect ^= static_cast<uint8_t>(k[p % k.size()]);
        ASSERT_EQ(a[p], expect) << p;
    }
    XorEncrypt::Xor256(a, "bundle");
    EXPECT_EQ(a, Iota(200));
    XorEncrypt::Xor256(a, "");
    EXPECT_EQ(a, Iota(200));
}

TEST(XorEncrypt, StreamsUnscrambleTheFirstRead) {
    Bytes file = Iota(600);
    Bytes scrambled = file;
    XorEncrypt::Xor256(scrambled, "b1");

    auto path = std::filesystem::temp_directory_path() / "angler_xor_stream_test.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(scrambled.data()), static_cast<std::streamsize>(scrambled.size()));
    }
    AssetBundleEncryptStream fs(path.string(), "b1");
    AssetBundleEncryptMemoryStream ms(scrambled, "b1");
    Bytes f1(256), m1(256), f2(256), m2(256);
    EXPECT_EQ(fs.Read(f1, 0, 256), 256);
    EXPECT_EQ(ms.Read(m1, 0, 256), 256);
    EXPECT_EQ(f1, Bytes(file.begin(), file.begin() + 256));
    EXPECT_EQ(m1, f1);
    // The second read starts at 256: bytes come back as they are.
    EXPECT_EQ(fs.Read(f2, 0, 256), 256);
    EXPECT_EQ(ms.Read(m2, 0, 256), 256);
    EXPECT_EQ(f2, Bytes(scrambled.begin() + 256, scrambled.begin() + 512));
    EXPECT_EQ(m2, f2);
    std::filesystem::remove(path);
    EXPECT_THROW(AssetBundleEncryptStream("/nonexistent/file", "b1"), std::system_error);
}

}  // namespace
}  // namespace angler
