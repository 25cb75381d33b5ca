// Tests of the temporary-target pool: reuse, misuse reports, leaks per camera.
#include "engine/render/RenderTargetPool.h"

#include <gtest/gtest.h>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/render/ShaderProperties.h"

namespace engine {
namespace {

// Takes and returns temporary targets by id and checks which image comes back and which misuse is
// reported. The pool is one shared instance, so it is reset before and after each test to keep
// held ids, spare images and reports from carrying over. Get holds an image under an id, Release
// turns it into a spare, and EndCamera looks for ids that are still held. Reports made between
// BeginCamera and EndCamera carry that camera's name.
class RenderTargetPoolTest : public ::testing::Test {
protected:
    void SetUp() override { RenderTargetPool::Instance().Reset(); }
    void TearDown() override { RenderTargetPool::Instance().Reset(); }
    RenderTargetPool& pool = RenderTargetPool::Instance();
    RenderTextureDescriptor desc{16, 16, GraphicsFormat::RGBA8, 0, 1, false, false};
    test::LogCatcher logs;
};

TEST_F(RenderTargetPoolTest, ReleasedImagesAreReusedAndAHeldIdIsNotRemade) {
    const int a = PropertyToID("_PoolA"), b = PropertyToID("_PoolB");
    RenderImage* first = pool.Get(a, desc, FilterMode::Bilinear);
    EXPECT_EQ(pool.Get(a, desc, FilterMode::Point), first);  // held: same image, every frame
    EXPECT_EQ(first->filterMode(), FilterMode::Point);
    pool.Release(a);
    // Spares are matched by description and not by id, so b takes over the image a gave back.
    EXPECT_EQ(pool.Get(b, desc, FilterMode::Point), first);  // a spare of the same description
    EXPECT_EQ(pool.createdCount(), 1);
    RenderTextureDescriptor other = desc;
    other.width = 8;
    // b is still held at 16 x 16, but holding an id keeps its image only while the description
    // stays the same.
    EXPECT_NE(pool.Get(b, other, FilterMode::Point), nullptr);  // remade at the new size
    EXPECT_EQ(pool.Find(b)->width(), 8);
    EXPECT_TRUE(pool.reports().empty());
}

TEST_F(RenderTargetPoolTest, ReadsOfMissingTargetsAreReported) {
    const int never = PropertyToID("_NeverAsked"), gone = PropertyToID("_Gone");
    pool.Get(gone, desc, FilterMode::Point);
    pool.Release(gone);
    pool.BeginCamera("Main Camera");
    EXPECT_EQ(pool.Read(never), nullptr);
    EXPECT_EQ(pool.Read(gone), nullptr);
    // Releasing an id that is not held is reported and otherwise has no effect on the test's later
    // steps.
    pool.Release(never);
    pool.EndCamera();
    ASSERT_EQ(pool.reports().size(), 3u);
    EXPECT_EQ(pool.reports()[0].kind, RenderTargetReport::Kind::NeverRequested);
    EXPECT_EQ(pool.reports()[1].kind, RenderTargetReport::Kind::AlreadyReleased);
    EXPECT_EQ(pool.reports()[2].kind, RenderTargetReport::Kind::ReleaseNotHeld);
    EXPECT_EQ(pool.reports()[0].camera, "Main Camera");
    EXPECT_TRUE(logs.Contains("read of temporary target '_NeverAsked' that was never requested (camera 'Main Camera')"));
    EXPECT_TRUE(logs.Contains("'_Gone' after its release"));
}

TEST_F(RenderTargetPoolTest, TargetsHeldPastTheirCameraAreLeaksNamedOnce) {
    const int kept = PropertyToID("_Kept"), balanced = PropertyToID("_Balanced");
    // Three frames repeat the same leak: a held id must be reported once, not once per frame.
    for (int frame = 0; frame < 3; ++frame) {
        pool.BeginCamera("Cam");
        pool.Get(kept, desc, FilterMode::Point);
        pool.Get(balanced, desc, FilterMode::Point);
        pool.Release(balanced);
        pool.EndCamera();
    }
    ASSERT_EQ(pool.reports().size(), 1u);
    EXPECT_EQ(pool.reports()[0].kind, RenderTargetReport::Kind::Leak);
    EXPECT_EQ(pool.reports()[0].nameId, kept);
    // The first frame creates both images; later frames get the held one back by id and the
    // balanced one from the spares.
    EXPECT_EQ(pool.createdCount(), 2);  // the held one is reused: the pool does not grow
    EXPECT_EQ(pool.heldCount(), 1);
}

}  // namespace
}  // namespace engine
