// Tests of engine/asset: the bundle byte form (round trip, hostile bytes), opening at an offset at
// once and in the background, one open per bundle name, asset making by type, unloading, scenes,
// prefab instantiation and shader-variant warm-up counts.
#include "engine/asset/AssetBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

class AssetBundleTest : public test::EngineTest {
protected:
    static BundleData Sample(const std::string& name = "wlt/res/sample.bundle") {
        BundleData d;
        d.name = name;
        d.dependencies = {"wlt/res/dep.bundle"};
        d.assets.push_back({"hello", AssetKind::Text, {'h', 'i'}});
        std::vector<uint8_t> rgba(2 * 2 * 4, 255);
        d.assets.push_back({"tex", AssetKind::Texture, EncodePng(2, 2, rgba)});
        SpriteData s;
        s.texture = "tex";
        s.rect = {0, 0, 2, 2};
        d.assets.push_back({"icon", AssetKind::Sprite, AssetBundleFormat::EncodeSprite(s)});
        PrefabNode root;
        root.name = "Panel";
        root.position = {1, 2, 3};
        PrefabNode child;
        child.name = "Title";
        child.active = false;
        root.children.push_back(child);
        d.assets.push_back({"Panel", AssetKind::Prefab, AssetBundleFormat::EncodePrefab(root)});
        d.assets.push_back({"shaders", AssetKind::ShaderVariants, AssetBundleFormat::EncodeVariants({"a", "b"})});
        d.scenes.push_back({"Assets/Res/Scenes/Sample.unity", {root}});
        return d;
    }
    // A worker reads the file in real time while the stepped clock races ahead: wait a little per frame.
    bool StepUntil(const std::function<bool()>& pred, int frames = 2000) {
        for (int i = 0; i < frames && !pred(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            player().Step(0.016);
        }
        return pred();
    }
    std::string Write(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::string path = folder.path() + "/" + file;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(AssetBundleTest, FormatRoundTripsEveryKind) {
    BundleData d = Sample();
    auto bytes = AssetBundleFormat::Write(d);
    std::string error;
    auto back = AssetBundleFormat::Parse(bytes, 0, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name, d.name);
    EXPECT_EQ(back->dependencies, d.dependencies);
    ASSERT_EQ(back->assets.size(), d.assets.size());
    for (size_t i = 0; i < d.assets.size(); ++i) EXPECT_EQ(back->assets[i].payload, d.assets[i].payload);
    ASSERT_EQ(back->scenes.size(), 1u);
    EXPECT_TRUE(back->scenes[0].roots[0] == d.scenes[0].roots[0]);
}

TEST_F(AssetBundleTest, EveryTruncationAndEveryFlippedByteIsRefusedOrParsedWithoutCrash) {
    auto bytes = AssetBundleFormat::Write(Sample());
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        EXPECT_FALSE(AssetBundleFormat::Parse(std::span(bytes).first(n), 0, &error)) << n;
        EXPECT_FALSE(error.empty());
    }
    // The checksum catches damage in the body; ParseBody itself must survive it too.
    for (size_t i = AssetBundleFormat::kHeaderSize; i < bytes.size(); ++i) {
        auto copy = bytes;
        copy[i] ^= 0xFF;
        std::string error;
        EXPECT_FALSE(AssetBundleFormat::Parse(copy, 0, &error));
        (void)AssetBundleFormat::ParseBody(std::span(copy).subspan(AssetBundleFormat::kHeaderSize), &error);
    }
}

TEST_F(AssetBundleTest, HugeCountsAndDeepNestingAreRefused) {
    // name "", dependency count 2^62 in 7-bit form.
    std::vector<uint8_t> body{0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40};
    std::string error;
    EXPECT_FALSE(AssetBundleFormat::ParseBody(body, &error));
    EXPECT_NE(error.find("count"), std::string::npos);

    PrefabNode deep;
    deep.name = "n";
    PrefabNode* at = &deep;
    for (int i = 0; i < AssetBundleFormat::kMaxNodeDepth + 5; ++i) {
        at->children.push_back(PrefabNode{});
        at = &at->children.back();
    }
    EXPECT_FALSE(AssetBundleFormat::DecodePrefab(AssetBundleFormat::EncodePrefab(deep)));
}

TEST_F(AssetBundleTest, OpensAtOffsetMakesAssetsByTypeAndRefusesASecondOpen) {
    std::string path = Write("single.bundle", AssetBundleFormat::WriteSingleFile(Sample()));
    auto bundle = AssetBundle::LoadFromFile(path, 0, AssetBundleFormat::kSingleFileOffset);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleName(), "wlt/res/sample.bundle");
    auto text = bundle->LoadAsset<TextAsset>("hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hi");
    EXPECT_EQ(bundle->LoadAsset("hello"), Ref<Object>(text));  // made once
    EXPECT_FALSE(bundle->LoadAsset<Sprite>("hello"));          // wrong type
    auto sprite = bundle->LoadAsset<Sprite>("icon");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture()->width(), 2);
    EXPECT_EQ(bundle->LoadAllAssets().size(), 5u);
    EXPECT_EQ(bundle->LoadAllAssets(Type::Of<Texture2D>()).size(), 1u);

