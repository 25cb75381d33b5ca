// MemoryStream writes: appending, overwriting across the end, and a far position's zero gap.
#include "foundation/binary/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/binary/BinaryErrors.h"

namespace angler {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(MemoryStream, WritesOverwriteAppendAndFillAGap) {
    struct Case {
        const char* name;
        int64_t position;
        Bytes write;
        Bytes after;
    } cases[] = {
        {"append at the end", 4, {9, 9}, {1, 2, 3, 4, 9, 9}},
        {"inside", 1, {7, 8}, {1, 7, 8, 4}},
        {"across the end", 3, {7, 8, 9}, {1, 2, 3, 7, 8, 9}},
        {"past the end", 6, {5}, {1, 2, 3, 4, 0, 0, 5}},
        {"nothing past the end", 6, {}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream s(Bytes{1, 2, 3, 4});
        s.SetPosition(c.position);
        s.Write(c.write);
        EXPECT_EQ(s.Buffer(), c.after);
        EXPECT_EQ(s.Position(), c.position + static_cast<int64_t>(c.write.size()));
    }
}

TEST(MemoryStream, AReservedStreamAppendsWithinItsCapacity) {
    MemoryStream s;
    s.SetCapacity(1000);
    const size_t capacity = s.Capacity();
    for (int i = 0; i < 100; ++i) s.Write(Bytes(10, static_cast<uint8_t>(i)));
    EXPECT_EQ(s.Length(), 1000);
    EXPECT_EQ(s.Capacity(), capacity);
    EXPECT_EQ(s.Buffer()[995], 99);
}

TEST(MemoryStream, AReadOnlyStreamRefusesWrites) {
    MemoryStream s(Bytes{1}, false);
    EXPECT_THROW(s.Write(Bytes{2}), NotSupportedError);
    EXPECT_EQ(s.Buffer(), Bytes{1});
}

}  // namespace
}  // namespace angler
