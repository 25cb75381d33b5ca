// StringUtils, StringUtility helpers, ColorUtils, EnumUtils and IdWorker.
#include "foundation/util/StringUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "foundation/util/ColorUtils.h"
#include "foundation/util/EnumUtils.h"
#include "foundation/util/IdWorker.h"
#include "foundation/util/StringUtility.h"

namespace angler {

enum class Fish : int32_t { Carp = 1, Pike = 2, Eel = 4 };
template <>
struct EnumNames<Fish> {
    static std::string_view TypeName() { return "Fish"; }
    static std::span<const EnumEntry<Fish>> Entries() {
        static const EnumEntry<Fish> entries[] = {
            {"Carp", Fish::Carp, "鲤鱼"}, {"Pike", Fish::Pike}, {"Eel", Fish::Eel, "eel fish"}};
        return entries;
    }
};

namespace {
using Vmx::ColorUtils;
using Vmx::StringUtils;

// Collects engine log messages of the main thread while alive.
class EngineLogCapture {
public:
    EngineLogCapture() {
        engine::Application::SetMainThread();
        id_ = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType t) { lines.push_back({m, t}); });
    }
    ~EngineLogCapture() { engine::Application::RemoveLogMessageReceived(id_); }
    bool Contains(std::string_view text) const {
        for (const auto& l : lines) {
            if (l.first.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::pair<std::string, engine::LogType>> lines;

private:
    int id_ = 0;
};

// --- Base64 (RFC 4648 section 10 vectors) -----------------------------------------------------------

TEST(Base64, StandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(StringUtils::StringToBase64(plain), encoded) << plain;
        if (*plain != '\0') EXPECT_EQ(StringUtils::Base64ToString(encoded), plain) << encoded;
    }
}

TEST(Base64, RoundTripsUtf8AndAllBytes) {
    EXPECT_EQ(StringUtils::Base64ToString(StringUtils::StringToBase64("日志 ✓ {0}")), "日志 ✓ {0}");
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> back;
    ASSERT_TRUE(StringUtils::Base64Decode(StringUtils::Base64Encode(all), back));
    EXPECT_EQ(back, all);
}

TEST(Base64, RejectsWhatIsNotBase64) {
    EngineLogCapture log;
    EXPECT_EQ(StringUtils::Base64ToString("abc"), "");  // length 3: silent
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(StringUtils::Base64ToString("ab!d"), "");  // outside the alphabet: reported
    EXPECT_TRUE(log.Contains("不匹配: ab!d"));
    EXPECT_EQ(StringUtils::Base64ToString("A==="), "");  // matches the pattern, bad padding
    EXPECT_EQ(StringUtils::Base64ToString("Zg=a"), "");
    EXPECT_EQ(StringUtils::Base64ToString("/w=="), "");  // 0xFF alone is not UTF-8
}

// --- JSON pretty-printer ------------------------------------------------------------------------------------

TEST(FormatJsonString, NestedArrayGivesSevenLines) {
    EXPECT_EQ(StringUtils::FormatJsonString("[1,[2,3]]"), "[\n\t1,\n\t[\n\t\t2,\n\t\t3\n\t]\n]\n");
}

TEST(FormatJsonString, ObjectsAndDroppedWhiteSpace) {
    EXPECT_EQ(StringUtils::FormatJsonString("{\"a\":\t1,\r\n\"b\":{}}"),
              "{\n\t\"a\":1,\n\t\"b\":\n\t{\n\t}\n}\n");
}

TEST(FormatJsonString, StrayAndMismatchedClosersAreSkipped) {
    // Neither crashes; the bad bracket is dropped.
    EXPECT_EQ(StringUtils::FormatJsonString("]1"), "1");
    EXPECT_EQ(StringUtils::FormatJsonString("[1}]"), "[\n\t1\n]\n");
}

// --- small conversions ---------------------------------------------------------------------------------------

TEST(StringUtils, WrapForms) {
    EXPECT_EQ(StringUtils::Wrap("a\\nb"), "a\nb");
    EXPECT_EQ(StringUtils::WrapSlash("a\\b\\\\c"), "abc");
    EXPECT_EQ(StringUtils::WrapSpace("a\\u3000b"), "a\u3000b");
    EXPECT_EQ(StringUtils::FormatStr("x\\ny\\u3000"), "x\nyu3000");  // the slash goes before WrapSpace
}

TEST(StringUtils, SplitStringFromNum) {
    EXPECT_EQ(StringUtils::SplitStringFromNum("abcdefg", 3), (std::vector<std::string>{"ab", "cd", "efg"}));
    EXPECT_EQ(StringUtils::SplitStringFromNum("ab", 5), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(StringUtils::SplitStringFromNum("中文字符", 2), (std::vector<std::string>{"中文", "字符"}));
    EXPECT_TRUE(StringUtils::SplitStringFromNum("", 2).empty());
}

TEST(StringUtils, SubString) {
    EXPECT_EQ(StringUtils::SubString("鱼abc", 1, 2), "ab");
    EXPECT_EQ(StringUtils::SubString("", 3, 3), "");
    EXPECT_THROW(StringUtils::SubString("abc", 2, 5), std::out_of_range);
}

TEST(StringUtils, IntegerParsing) {
    EXPECT_EQ(StringUtils::ToInt32(" -12 "), -12);
    EXPECT_EQ(StringUtils::ToInt32(""), 0);
    EXPECT_EQ(StringUtils::ToUint32("4294967295"), 4294967295u);
    EXPECT_EQ(StringUtils::ToInt32("ff", 16), 255);
    EXPECT_EQ(StringUtils::ToInt32("0xFFFFFFFF", 16), -1);
    EXPECT_EQ(StringUtils::ToInt32("101", 2), 5);
    EXPECT_THROW(StringUtils::ToInt32("12z", 16), std::invalid_argument);
    EXPECT_THROW(StringUtils::ToInt32("1", 3), std::invalid_argument);
    EXPECT_EQ(StringUtils::ToInt64("-9000000000"), -9000000000LL);
    EXPECT_THROW(StringUtils::ToInt64("9x"), std::invalid_argument);
    EXPECT_DOUBLE_EQ(StringUtils::ToDouble("2.5e3"), 2500.0);
    EXPECT_FLOAT_EQ(StringUtils::ToFloat("0.1"), 0.1f);
    EXPECT_THROW(StringUtils::ToDouble("abc"), std::invalid_argument);
}

TEST(StringUtils, ToBool) {
    EXPECT_TRUE(StringUtils::ToBool("", true));
    EXPECT_TRUE(StringUtils::ToBool("1", false));
    EXPECT_TRUE(StringUtils::ToBool("  TRUE ", false));
    EXPECT_FALSE(StringUtils::ToBool("yes", true));
    EXPECT_FALSE(StringUtils::ToBool("0", true));
}

TEST(StringUtils, RichText) {
    EXPECT_EQ(StringUtils::SetRichTextColor("x", ColorUtils::Red), "<color=\"#ff0000ff\">x</color>");
    EXPECT_EQ(StringUtils::SetRichTextColor("x", "#00ff00"), "<color=\"#00ff00ff\">x</color>");
    EXPECT_EQ(StringUtils::SetRichTextSize("x", 24), "<size=24>x</size>");
    EXPECT_EQ(StringUtils::SetRichTextBold("x"), "<b>x</b>");
    EXPECT_EQ(StringUtils::SetRichTextItalic("x"), "<i>x</i>");
    const Vmx::RichTextStyle styles[] = {{"b", ""}, {"unknown", ""}, {"size", "12"}, {"I", ""}};
    EXPECT_EQ(StringUtils::SetRichText("x", styles), "<b>x</b><size=12>x</size>");
    EXPECT_EQ(StringUtils::SetRichText("x", {}), "x");
}

TEST(StringUtils, ChineseChecks) {
    EXPECT_TRUE(StringUtils::CheckStringChineseReg("abc中"));
    EXPECT_FALSE(StringUtils::CheckStringChineseReg("abc。"));
    EXPECT_TRUE(StringUtils::IsOnlyContainsChinese("中文"));
    EXPECT_TRUE(StringUtils::IsOnlyContainsChinese(""));
    EXPECT_FALSE(StringUtils::IsOnlyContainsChinese("中a"));
}

TEST(StringUtils, FormatDateSize) {
    const std::pair<float, const char*> cases[] = {
        {1024.0f, "1024.00B"},       {1536.0f, "1.50KB"},       {1048576.0f, "1024.00KB"},
        {1048577.0f, "1.00MB"},      {0.0f, "0.00B"},           {3.0f * 1073741824.0f, "3.00GB"},
        {1288490188.8f, "1.20GB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(StringUtils::FormatDateSize(bytes, 2), text) << bytes;
    EXPECT_EQ(StringUtils::FormatDateSize(2560.0f, 0), "2.00KB");  // 2.5 to even
    EXPECT_EQ(StringUtils::FormatDateSize(3584.0f, 0), "4.00KB");  // 3.5 to even
    EXPECT_THROW(StringUtils::FormatDateSize(1.0f, 16), std::out_of_range);
}

TEST(StringUtils, StringReplaceInOrder) {
    const std::string from[] = {"a", "", "b", "c"};
    const std::string to[] = {"b", "x", "c"};
    EXPECT_EQ(StringUtils::StringReplace("abc", from, to), "ccc");
}

TEST(StringUtils, GetEnum) {
    EngineLogCapture log;
    EXPECT_EQ(StringUtils::GetEnum("Pike", Fish::Carp), Fish::Pike);
    EXPECT_EQ(StringUtils::GetEnum("4", Fish::Carp), Fish::Eel);
    EXPECT_EQ(static_cast<int>(StringUtils::GetEnum("Carp, Eel", Fish::Pike)), 5);
    EXPECT_EQ(static_cast<int>(StringUtils::GetEnum("\tCarp,\r\nEel\v", Fish::Pike)), 5);  // any ASCII blank
    EXPECT_EQ(StringUtils::GetEnum("", Fish::Pike), Fish::Pike);
    EXPECT_EQ(StringUtils::GetEnum("pike", Fish::Carp), Fish::Carp);  // letter case counts
    EXPECT_TRUE(log.Contains("pike"));
}

TEST(StringUtils, RedactUrlDropsUserInfoQueryAndFragment) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:secret@cdn.example.com:8443/res/a.bundle?token=abc#x", "https://cdn.example.com:8443/res/a.bundle"},
        {"http://127.0.0.1/v/Version.bytes", "http://127.0.0.1/v/Version.bytes"},
        {"http://u@host?k=v", "http://host"},
        {"file:///data/a.txt", "file:///data/a.txt"},
        {"/local/path?x=1", "/local/path"},
        {"ftp://a@b@host/p", "ftp://host/p"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(StringUtils::RedactUrl(in), out) << in;
}

// --- StringUtility helpers -------------------------------------------------------------------------------------

TEST(StringUtility, Helpers) {
    EXPECT_EQ(StringUtility::StringToStringList(" a, ,b ,,c", ','), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(StringUtility::StringToStringList("", ',').empty());
    EXPECT_TRUE(StringUtility::StringToBool("2"));
    EXPECT_FALSE(StringUtility::StringToBool(0));
    EXPECT_FALSE(StringUtility::StringToBool(nullptr));
    EXPECT_THROW(StringUtility::StringToBool("x"), std::invalid_argument);
    EXPECT_THROW(StringUtility::StringToBool(int64_t(1) << 40), std::out_of_range);
    EXPECT_EQ(StringUtility::RemoveFirstChar("鱼ab"), "ab");
    EXPECT_EQ(StringUtility::RemoveLastChar("ab鱼"), "ab");
    EXPECT_EQ(StringUtility::RemoveLastChar(""), "");
    EXPECT_EQ(StringUtility::RemoveExtension("a.b.c"), "a.b");
    EXPECT_EQ(StringUtility::RemoveExtension("abc"), "abc");
}

TEST(StringUtility, NameToEnum) {
    EXPECT_EQ(StringUtility::NameToEnum<Fish>("Eel"), Fish::Eel);
    try {
        StringUtility::NameToEnum<Fish>("Shark");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Enum Fish is not defined name Shark");
    }
}

// --- colours, enums, ids ------------------------------------------------------------------------------------------

TEST(ColorUtils, HexBothWays) {
    EXPECT_EQ(ColorUtils::ColorToHex(ColorUtils::Red), "ff0000ff");
    EXPECT_EQ(ColorUtils::ColorToHex(ColorUtils::Grey), "808080ff");
    EXPECT_EQ(ColorUtils::HexToColor("ff0000"), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(ColorUtils::HexToColor("#80"), engine::Color(128 / 255.0f, 1, 1, 1));
    EXPECT_EQ(ColorUtils::HexToColor("abc"), engine::Color(171 / 255.0f, 1, 1, 1));
    EXPECT_EQ(ColorUtils::HexToColor("00000080"), engine::Color(0, 0, 0, 128 / 255.0f));
    EXPECT_THROW(ColorUtils::HexToColor("zz"), std::invalid_argument);
    EXPECT_EQ(ColorUtils::Color(255, 0, 51, 255), engine::Color(1, 0, 0.2f, 1));
    EXPECT_FLOAT_EQ(ColorUtils::GetHDRColorBrightness(engine::Color(0.5f, 2.5f, 1, 9)), 2.5f);
}

TEST(EnumUtils, Descriptions) {
    EXPECT_EQ(Vmx::EnumUtils::ToDescription(Fish::Carp), "鲤鱼");
    EXPECT_EQ(Vmx::EnumUtils::ToDescription(Fish::Pike), "Pike");
    EXPECT_EQ(Vmx::EnumUtils::ToDescription(static_cast<Fish>(3)), "3");  // a flag combination
    EXPECT_EQ(Vmx::EnumUtils::GetEnumDescription<Fish>(4), "eel fish");
}

TEST(IdWorker, LowNibbleAndTimeOrder) {
    for (int i = 0; i < 200; ++i) {
        int64_t id = IdWorker::NextId();
        EXPECT_GE(id & 15, 1);
        EXPECT_LE(id & 15, 14);
        std::string s = IdWorker::IdString();
        EXPECT_NE(s.back(), '0');
        EXPECT_NE(s.back(), 'f');
    }
    int64_t a = IdWorker::NextId() >> 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    int64_t b = IdWorker::NextId() >> 4;
    EXPECT_GT(b, a);
    int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    EXPECT_LE(nowMs - b, 1000);
}

}  // namespace
}  // namespace angler