    test::LogCatcher log;
    EXPECT_FALSE(AssetBundle::LoadFromFile(path, 0, 8));
    EXPECT_TRUE(log.Contains("already loaded"));
    EXPECT_FALSE(AssetBundle::LoadFromFile(path, 0, 0));     // not a bundle at offset 0
    EXPECT_FALSE(AssetBundle::LoadFromFile(path, 0, 1 << 20));  // past the end
    EXPECT_FALSE(AssetBundle::LoadFromFile(path, 1234, 8));   // CRC asked for differs
    EXPECT_EQ(log.Count(LogType::Error), 4u);
}

TEST_F(AssetBundleTest, UnloadTrueDestroysMadeObjectsUnloadFalseKeepsThem) {
    std::string path = Write("single.bundle", AssetBundleFormat::WriteSingleFile(Sample()));
    auto bundle = AssetBundle::LoadFromFile(path, 0, 8);
    auto text = bundle->LoadAsset<TextAsset>("hello");
    bundle->Unload(false);
    EXPECT_FALSE(bundle);
    EXPECT_TRUE(text);
    auto again = AssetBundle::LoadFromFile(path, 0, 8);  // the name is free again
    ASSERT_TRUE(again);
    auto text2 = again->LoadAsset<TextAsset>("hello");
    again->Unload(true);
    EXPECT_FALSE(text2);
    // The asset the first Unload(false) left alive goes with the unload of unused assets.
    EXPECT_EQ(AssetBundle::LooseAssetCount(), 1u);
    auto op = AssetBundle::UnloadUnusedAssets();
    EXPECT_FALSE(op->isDone());
    player().Step(0.016);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(text);
    EXPECT_EQ(AssetBundle::LooseAssetCount(), 0u);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, BackgroundOpenFinishesOnALaterFrameAndDamagedFileGivesNone) {
    std::string path = Write("single.bundle", AssetBundleFormat::WriteSingleFile(Sample()));
    auto request = AssetBundle::LoadFromFileAsync(path, 0, 8);
    EXPECT_FALSE(request->isDone());
    ASSERT_TRUE(StepUntil([&] { return request->isDone(); }));
    ASSERT_TRUE(request->assetBundle());
    auto load = request->assetBundle()->LoadAssetAsync("Panel", Type::Of<Prefab>());
    EXPECT_FALSE(load->isDone());
    player().Step(0.016);
    ASSERT_TRUE(load->isDone());
    EXPECT_TRUE(load->asset().As<Prefab>());

    auto bytes = AssetBundleFormat::WriteSingleFile(Sample("wlt/res/other.bundle"));
    bytes.resize(bytes.size() - 3);
    std::string broken = Write("broken.bundle", bytes);
    test::LogCatcher log;
    auto bad = AssetBundle::LoadFromFileAsync(broken, 0, 8);
    ASSERT_TRUE(StepUntil([&] { return bad->isDone(); }));
    EXPECT_FALSE(bad->assetBundle());
    EXPECT_TRUE(log.Contains("truncated"));
    auto none = AssetBundle::LoadFromFileAsync("", 0, 0);
    ASSERT_TRUE(player().StepUntil([&] { return none->isDone(); }, 10, 0.016));
    EXPECT_FALSE(none->assetBundle());
}

