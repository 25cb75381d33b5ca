// Tests of the in-memory cache: independent typed maps, removal order, typed defaults and the
// replacement log line.
#include "shell/config/MemoryCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/ShellReset.h"
#include "shell/config/tests/CaptureAppender.h"
#include "testing/ResetScope.h"

namespace angler {
namespace {

class MemoryCacheTest : public ::testing::Test {
protected:
    void SetUp() override { capture_ = testlog::Install(); }
    // The texts of the info lines the facade received.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (auto& [level, text] : capture_->lines) {
            if (level == LogMessageType::MSG_INFO) out.push_back(text);
        }
        return out;
    }
    std::shared_ptr<testlog::CaptureAppender> capture_;
    test::ResetScope reset_{&ResetShellForTests};  // last: resets before SetUp and right after TearDown
};

TEST_F(MemoryCacheTest, TypedDefaultsForUnknownKeys) {
    EXPECT_FALSE(MemoryCache::HasKey("nope"));
    EXPECT_EQ(MemoryCache::GetValue("nope", true), true);
    EXPECT_EQ(MemoryCache::GetValue("nope", false), false);
    EXPECT_EQ(MemoryCache::GetValue("nope", 42), 42);
    EXPECT_EQ(MemoryCache::GetValue("nope", 2.5f), 2.5f);
    EXPECT_EQ(MemoryCache::GetValue("nope", "fallback"), "fallback");
    auto obj = MemoryCache::GetValue("nope", MemoryCache::Object(std::string("d")));
    EXPECT_EQ(std::any_cast<std::string>(obj), "d");
    MemoryCache::RemoveKey("nope");  // nothing happens
    EXPECT_TRUE(capture_->lines.empty());
}

TEST_F(MemoryCacheTest, ReadsComeFromTheMapOfTheDefaultsType) {
    MemoryCache::SetValue("k", 7);
    EXPECT_EQ(MemoryCache::GetValue("k", 0), 7);
    EXPECT_EQ(MemoryCache::GetValue("k", false), false);  // no bool under "k"
    EXPECT_EQ(MemoryCache::GetValue("k", 1.5f), 1.5f);
    EXPECT_EQ(MemoryCache::GetValue("k", "t"), "t");
    EXPECT_FALSE(MemoryCache::GetValue("k", MemoryCache::Object()).has_value());
}

TEST_F(MemoryCacheTest, SameKeyInTwoMapsRemovesInTypeOrder) {
    MemoryCache::SetValue("both", 1);
    MemoryCache::SetValue("both", true);
    EXPECT_EQ(MemoryCache::GetValue("both", 0), 1);
    EXPECT_TRUE(MemoryCache::GetValue("both", false));
    MemoryCache::RemoveKey("both");  // bool first
    EXPECT_TRUE(MemoryCache::HasKey("both"));
    EXPECT_FALSE(MemoryCache::GetValue("both", false));
    EXPECT_EQ(MemoryCache::GetValue("both", 0), 1);
    MemoryCache::RemoveKey("both");
    EXPECT_FALSE(MemoryCache::HasKey("both"));
}

TEST_F(MemoryCacheTest, RemovalOrderAcrossAllFiveMaps) {
    MemoryCache::SetValue("k", MemoryCache::Object(std::make_shared<int>(3)));
    MemoryCache::SetValue("k", std::string("text"));
    MemoryCache::SetValue("k", 0.25f);
    MemoryCache::SetValue("k", 5);
    MemoryCache::SetValue("k", false);
    struct Step {
        bool boolLeft, intLeft, floatLeft, textLeft, objLeft;
    };
    const Step after[] = {{false, true, true, true, true},
                          {false, false, true, true, true},
                          {false, false, false, true, true},
                          {false, false, false, false, true},
                          {false, false, false, false, false}};
    for (const auto& s : after) {
        MemoryCache::RemoveKey("k");
        EXPECT_EQ(MemoryCache::GetValue("k", true), !s.boolLeft);  // default true when gone
        EXPECT_EQ(MemoryCache::GetValue("k", -1) == 5, s.intLeft);
        EXPECT_EQ(MemoryCache::GetValue("k", -1.0f) == 0.25f, s.floatLeft);
        EXPECT_EQ(MemoryCache::GetValue("k", "gone") == "text", s.textLeft);
        EXPECT_EQ(MemoryCache::GetValue("k", MemoryCache::Object()).has_value(), s.objLeft);
        EXPECT_EQ(MemoryCache::HasKey("k"), s.objLeft);
    }
}

