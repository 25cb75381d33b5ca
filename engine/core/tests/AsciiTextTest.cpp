#include "engine/core/AsciiText.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

using namespace std::string_literals;

TEST(AsciiText, TrimTable) {
    struct Case {
        const char* name;
        std::string in, both, start, end;
    };
    const Case cases[] = {
        {"empty", "", "", "", ""},
        {"all blanks", " \t\n\v\f\r ", "", "", ""},
        {"space", " a ", "a", "a ", " a"},
        {"tab", "\ta\t", "a", "a\t", "\ta"},
        {"line feed", "\na\n", "a", "a\n", "\na"},
        {"vertical tab", "\va\v", "a", "a\v", "\va"},
        {"form feed", "\fa\f", "a", "a\f", "\fa"},
        {"carriage return", "\ra\r", "a", "a\r", "\ra"},
        {"embedded blanks kept", "  a b\t\nc  ", "a b\t\nc", "a b\t\nc  ", "  a b\t\nc"},
        // U+00A0 (C2 A0), U+3000 (E3 80 80) and a lone 0x85 are not ASCII blanks.
        {"high bytes untouched", "\xC2\xA0x\xE3\x80\x80", "\xC2\xA0x\xE3\x80\x80", "\xC2\xA0x\xE3\x80\x80",
         "\xC2\xA0x\xE3\x80\x80"},
        {"high bytes inside blanks", " \x85 \xFF ", "\x85 \xFF", "\x85 \xFF ", " \x85 \xFF"},
        {"NUL is no blank", "\0 a"s, "\0 a"s, "\0 a"s, "\0 a"s},
        {"nothing to trim", "abc", "abc", "abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimAscii(c.in), c.both) << c.name;
        EXPECT_EQ(TrimAsciiStart(c.in), c.start) << c.name;
        EXPECT_EQ(TrimAsciiEnd(c.in), c.end) << c.name;
    }
}

TEST(AsciiText, TrimReturnsAViewIntoTheInput) {
    const std::string text = "  ab  ";
    const std::string_view t = TrimAscii(text);
    EXPECT_EQ(t.data(), text.data() + 2);
    EXPECT_EQ(TrimAscii(std::string_view(text).substr(0, 2)).data(), text.data() + 2);  // empty, at the end
}

TEST(AsciiText, TrimWithANarrowerSetKeepsTheOtherBlanks) {
    EXPECT_EQ(TrimAscii("\v\t a \r\n\f", " \t\r\n"), "\v\t a \r\n\f");
    EXPECT_EQ(TrimAscii("\t a \r\n", " \t\r\n"), "a");
    EXPECT_EQ(TrimAsciiStart("\n a", " "), "\n a");
    EXPECT_EQ(TrimAsciiEnd("a \n", "\n"), "a ");
}

TEST(AsciiText, SpaceTestIsTheSixAsciiBlanksForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool blank = b == ' ' || (b >= '\t' && b <= '\r');
        EXPECT_EQ(IsAsciiSpace(c), blank) << b;
        EXPECT_EQ(kAsciiSpaces.find(c) != std::string_view::npos, blank) << b;
    }
}

TEST(AsciiText, CaseFoldingChangesOnlyAsciiLetters) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const char lower = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : c;
        const char upper = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c;
        EXPECT_EQ(ToLowerAscii(c), lower) << b;
        EXPECT_EQ(ToUpperAscii(c), upper) << b;
    }
    EXPECT_EQ(ToLowerAscii("Updater/Res/UI/Main.PNG \xC3\x89"), "updater/res/ui/main.png \xC3\x89");
    EXPECT_EQ(ToUpperAscii("d41d8cd9-\xC3\xA9"), "D41D8CD9-\xC3\xA9");
    EXPECT_EQ(ToLowerAscii(""), "");
    EXPECT_EQ(ToLowerAscii("a\0B"s), "a\0b"s);
}

TEST(AsciiText, CaseBlindCompareTable) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of CompareIgnoreCaseAscii(a, b)
    };
    const Case cases[] = {
        {"", "", 0},
        {"Content-Type", "content-type", 0},
        {"TRUE", "true", 0},
        {"a", "B", -1},  // folded: 'a' < 'b' (raw bytes would say 'B' < 'a')
        {"Z", "a", 1},
        {"abc", "ABCD", -1},
        {"abcd", "ABC", 1},
        {"", "a", -1},
        {"\xC3\x89", "\xC3\xA9", -1},  // É and é differ: no Unicode folding
        {"\x80", "a", 1},              // high bytes order as unsigned
        {"[", "a", -1},                // '[' (0x5B) sits between the cases: compared after folding
        {"@", "`", -1},
    };
    for (const auto& c : cases) {
        const int got = CompareIgnoreCaseAscii(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " vs " << c.b;
        const int back = CompareIgnoreCaseAscii(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.order) << c.b << " vs " << c.a;
        EXPECT_EQ(EqualsIgnoreCaseAscii(c.a, c.b), c.order == 0) << c.a << " vs " << c.b;
    }
}

TEST(AsciiText, StartsWithIgnoringCase) {
    EXPECT_TRUE(StartsWithIgnoreCaseAscii("HTTP/1.1 200 OK", "http/"));
    EXPECT_TRUE(StartsWithIgnoreCaseAscii("Bytes=0-", "bytes="));
    EXPECT_TRUE(StartsWithIgnoreCaseAscii("x", ""));
    EXPECT_FALSE(StartsWithIgnoreCaseAscii("byte", "bytes="));
    EXPECT_FALSE(StartsWithIgnoreCaseAscii(" bytes=", "bytes="));
}

// The helpers are usable where a constant is needed.
static_assert(TrimAscii("  x  ") == "x");
static_assert(IsAsciiSpace('\v') && !IsAsciiSpace('\0') && !IsAsciiSpace(static_cast<char>(0xA0)));
static_assert(EqualsIgnoreCaseAscii("Range", "RANGE") && !EqualsIgnoreCaseAscii("Range", "Rang"));

}  // namespace
}  // namespace engine