TEST_F(AssetBundleTest, ScenesAreRegisteredWhileTheBundleIsOpen) {
    std::string path = Write("single.bundle", AssetBundleFormat::WriteSingleFile(Sample()));
    auto bundle = AssetBundle::LoadFromFile(path, 0, 8);
    EXPECT_EQ(bundle->GetAllScenePaths().size(), 1u);
    ASSERT_TRUE(SceneManager::HasScene("Assets/Res/Scenes/Sample.unity"));
    ASSERT_TRUE(SceneManager::LoadScene("Assets/Res/Scenes/Sample.unity"));
    EXPECT_TRUE(GameObject::Find("Panel"));
    bundle->Unload(true);
    EXPECT_FALSE(SceneManager::HasScene("Assets/Res/Scenes/Sample.unity"));
}

TEST_F(AssetBundleTest, PrefabInstantiatePlainUnderParentAndKeepingWorldPosition) {
    PrefabNode root;
    root.name = "Fish";
    root.position = {1, 0, 0};
    PrefabNode fin;
    fin.name = "Fin";
    fin.active = false;
    root.children.push_back(fin);
    auto prefab = Object::Create<Prefab>("Fish", root);
    auto plain = Prefab::Instantiate(prefab);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name(), "Fish(Clone)");
    ASSERT_EQ(plain->transform()->childCount(), 1);
    EXPECT_FALSE(plain->transform()->GetChild(0)->gameObject()->activeSelf());

    auto parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    auto local = Prefab::Instantiate(prefab, parent->transform(), false);
    EXPECT_FLOAT_EQ(local->transform()->position().x, 11);
    auto world = Prefab::Instantiate(prefab, parent->transform(), true);
    EXPECT_FLOAT_EQ(world->transform()->position().x, 1);
    EXPECT_EQ(world->transform()->parent(), parent->transform());
}

TEST_F(AssetBundleTest, TypeTestsAndShaderWarmUpCounts) {
    EXPECT_TRUE(Type::Of<Object>().IsAssignableFrom(Type::Of<TextAsset>()));
    EXPECT_FALSE(Type::Of<TextAsset>().IsAssignableFrom(Type::Of<Object>()));
    EXPECT_TRUE(Type::Of<TextAsset>().IsSubclassOf(Type::Of<Object>()));
    EXPECT_EQ(Type::Of<TextAsset>().name(), "TextAsset");
    auto text = TextAsset::Create("t", "x");
    EXPECT_TRUE(Type::Of<Object>().IsInstanceOfType(text.get()));
    EXPECT_FALSE(Type::Of<Sprite>().IsInstanceOfType(text.get()));

    ShaderVariantCollection::ResetWarmUpCounts();
    auto svc = Object::Create<ShaderVariantCollection>("s", std::vector<std::string>{"a", "b", "c"});
    EXPECT_EQ(svc->WarmUp(), 3);
    EXPECT_EQ(svc->WarmUp(), 0);
    EXPECT_EQ(ShaderVariantCollection::TotalWarmedVariants(), 3);
    EXPECT_EQ(ShaderVariantCollection::TotalWarmUps(), 1);
}

}  // namespace
}  // namespace engine
