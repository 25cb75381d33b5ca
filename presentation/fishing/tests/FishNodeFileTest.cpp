// Node files of the path tool: every field, defaults and the tolerated forms, the writer's round
// trip, refusals with their line, and the size cap of a read.
#include "presentation/fishing/FishNodeFile.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/TempDir.h"

namespace angler {
namespace {

// Feeds node-file text to Parse and checks either the path that comes back or the error that names
// the offending line. Accepted text also goes through Write and back into Parse, which ties the
// two together: whatever Write prints, Parse must read to the same values. Read puts the file in
// front of that parser, adding a size cap and the file's path to the message. A failed call
// returns null and explains itself through the error string.
TEST(FishNodeFileTest, ReadsEveryFieldWithDefaults) {
    // Mixes the tolerated forms in one text: a byte order mark, CRLF and LF endings, blank and
    // indented lines, a plus sign, and is3d after some of the nodes. The desc value loses its
    // outer spaces but keeps the inner one.
    const std::string text =
        "\xEF\xBB\xBF# a path\r\n"
        "id 12\r\n"
        "desc  左上 入场 \n"
        "\n"
        "node 0 0 0\n"
        "  node -1.5 2 +3 duration 2 stay 0.5 velocity 2 rotation 0 180 0 scale -1 1 1 anim swim\n"
        "is3d 1\n"
        "node 4 0 0 duration 0\n";
    std::string error;
    FishingDatasPtr p = FishNodeFile::Parse(text, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->ID, 12u);
    EXPECT_EQ(p->Desc, "左上 入场");
    EXPECT_TRUE(p->Is3D);
    ASSERT_EQ(p->Datas.size(), 3u);
    const FishingData& a = p->Datas[0];
    EXPECT_EQ(a.Duration, 5.0f);
    EXPECT_EQ(a.StaySec, 0.0f);
    EXPECT_EQ(a.Velocity, 1.0f);
    EXPECT_EQ(a.Scale.x, 1.0f);
    EXPECT_TRUE(a.AnimationName.empty());
    const FishingData& b = p->Datas[1];
    EXPECT_EQ(b.WayPoint.x, -1.5f);
    EXPECT_EQ(b.WayPoint.z, 3.0f);
    EXPECT_EQ(b.Duration, 2.0f);
    EXPECT_EQ(b.StaySec, 0.5f);
    EXPECT_EQ(b.Velocity, 2.0f);
    EXPECT_EQ(b.Rotation.y, 180.0f);
    EXPECT_EQ(b.Scale.x, -1.0f);
    EXPECT_EQ(b.AnimationName, "swim");
    EXPECT_FLOAT_EQ(p->Duration, 5.0f + 2.0f + 0.5f);  // the last node does not count
    // Stays are left out here and the velocity of 2 does not shorten its segment: 5 + 2 = 7.
    EXPECT_FLOAT_EQ(p->RealDuration, 7.0f);

    // The writer's text reads back to the same values, bit for bit.
    p->Datas[0].WayPoint.x = 0.1f + 0.2f;
    // 2/3 has no short decimal form. Printed with six digits it would be 0.666667, which reads
    // back as a different float and fails the exact comparison below.
    p->Datas[2].Duration = 2.0f / 3.0f;
    FishingDatasPtr back = FishNodeFile::Parse(FishNodeFile::Write(*p), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->ID, p->ID);
    EXPECT_EQ(back->Desc, p->Desc);
    EXPECT_EQ(back->Is3D, p->Is3D);
    // Must stop the test on a mismatch, since the loop indexes three nodes without checking.
    ASSERT_EQ(back->Datas.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->Datas[i].WayPoint.x, p->Datas[i].WayPoint.x);
        EXPECT_EQ(back->Datas[i].Duration, p->Datas[i].Duration);
        EXPECT_EQ(back->Datas[i].Scale.x, p->Datas[i].Scale.x);
        EXPECT_EQ(back->Datas[i].AnimationName, p->Datas[i].AnimationName);
    }
}

TEST(FishNodeFileTest, RefusalsNameTheLine) {
    const std::string two = "node 0 0 0\nnode 1 0 0\n";
    // The numeric cases sit just outside the ranges: 1e39 is beyond the largest float, about
    // 3.4e38, and 4294967296 is 2^32, one more than an unsigned 32-bit id can hold.
    struct Case {
        std::string text;
        // Searched for inside the error, so a case may leave out the line prefix.
        std::string says;
    } cases[] = {
        {"", "line 1: a path needs at least two nodes"},
        {"node 0 0 0\n", "a path needs at least two nodes"},
        {two + "node 1 2\n", "line 3: node position needs three numbers"},
        {two + "node 1 2 x\n", "line 3: node position is not a finite number: \"x\""},
        {two + "node 1 2 nan\n", "not a finite number"},
        {two + "node 1 2 1e39\n", "not a finite number"},
        {two + "node 1 2 3 velocity 0\n", "line 3: velocity must be positive"},
        {two + "node 1 2 3 duration -1\n", "duration must not be negative"},
        {two + "node 1 2 3 stay -1\n", "stay must not be negative"},
        {two + "node 1 2 3 duration 1 duration 2\n", "node field duration given twice"},
        {two + "node 1 2 3 speed 2\n", "unknown node field \"speed\""},
        {two + "node 1 2 3 anim\n", "anim needs a value"},
        {two + "node 1 2 3 rotation 1 2\n", "rotation needs three numbers"},
        {"id 4294967296\n" + two, "line 1: id is not an unsigned 32-bit number"},
        {"id -1\n" + two, "id is not an unsigned 32-bit number"},
        {"id 1\nid 2\n" + two, "line 2: id given twice"},
        {"is3d yes\n" + two, "is3d takes true or false"},
        {"colour red\n" + two, "line 1: unknown key \"colour\""},
        {"desc a\x01 b\n" + two, "line 1: control character in the line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(FishNodeFile::Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
    std::string many;
    // The loop includes i == kMaxNodes, giving one node more than allowed, the smallest count that
    // must be refused.
    for (size_t i = 0; i <= FishNodeFile::kMaxNodes; ++i) many += "node 0 0 0\n";
    std::string error;
    EXPECT_FALSE(FishNodeFile::Parse(many, &error));
    EXPECT_NE(error.find("more than 4096 nodes"), std::string::npos) << error;
}

TEST(FishNodeFileTest, ReadsAreCappedAndNameTheFile) {
    test::TempDir dir("nodefile");
    std::string error;
    EXPECT_TRUE(FishNodeFile::Read(dir.WriteFile("a.nodes", "node 0 0 0\nnode 1 0 0\n"), &error)) << error;
    const std::string bad = dir.WriteFile("b.nodes", "node 0 0 0\nnode 1 0\n");
    EXPECT_FALSE(FishNodeFile::Read(bad, &error));
    // Compared whole: the path, a colon, then the parser's own message with its line.
    EXPECT_EQ(error, bad + ": line 2: node position needs three numbers");
    // One byte over the cap. The content would parse as a single comment line and fail for having
    // no nodes, so the check for the byte limit in the message shows that the size was the reason.
    const std::string big = dir.WriteFile("c.nodes", std::string(FishNodeFile::kMaxBytes + 1, '#'));
    EXPECT_FALSE(FishNodeFile::Read(big, &error));
    EXPECT_NE(error.find(big), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(FishNodeFile::kMaxBytes)), std::string::npos) << error;
    EXPECT_FALSE(FishNodeFile::Read(dir.Join("missing.nodes"), &error));
    EXPECT_NE(error.find("missing.nodes"), std::string::npos) << error;
}

}  // namespace
}  // namespace angler
