// Tests of the sprite-frame caches: sprite counts across add, reload and remove in either order, in
// the record form and the name-set form; a name two atlases hold stays with the live atlas; a reload
// keeps one bundle reference and refreshes names with live sprites; the atlas bundle's count is back
// to zero at the end; textures and sprites made from files.
#include "resources/SpriteFrameData.h"

#include "engine/asset/AssetBundleFormat.h"
#include "resources/ResourceLoader.h"
#include "resources/tests/ResourcesTestSupport.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler::test {
namespace {

using engine::Ref;
using engine::Sprite;

// Atlas one holds sprites 7, one_a, one_b; atlas two holds 7 and two_a. Each atlas path is the
// catalogue path of its texture.
const char* kAtlasRecipe = R"(
game wlt
bundle wlt/res/atlas1.bundle
texture tex1 atlas.png wlt/res/ui/atlas1.png
sprite 7 tex1 0 0 4 4
sprite one_a tex1 4 0 4 4
sprite one_b tex1 0 4 4 4
bundle wlt/res/atlas2.bundle
texture tex2 atlas.png wlt/res/ui/atlas2.png
sprite 7 tex2 0 0 8 8
sprite two_a tex2 4 4 4 4
)";
const std::string kAtlas1 = "wlt/res/ui/atlas1.png";
const std::string kAtlas2 = "wlt/res/ui/atlas2.png";
const std::string kBundle1 = "wlt/res/atlas1.bundle";
const std::string kBundle2 = "wlt/res/atlas2.bundle";

class SpriteFrameDataTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        const std::string assets = player.persistentPath() + "/assets";
        std::filesystem::create_directories(assets);
        std::vector<uint8_t> rgba(8 * 8 * 4, 200);
        ResourceWriters::WriteFileAtomic(assets + "/atlas.png", engine::EncodePng(8, 8, rgba), nullptr);
        WriteTree(kAtlasRecipe);
        ResourceLoader::Init();
        ASSERT_TRUE(ResourceLoader::GetAssetBundleMap());
    }
    void TearDown() override {
        ResourceLoader::Destory();
        ResourceLoader::SetIsOpenNewSpriteLoader(true);
        ResourcesTest::TearDown();
    }
    static size_t Shared() { return ResourceLoader::SpriteFramesCache().size(); }
};

TEST_F(SpriteFrameDataTest, RecordFormCountsUsesAndReleasesTheBundleOnce) {
    EXPECT_TRUE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
    EXPECT_TRUE(capture->Has("[加载] 加载图集 " + kAtlas1 + " 图片数量: 3"));
    EXPECT_FALSE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(ResourceLoader::SpriteFrameRecord(kAtlas1)->Count(), 2);
    EXPECT_EQ(Shared(), 3u);
    EXPECT_EQ(Count(kBundle1), 1);
    ASSERT_TRUE(ResourceLoader::GetSprite(7));
    EXPECT_EQ(ResourceLoader::GetSprite(7), ResourceLoader::GetSprite("7"));
    EXPECT_EQ(ResourceLoader::GetSprite("one_a", kAtlas1), ResourceLoader::GetSprite("one_a"));
    EXPECT_FALSE(ResourceLoader::GetSprite("one_a", kAtlas2));
    EXPECT_FALSE(ResourceLoader::GetSprite("nothing"));

    EXPECT_FALSE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(Shared(), 3u);
    EXPECT_TRUE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(Shared(), 0u);
    EXPECT_FALSE(ResourceLoader::SpriteFrameRecord(kAtlas1));
    EXPECT_EQ(Count(kBundle1), -1000);  // no entry: the one reference went back
    EXPECT_TRUE(capture->Has("[卸载] 卸载图集 " + kAtlas1));
    EXPECT_FALSE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));

    // A path the catalogue lacks: a record with count 0 that one remove drops.
    EXPECT_TRUE(ResourceLoader::AddSpriteFramesWithFile("wlt/res/ui/none.png"));
    EXPECT_TRUE(capture->Has("[加载] cant find asset wlt/res/ui/none.png"));
    EXPECT_EQ(ResourceLoader::SpriteFrameRecord("wlt/res/ui/none.png")->Count(), 0);
    EXPECT_TRUE(ResourceLoader::RemoveSpriteFramesWithFile("wlt/res/ui/none.png"));
}