TEST_F(MemoryCacheTest, FloatRemovedLeavesNoKey) {
    MemoryCache::SetValue("f", 1.5f);
    EXPECT_TRUE(MemoryCache::HasKey("f"));
    MemoryCache::RemoveKey("f");
    EXPECT_FALSE(MemoryCache::HasKey("f"));
}

TEST_F(MemoryCacheTest, MissingTextReadsAsTheDefault) {
    MemoryCache::SetValue("t", "stored");
    EXPECT_TRUE(MemoryCache::HasKey("t"));
    EXPECT_EQ(MemoryCache::GetValue("t", "d"), "stored");
    MemoryCache::SetValue("t", std::optional<std::string>());
    EXPECT_TRUE(MemoryCache::HasKey("t"));
    EXPECT_EQ(MemoryCache::GetValue("t", "d"), "d");
    EXPECT_EQ(MemoryCache::GetStoredString("t"), std::nullopt);
}

TEST_F(MemoryCacheTest, MissingObjectIsReturnedAsStored) {
    MemoryCache::SetValue("o", MemoryCache::Object());
    EXPECT_TRUE(MemoryCache::HasKey("o"));
    auto got = MemoryCache::GetValue("o", MemoryCache::Object(1));
    EXPECT_FALSE(got.has_value());
}

TEST_F(MemoryCacheTest, ObjectsKeepTheirIdentity) {
    auto shared = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
    MemoryCache::SetValue("obj", MemoryCache::Object(shared));
    auto got = std::any_cast<std::shared_ptr<std::vector<int>>>(MemoryCache::GetValue("obj", MemoryCache::Object()));
    EXPECT_EQ(got.get(), shared.get());
}

TEST_F(MemoryCacheTest, ReplacementLogLines) {
    struct Case {
        const char* name;
        void (*first)();
        void (*second)();
        const char* line;  // nullptr: no line
    };
    const Case cases[] = {
        {"int", [] { MemoryCache::SetValue("k", 1); }, [] { MemoryCache::SetValue("k", 2); },
         "[MemoryCache::SetValue] key k already exists, old value => 1 the value will be reset with newValue => 2"},
        {"bool", [] { MemoryCache::SetValue("k", true); }, [] { MemoryCache::SetValue("k", false); },
         "[MemoryCache::SetValue] key k already exists, old value => True the value will be reset with newValue => "
         "False"},
        {"float", [] { MemoryCache::SetValue("k", 0.1f); }, [] { MemoryCache::SetValue("k", 2.5f); },
         "[MemoryCache::SetValue] key k already exists, old value => 0.1 the value will be reset with newValue => "
         "2.5"},
        {"text", [] { MemoryCache::SetValue("k", "a{0}"); }, [] { MemoryCache::SetValue("k", "b"); },
         "[MemoryCache::SetValue] key k already exists, old value => a{0} the value will be reset with newValue => b"},
        {"textOldMissing", [] { MemoryCache::SetValue("k", std::optional<std::string>()); },
         [] { MemoryCache::SetValue("k", "b"); }, nullptr},
        {"object", [] { MemoryCache::SetValue("k", MemoryCache::Object(std::string("x"))); },
         [] { MemoryCache::SetValue("k", MemoryCache::Object(std::string("y"))); },
         "[MemoryCache::SetValue] key k already exists, old value => x the value will be reset with newValue => y"},
        {"objectOldMissing", [] { MemoryCache::SetValue("k", MemoryCache::Object()); },
         [] { MemoryCache::SetValue("k", MemoryCache::Object(3)); }, nullptr},
        {"sameValueStillLogs", [] { MemoryCache::SetValue("k", 3); }, [] { MemoryCache::SetValue("k", 3); },
         "[MemoryCache::SetValue] key k already exists, old value => 3 the value will be reset with newValue => 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCache::Clear();
        capture_->lines.clear();
        c.first();
        EXPECT_TRUE(capture_->lines.empty());
        c.second();
        auto lines = Lines();
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.line);
            EXPECT_EQ(capture_->lines.size(), 1u);
        } else {
            EXPECT_TRUE(capture_->lines.empty());
        }
    }
}

TEST_F(MemoryCacheTest, KeysAreCaseSensitive) {
    MemoryCache::SetValue("Key", 1);
    EXPECT_FALSE(MemoryCache::HasKey("key"));
    EXPECT_EQ(MemoryCache::GetValue("key", 0), 0);
}

}  // namespace
}  // namespace angler
