// Helper::CreateHelper: a scene helper reused for index 0 and cloned beyond it, types made by name
// only when they are the wanted type or derive from it.
#include "foundation/pool/Helper.h"

#include <gtest/gtest.h>

#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

struct AgentHelperBase : engine::Component {
    int mark = 0;
};
struct FileAgentHelper : AgentHelperBase {};
struct UnrelatedHelper : engine::Component {};

TEST(HelperTest, CustomHelperIsReusedForIndexZeroAndClonedBeyond) {
    test::SteppedPlayer player;
    auto go = engine::GameObject::Create("Download Agent Helper");
    auto custom = go->AddComponent<FileAgentHelper>();
    custom->mark = 7;
    engine::Ref<AgentHelperBase> asBase = custom;
    for (int index : {0, -1}) EXPECT_EQ(Helper::CreateHelper<AgentHelperBase>("", asBase, index), asBase);
    for (int index : {1, 3}) {
        auto clone = Helper::CreateHelper<AgentHelperBase>("", asBase, index);
        ASSERT_TRUE(clone);
        EXPECT_NE(clone, asBase);
        EXPECT_TRUE(clone.As<FileAgentHelper>());
        EXPECT_EQ(clone->mark, 7);
        EXPECT_EQ(clone->gameObject()->name(), "Download Agent Helper(Clone)");
    }
    EXPECT_FALSE(Helper::CreateHelper<AgentHelperBase>("", engine::Ref<AgentHelperBase>{}));
}

TEST(HelperTest, TypeNamesMakeANewObjectOnlyForTheWantedTypeOrItsDerivations) {
    test::SteppedPlayer player;
    Helper::RegisterHelperType<FileAgentHelper>();
    Helper::RegisterHelperType<UnrelatedHelper>();
    const int roots = engine::SceneManager::GetActiveScene().rootCount();

    auto byFullName = Helper::CreateHelper<AgentHelperBase>("angler::(anonymous namespace)::FileAgentHelper", {});
    auto bySimpleName = Helper::CreateHelper<AgentHelperBase>("FileAgentHelper", {});
    ASSERT_TRUE(byFullName);
    ASSERT_TRUE(bySimpleName);
    EXPECT_NE(byFullName->gameObject(), bySimpleName->gameObject());
    EXPECT_EQ(byFullName->gameObject()->name(), "New Game Object");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), roots + 2);

    // Named types that cannot serve, and names of no type at all, make nothing.
    EXPECT_FALSE(Helper::CreateHelper<AgentHelperBase>("UnrelatedHelper", {}));
    EXPECT_FALSE(Helper::CreateHelper<AgentHelperBase>("NoSuchHelper", {}));
    EXPECT_FALSE(Helper::CreateHelper<FileAgentHelper>("AgentHelperBase", {}));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), roots + 2);
}

}  // namespace
}  // namespace angler