// A shared name goes with an atlas only while it shows that atlas's sprite, in either removal order.
TEST_F(SpriteFrameDataTest, ASharedNameStaysWithTheLiveAtlasInEitherOrder) {
    for (bool formRecords : {true, false}) {
        for (bool firstGoesFirst : {true, false}) {
            SCOPED_TRACE(std::string(formRecords ? "records" : "name sets") + (firstGoesFirst ? ", first" : ", last") +
                         " removed first");
            ResourceLoader::SetIsOpenNewSpriteLoader(formRecords);
            ASSERT_TRUE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
            ASSERT_TRUE(ResourceLoader::AddSpriteFramesWithFile(kAtlas2));
            EXPECT_EQ(Shared(), 4u);  // 7, one_a, one_b, two_a
            Ref<Sprite> seven = ResourceLoader::GetSprite(7);
            ASSERT_TRUE(seven);
            EXPECT_EQ(seven->rect().width, 8.0f);  // the atlas added last
            const std::string gone = firstGoesFirst ? kAtlas1 : kAtlas2;
            const std::string stays = firstGoesFirst ? kAtlas2 : kAtlas1;
            EXPECT_TRUE(ResourceLoader::RemoveSpriteFramesWithFile(gone));
            EXPECT_EQ(Shared(), firstGoesFirst ? 2u : 2u);
            // Atlas two entered 7 last: it keeps it when atlas one goes; removing atlas two removes it.
            EXPECT_EQ(static_cast<bool>(ResourceLoader::GetSprite(7)), firstGoesFirst);
            if (formRecords) EXPECT_TRUE(ResourceLoader::GetSprite(7, stays));
            EXPECT_TRUE(ResourceLoader::RemoveSpriteFramesWithFile(stays));
            EXPECT_EQ(Shared(), 0u);
            EXPECT_EQ(Count(kBundle1), -1000);
            EXPECT_EQ(Count(kBundle2), -1000);
        }
    }
}

TEST_F(SpriteFrameDataTest, AReloadKeepsOneBundleReferenceAndEntersLiveSprites) {
    ASSERT_TRUE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
    // A script destroyed one sprite while the atlas bundle stays open: the refresh reloads the list.
    engine::Object::DestroyImmediate(ResourceLoader::GetSprite("one_a").As<engine::Object>());
    EXPECT_FALSE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(Count(kBundle1), 1);
    EXPECT_TRUE(ResourceLoader::SpriteFrameRecord(kAtlas1)->HoldsBundleReference());

    // A global release (a scene switch) destroys every sprite: the refresh opens the bundle again,
    // keeps that one reference, and the refreshed names show the new live sprites.
    Ref<Sprite> before = ResourceLoader::GetSprite("one_b");
    AssetBundleLoader::Instance()->Release(true);
    EXPECT_FALSE(before);
    EXPECT_FALSE(ResourceLoader::GetSprite("one_b"));
    EXPECT_FALSE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(Count(kBundle1), 1);
    ASSERT_TRUE(ResourceLoader::GetSprite("one_b"));
    ASSERT_TRUE(ResourceLoader::GetSprite("7"));
    EXPECT_EQ(ResourceLoader::GetSprite("one_b", kAtlas1), ResourceLoader::GetSprite("one_b"));
    EXPECT_EQ(ResourceLoader::SpriteFrameRecord(kAtlas1)->Count(), 3);

    EXPECT_FALSE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));
    EXPECT_FALSE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));
    EXPECT_TRUE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(Shared(), 0u);
    EXPECT_EQ(Count(kBundle1), -1000);
}

TEST_F(SpriteFrameDataTest, NameSetFormCountsNothingAndOneRemoveDropsIt) {
    ResourceLoader::SetIsOpenNewSpriteLoader(false);
    EXPECT_TRUE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
    EXPECT_FALSE(ResourceLoader::AddSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(Count(kBundle1), 1);
    EXPECT_EQ(ResourceLoader::SpriteFrameNamesCache().at(kAtlas1).size(), 3u);
    EXPECT_FALSE(ResourceLoader::AddSpriteFramesWithFile("wlt/res/ui/none.png"));
    EXPECT_TRUE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));
    EXPECT_EQ(Shared(), 0u);
    EXPECT_EQ(Count(kBundle1), -1000);
    EXPECT_FALSE(ResourceLoader::RemoveSpriteFramesWithFile(kAtlas1));
}

