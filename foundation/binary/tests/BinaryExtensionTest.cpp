// Byte tables of the 7-bit integers and scrambled strings, and their failure cases.
#include "foundation/binary/BinaryExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/binary/BinaryErrors.h"

namespace angler {
namespace {

using Bytes = std::vector<uint8_t>;

struct IntCase {
    const char* name;
    bool wide;  // 64-bit form
    int64_t value;
    Bytes bytes;
};

const IntCase kIntCases[] = {
    {"zero", false, 0, {0x00}},
    {"127", false, 127, {0x7F}},
    {"128", false, 128, {0x80, 0x01}},
    {"300", false, 300, {0xAC, 0x02}},
    {"16383", false, 16383, {0xFF, 0x7F}},
    {"16384", false, 16384, {0x80, 0x80, 0x01}},
    {"int32 max", false, INT32_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
    {"int32 -1", false, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    {"int32 min", false, INT32_MIN, {0x80, 0x80, 0x80, 0x80, 0x08}},
    {"int64 zero", true, 0, {0x00}},
    {"int64 300", true, 300, {0xAC, 0x02}},
    {"int64 2^35", true, int64_t{1} << 35, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
    {"int64 -1", true, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    {"int64 max", true, INT64_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
};

struct StrCase {
    const char* name;
    std::string text;
    Bytes key;
    Bytes bytes;
};

const StrCase kStrCases[] = {
    {"empty", "", {1, 2, 3, 4}, {0x00}},
    {"1-byte key", "ab", {0x20}, {0x02, 'a' ^ 0x20, 'b' ^ 0x20}},
    {"4-byte key", "abcde", {1, 2, 3, 4}, {0x05, 'a' ^ 1, 'b' ^ 2, 'c' ^ 3, 'd' ^ 4, 'e' ^ 1}},
    {"utf-8 bytes scrambled", "\xE9\xB1\xBC", {0xFF}, {0x03, 0xE9 ^ 0xFF, 0xB1 ^ 0xFF, 0xBC ^ 0xFF}},
};

TEST(BinaryExtension, IntegersMatchByteTable) {
    for (const auto& c : kIntCases) {
        SCOPED_TRACE(c.name);
        BinaryWriter w;
        if (c.wide) BinaryExtension::Write7BitEncodedInt64(w, c.value);
        else BinaryExtension::Write7BitEncodedInt32(w, static_cast<int32_t>(c.value));
        EXPECT_EQ(w.Data(), c.bytes);
        BinaryReader r(c.bytes);
        int64_t back = c.wide ? BinaryExtension::Read7BitEncodedInt64(r) : BinaryExtension::Read7BitEncodedInt32(r);
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

TEST(BinaryExtension, ScrambledStringsMatchByteTable) {
    for (const auto& c : kStrCases) {
        SCOPED_TRACE(c.name);
        BinaryWriter w;
        BinaryExtension::WriteEncryptedString(w, c.text, c.key);
        EXPECT_EQ(w.Data(), c.bytes);
        BinaryReader r(c.bytes);
        EXPECT_EQ(BinaryExtension::ReadEncryptedString(r, c.key), c.text);
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

// Input goes on after the limit in every case, so only the length rule (not the end of the data)
// can stop the read.
TEST(BinaryExtension, Int32RefusesASixthByte) {
    const Bytes cases[] = {
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},              // a sixth byte would end the number
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},  // a longer run, ended later
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        BinaryReader r(bytes);
        try {
            BinaryExtension::Read7BitEncodedInt32(r);
            ADD_FAILURE() << "accepted more than five bytes";
        } catch (const EndOfStreamError&) {
            ADD_FAILURE() << "read past the fifth byte to the end of the data";
        } catch (const IOError& e) {
            EXPECT_STREQ(e.what(), "The 7 bit encoded integer is too large.");
        }
        EXPECT_EQ(r.Position(), 5u);
    }
}

TEST(BinaryExtension, Int64StopsBeforeAnEleventhByte) {
    Bytes run(12, 0x80);
    run.push_back(0x01);
    BinaryReader r(run);
    try {
        BinaryExtension::Read7BitEncodedInt64(r);
        ADD_FAILURE() << "accepted more than ten bytes";
    } catch (const EndOfStreamError&) {
        ADD_FAILURE() << "read past the tenth byte to the end of the data";
    } catch (const IOError& e) {
        EXPECT_STREQ(e.what(), "The 7 bit encoded integer is too large.");
    }
    EXPECT_EQ(r.Position(), 10u);
}

TEST(BinaryExtension, TruncatedDataIsEndOfStream) {
    const Bytes cases[] = {{}, {0x80}, {0xFF, 0xFF}};
    for (const auto& b : cases) {
        BinaryReader r32(b), r64(b);
        EXPECT_THROW(BinaryExtension::Read7BitEncodedInt32(r32), EndOfStreamError);
        EXPECT_THROW(BinaryExtension::Read7BitEncodedInt64(r64), EndOfStreamError);
    }
    Bytes shortString = {0x05, 'a', 'b'};
    BinaryReader r(shortString);
    const Bytes key = {7};
    EXPECT_THROW(BinaryExtension::ReadEncryptedString(r, key), EndOfStreamError);
}

TEST(BinaryExtension, ScrambledStringLengthLimit) {
    Bytes key = {9, 8, 7, 6};
    std::string s255(255, 'x');
    BinaryWriter w;
    BinaryExtension::WriteEncryptedString(w, s255, key);
    EXPECT_EQ(w.Length(), 256u);
    BinaryReader r(w.Data());
    EXPECT_EQ(BinaryExtension::ReadEncryptedString(r, key), s255);

    for (size_t n : {256u, 300u}) {
        BinaryWriter w2;
        try {
            BinaryExtension::WriteEncryptedString(w2, std::string(n, 'y'), key);
            FAIL();
        } catch (const IOError& e) {
            EXPECT_EQ(std::string(e.what()), "The string is too long.(" + std::to_string(n) + ")");
        }
        EXPECT_EQ(w2.Length(), 0u);
    }
}

TEST(BinaryExtension, PlainStrings) {
    BinaryWriter w;
    BinaryExtension::WriteString(w, "");
    EXPECT_EQ(w.Data(), Bytes{0x00});
    BinaryExtension::WriteString(w, "鱼");
    EXPECT_EQ(w.Data(), (Bytes{0x00, 0x03, 0xE9, 0xB1, 0xBC}));
    BinaryReader r(w.Data());
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.ReadString(), "鱼");
}

TEST(BinaryExtension, InvalidUtf8ReadsAsReplacement) {
    const Bytes key = {0x01};
    Bytes b = {0x02, 0xC3 ^ 0x01, 0x28 ^ 0x01};
    BinaryReader r(b);
    EXPECT_EQ(BinaryExtension::ReadEncryptedString(r, key), "\xEF\xBF\xBD(");
}

TEST(BinaryExtension, EmptyScramblingKeyIsAnArgumentError) {
    BinaryWriter w;
    EXPECT_THROW(BinaryExtension::WriteEncryptedString(w, "ab", {}), std::invalid_argument);
    EXPECT_THROW(BinaryExtension::WriteEncryptedString(w, "", {}), std::invalid_argument);
    EXPECT_EQ(w.Length(), 0u);
    Bytes b = {0x02, 'a', 'b'};
    BinaryReader r(b);
    EXPECT_THROW(BinaryExtension::ReadEncryptedString(r, {}), std::invalid_argument);
    EXPECT_EQ(r.Position(), 0u);
}

TEST(BinaryReader, HostileStringLengthDoesNotAllocate) {
    // Declares 2^31-1 bytes with 2 present: an end-of-stream error, not a 2 GiB allocation.
    Bytes b = {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a', 'b'};
    BinaryReader r(b);
    EXPECT_THROW(r.ReadString(), EndOfStreamError);
    Bytes neg = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    BinaryReader r2(neg);
    EXPECT_THROW(r2.ReadString(), IOError);
}

}  // namespace
}  // namespace angler
