// Tests of command recording and the pool of command lists.
#include "engine/render/CommandBuffer.h"

#include <gtest/gtest.h>

#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

// Checks that a command buffer records calls as readable entries in call order, that the pool
// reuses and counts its lists, and that property ids map back to their names. Ids come from a
// table shared by the whole process, so the tests compare names or earlier results and never fixed
// numbers.
TEST(CommandBufferTest, CommandsAreRecordedAsReadableRecords) {
    CommandBuffer cmd("Bloom");
    const int tmp = PropertyToID("_Bloom0");
    cmd.GetTemporaryRT(tmp, 960, 540, 0, FilterMode::Bilinear, GraphicsFormat::RGBA16F);
    cmd.SetGlobalFloat(PropertyToID("_Delta"), 0.5f);
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::Property(tmp), {}, 1);
    cmd.ReleaseTemporaryRT(tmp);
    ASSERT_EQ(cmd.size(), 4u);
    const auto& c = cmd.commands();
    EXPECT_STREQ(KindName(c[0].kind), "GetTemporaryRT");
    EXPECT_EQ(c[0].nameId, tmp);
    EXPECT_EQ(c[0].descriptor.width, 960);
    EXPECT_EQ(c[0].descriptor.colorFormat, GraphicsFormat::RGBA16F);
    EXPECT_EQ(c[0].filter, FilterMode::Bilinear);
    EXPECT_EQ(PropertyName(c[1].nameId), "_Delta");
    EXPECT_EQ(c[1].value, 0.5f);
    EXPECT_EQ(c[2].source.ToString(), "CameraTarget");
    EXPECT_EQ(c[2].target.ToString(), "_Bloom0");
    EXPECT_EQ(c[2].pass, 1);
    EXPECT_STREQ(KindName(c[3].kind), "ReleaseTemporaryRT");
    cmd.Clear();
    EXPECT_EQ(cmd.size(), 0u);
}

TEST(CommandBufferTest, PoolHandsOutClearedNamedListsAndCountsThem) {
    // The counts below are exact, so they must start from a fresh pool.
    CommandBufferPool::ResetForTests();
    CommandBuffer* a = CommandBufferPool::Get("DP");
    // Recording something first gives the later size check a command that reuse must have cleared.
    a->BeginSample("x");
    EXPECT_EQ(a->name(), "DP");
    EXPECT_EQ(CommandBufferPool::OutstandingCount(), 1);
    CommandBufferPool::Release(a);
    CommandBuffer* b = CommandBufferPool::Get("PR");
    EXPECT_EQ(b, a);  // reused, cleared and renamed
    EXPECT_EQ(b->size(), 0u);
    EXPECT_EQ(b->name(), "PR");
    CommandBufferPool::Release(b);
    // The catcher has to exist before the second release to see its message.
    test::LogCatcher logs;
    CommandBufferPool::Release(b);
    EXPECT_TRUE(logs.Contains("released twice"));
    // The repeated release must not lower the count again, which would give -1.
    EXPECT_EQ(CommandBufferPool::OutstandingCount(), 0);
    // The total counts both Get calls, although they returned the same list.
    EXPECT_EQ(CommandBufferPool::GetCount(), 2);
}

TEST(CommandBufferTest, PropertyIdsAreStablePerName) {
    const int a = PropertyToID("_SomeName");
    EXPECT_EQ(PropertyToID("_SomeName"), a);
    EXPECT_NE(PropertyToID("_OtherName"), a);
    EXPECT_EQ(PropertyName(a), "_SomeName");
    // A negative id is out of range and gives the empty name.
    EXPECT_EQ(PropertyName(-5), "");
    RenderTargetHandle h("_CameraColorTexture");
    EXPECT_EQ(h.Identifier().ToString(), "_CameraColorTexture");
    // A default handle has id -1, which Identifier turns into the camera target instead of a
    // property.
    EXPECT_TRUE(RenderTargetHandle::CameraTarget().Identifier().isCameraTarget());
}

}  // namespace
}  // namespace engine
