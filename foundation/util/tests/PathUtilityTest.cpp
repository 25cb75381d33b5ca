// The resource-name rule: names from lists, packages and servers stay under their root.
#include <gtest/gtest.h>

#include <string>

#include "foundation/util/PathUtility.h"

namespace angler {
namespace {

TEST(PathUtility, IsSafeResourceName) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"a", true},
        {"game/res/a.bundle", true},
        {"vmx/config.bytes", true},
        {"a.b.c", true},
        {"名字/资源.bytes", true},  // UTF-8 is fine
        {"", false},
        {"/etc/passwd", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"a..b.bundle", true},  // ".." inside a segment is part of a file name
        {"a/b..", true},
        {"..a/b", true},
        {"...", true},
        {"..", false},
        {"../a", false},
        {"a/../b", false},
        {"a\\b", false},
        {"c:/x", false},
        {"a:b", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x1f", false},
        {"a\x7f", false},
        {"a//b", false},
        {"a/", false},
        {"./a", false},
        {"a/./b", false},
        {".", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PathUtility::IsSafeResourceName(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace angler