TEST_F(SpriteFrameDataTest, RemoveAllAndDestoryEmptyEveryTableAndReleaseOnce) {
    for (int i = 0; i < 3; ++i) ResourceLoader::AddSpriteFramesWithFile(kAtlas1);
    ResourceLoader::SetIsOpenNewSpriteLoader(false);
    ResourceLoader::AddSpriteFramesWithFile(kAtlas2);
    ResourceLoader::SetIsOpenNewSpriteLoader(true);
    EXPECT_EQ(ResourceLoader::SpriteFrameRecord(kAtlas1)->Count(), 3);
    ResourceLoader::RemoveAllSpriteFrames();
    EXPECT_EQ(Shared(), 0u);
    EXPECT_FALSE(ResourceLoader::SpriteFrameRecord(kAtlas1));
    EXPECT_EQ(Count(kBundle1), -1000);
    // The name-set form's tables stay until an operation of that form runs (here: Destory's).
    EXPECT_EQ(ResourceLoader::SpriteFrameNamesCache().size(), 1u);
    EXPECT_EQ(Count(kBundle2), 1);
    ResourceLoader::SetIsOpenNewSpriteLoader(false);
    ResourceLoader::Destory();
    EXPECT_TRUE(ResourceLoader::SpriteFrameNamesCache().empty());
    EXPECT_TRUE(Loader()->LoadedAssetBundles().empty());
}

TEST_F(SpriteFrameDataTest, TexturesAndSpritesFromFiles) {
    const std::string folder = player.persistentPath() + "/images";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> rgba(256 * 128 * 4, 10);
    ResourceWriters::WriteFileAtomic(folder + "/wide.png", engine::EncodePng(256, 128, rgba), nullptr);
    ResourceWriters::WriteFileAtomic(folder + "/bad.png", {'n', 'o', 't'}, nullptr);

    EXPECT_FALSE(ResourceLoader::LoadTextureFromFile(folder + "/missing.png", false));
    EXPECT_FALSE(ResourceLoader::LoadTextureFromFile(folder + "/bad.png", true));
    EXPECT_TRUE(capture->Has(folder + "/bad.png is not an image"));
    auto texture = ResourceLoader::LoadTextureFromFile(folder + "/wide.png", false);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 256);
    EXPECT_EQ(texture->height(), 128);

    auto sprite = ResourceLoader::CreateSpriteFormTexture(texture);
    ASSERT_TRUE(sprite);
    EXPECT_FLOAT_EQ(sprite->rect().width / sprite->pixelsPerUnit(), 2.56f);
    EXPECT_FLOAT_EQ(sprite->rect().height / sprite->pixelsPerUnit(), 1.28f);
    EXPECT_FLOAT_EQ(sprite->pivotFraction().x, 0.5f);
    EXPECT_FLOAT_EQ(sprite->pivotFraction().y, 0.5f);
    auto part = ResourceLoader::CreateSpriteFormTexture(texture, 16, 0, 32, 64);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->rect().x, 16.0f);
    EXPECT_FALSE(ResourceLoader::CreateSpriteFormTexture({}));
    EXPECT_FALSE(ResourceLoader::CreateSpriteFormTexture(texture, 200, 0, 100, 10));  // outside
}

TEST_F(SpriteFrameDataTest, ScriptsUseTheCachesThroughCsResourceLoader) {
    InstallResourceLauncherServices();
    engine::Application::SetPlaying(true);
    LuaEnvUtil::Reset("", nullptr);
    LuaEnvUtil::DoString(R"(
        local R = CS.ResourceLoader
        assert(R.IsOpenNewSpriteLoader)
        assert(R.AddSpriteFramesWithFile('wlt/res/ui/atlas1.png') == true)
        assert(R.GetSprite(7) ~= nil and R.GetSprite('7') == R.GetSprite(7))
        assert(R.GetSprite('one_a', 'wlt/res/ui/atlas1.png') ~= nil)
        assert(R.GetSprite('one_a', 'wlt/res/ui/other.png') == nil)
        assert(R.SpriteFramesCache['one_b'] ~= nil)
        assert(R.RemoveSpriteFramesWithFile('wlt/res/ui/atlas1.png') == true)
        assert(R.GetSprite(7) == nil)
        R.IsOpenNewSpriteLoader = false
        assert(R.AddSpriteFramesWithFile('wlt/res/ui/atlas2.png') == true)
        assert(#R.SpriteFrameNamesCache['wlt/res/ui/atlas2.png'] == 2)
        R.RemoveAllSpriteFrames()
        assert(next(R.SpriteFramesCache) == nil)
        assert(R.CreateSpriteFormTexture(nil) == nil)
        assert(R.LoadTextureFromFile('/no/such/file.png', false) == nil)
    )",
                         "t");
    EXPECT_EQ(Count(kBundle2), -1000);
    LuaEnvUtil::Clear();
}

}  // namespace
}  // namespace angler::test
