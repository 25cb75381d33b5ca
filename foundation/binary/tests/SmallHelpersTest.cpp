// ToKMG, GetSelfXorBytes, Random, the type registry and Converter.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/binary/Assembly.h"
#include "foundation/binary/ByteExtensions.h"
#include "foundation/binary/Encryption.h"
#include "foundation/binary/Random.h"
#include "foundation/util/Converter.h"

namespace angler {
namespace {

using GameEngine::Utility::Converter;
using GameEngine::Utility::Encoding;

TEST(ByteExtensions, ToKMG) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0B"},          {1023, "1023B"},     {1024, "1K"},          {1536, "1.5K"},
        {1048576, "1M"},    {1610612736, "1.5G"}, {-5, "-5B"},          {1025, "1K"},
        {1024 + 10, "1.01K"}, {int64_t{5} << 30, "5G"},
    };
    for (auto& [bytes, text] : cases) EXPECT_EQ(ByteExtensions::ToKMG(bytes), text) << bytes;
}

TEST(Encryption, SelfXorTwiceRestores) {
    std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<uint8_t> original = data;
    const std::vector<uint8_t> key = {0xAA, 0x55, 0x0F};
    GameEngine::Utility::Encryption::GetSelfXorBytes(data, key);
    EXPECT_EQ(data[3], 4 ^ 0xAA);
    GameEngine::Utility::Encryption::GetSelfXorBytes(data, key);
    EXPECT_EQ(data, original);
    // Out-of-range lengths and empty keys change nothing.
    GameEngine::Utility::Encryption::GetSelfXorBytes(data, 0, 8, key);
    GameEngine::Utility::Encryption::GetSelfXorBytes(data, 0, -1, key);
    GameEngine::Utility::Encryption::GetSelfXorBytes(data, {});
    EXPECT_EQ(data, original);
}

TEST(Random, SeededSequenceRepeats) {
    std::vector<uint8_t> a(16), b(16);
    GameEngine::Utility::Random::Seed(42);
    GameEngine::Utility::Random::GetRandomBytes(a);
    GameEngine::Utility::Random::Seed(42);
    GameEngine::Utility::Random::GetRandomBytes(b);
    EXPECT_EQ(a, b);
}

struct Widget : IReference {
    void Clear() override {}
};
struct AbstractThing : IReference {};

TEST(Assembly, GetTypeByRegisteredNames) {
    using GameEngine::Utility::Assembly;
    const Type& t = Assembly::Register<Widget>("WidgetAlias");
    EXPECT_EQ(t.Name(), "Widget");
    EXPECT_EQ(Assembly::GetType("Widget"), &t);
    EXPECT_EQ(Assembly::GetType("WidgetAlias"), &t);
    EXPECT_EQ(Assembly::GetType(t.FullName()), &t);
    EXPECT_EQ(Assembly::GetType("widget"), nullptr);  // case-sensitive
    EXPECT_EQ(Assembly::GetType("NoSuchType"), nullptr);
    EXPECT_TRUE(t.CanCreateReference());
    EXPECT_FALSE(Type::Get<AbstractThing>().CanCreateReference());
    EXPECT_THROW(Type::Get<AbstractThing>().CreateReference(), std::invalid_argument);
}

TEST(Converter, StringsAndBytes) {
    const std::vector<uint8_t> fish = {'x', 0xE9, 0xB1, 0xBC, 'y'};
    EXPECT_EQ(Converter::GetString(fish, 1, 3), "鱼");
    EXPECT_EQ(Converter::GetString({}, 0, 0), "");
    EXPECT_THROW(Converter::GetString(fish, 3, 5), std::out_of_range);
    EXPECT_THROW(Converter::GetString(fish, 0, 1, nullptr), std::invalid_argument);
    EXPECT_EQ(Converter::GetString(fish, 0, 2, Encoding::ASCII()), "x\xEF\xBF\xBD");

    std::vector<uint8_t> buf(8, 0);
    EXPECT_EQ(Converter::GetBytes("鱼a", buf), 4);
    EXPECT_EQ(buf[0], 0xE9);
    EXPECT_EQ(Converter::GetBytes("鱼", Encoding::Unicode(), buf, 2), 2);
    EXPECT_EQ(buf[2], 0x7C);  // U+9C7C little-endian
    EXPECT_EQ(buf[3], 0x9C);
    std::vector<uint8_t> tiny(2);
    EXPECT_THROW(Converter::GetBytes("abc", tiny), std::length_error);
}

TEST(Converter, Utf8ReplacementFollowsMaximalSubparts) {
    const std::pair<std::vector<uint8_t>, std::string> cases[] = {
        {{0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62}, "a\uFFFD\uFFFD\uFFFDb"},
        {{0xED, 0xA0, 0x80}, "\uFFFD\uFFFD\uFFFD"},  // surrogate half
        {{0xC0, 0xAF}, "\uFFFD\uFFFD"},              // overlong
        {{0xE9, 0xB1}, "\uFFFD"},                    // truncated at the end
    };
    for (auto& [in, out] : cases) EXPECT_EQ(Converter::DecodeUtf8(in), out);
}

}  // namespace
}  // namespace angler
