// The fish path bundle read through the resource facade: the copy the load-type question names wins,
// the bundle reference is given back after Warmup, and a Warmup before the loader is set up or
// without the bundle reports it and caches nothing.
#include "app/ResourceFishPathSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/asset/AssetBundleFormat.h"
#include "engine/core/TextAsset.h"
#include "presentation/fishing/FishPathBundle.h"
#include "resources/ResourceLoader.h"
#include "resources/tests/ResourcesTestSupport.h"

namespace angler::test {
namespace {

namespace fs = std::filesystem;

const char* kBundle = "wlt/res/fish_curve.bundle";

class ResourceFishPathSourceTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        engine::Application::SetPlaying(true);
        InstallResourceLauncherServices();
        WriteTree();
        FishingRuntime::Clear();
        ResourceFishPathSource::Install();
    }
    void TearDown() override {
        FishingRuntime::Clear();
        FishingRuntime::SetPathSource(nullptr);
        ResourceLoader::Destory();
        ResourcesTest::TearDown();
    }

    // A path bundle holding one path named `pathName`, written under `root`.
    void WritePathBundle(const std::string& root, const std::string& pathName) {
        const std::string folder = player.persistentPath() + "/paths-" + pathName;
        fs::create_directories(folder);
        const std::string point =
            R"({"WayPoint":{"x":0,"y":0,"z":0},"Rotation":{"x":0,"y":0,"z":0},"Scale":{"x":1,"y":1,"z":1},)"
            R"("Velocity":1,"AnimationName":"","Duration":1,"StaySec":0})";
        std::ofstream(folder + "/" + pathName + ".json")
            << R"({"ID":1,"Desc":"","Duration":0,"Is3D":false,"Datas":[)" << point << "," << point << "]}";
        std::string error;
        auto bundle = FishPathBundle::Pack(folder, "wlt", &error);
        ASSERT_TRUE(bundle) << error;
        ASSERT_TRUE(ResourceWriters::WriteFileAtomic(root + "/" + bundle->name,
                                                     engine::AssetBundleFormat::WriteSingleFile(*bundle), &error))
            << error;
    }
    const FishingRuntime::PathCache& Cache() { return FishingRuntime::DictFishingDatas(); }
};

TEST_F(ResourceFishPathSourceTest, TheCopyTheLoadTypeNamesWinsAndItsReferenceIsGivenBack) {
    WritePathBundle(StreamingSrc(), "packaged");
    WritePathBundle(ResourceLoaderConfig::LocalSrcPath(), "updated");
    ResourceLoader::Init();

    FishingRuntime::Warmup();
    ASSERT_EQ(Cache().size(), 1u) << Dump();
    EXPECT_TRUE(Cache().count("packaged.bytes"));
    EXPECT_EQ(Count(kBundle), -1000) << "the bundle stayed open";

    FishingRuntime::Clear();
    persistent.insert(kBundle);
    FishingRuntime::Warmup();
    ASSERT_EQ(Cache().size(), 1u) << Dump();
    EXPECT_TRUE(Cache().count("updated.bytes"));
    EXPECT_EQ(Count(kBundle), -1000);
}

TEST_F(ResourceFishPathSourceTest, ABundleHeldElsewhereKeepsItsOtherReference) {
    WritePathBundle(StreamingSrc(), "packaged");
    ResourceLoader::Init();
    ASSERT_TRUE(ResourceLoader::LoadAllAssets(kBundle, engine::Type::Of<engine::TextAsset>()));
    ASSERT_EQ(Count(kBundle), 1);
    FishingRuntime::Warmup();
    EXPECT_TRUE(Cache().count("packaged.bytes"));
    EXPECT_EQ(Count(kBundle), 1);
}

TEST_F(ResourceFishPathSourceTest, WithoutLoaderOrBundleNothingIsCachedAndOtherBundlesStayCounted) {
    WritePathBundle(StreamingSrc(), "packaged");
    FishingRuntime::Warmup();  // before the game stage set the loader up
    EXPECT_TRUE(Cache().empty());
    EXPECT_TRUE(capture->Has("fishline warmup: the resource loader is not set up; cannot read " + std::string(kBundle)))
        << Dump();

    ResourceLoader::Init();
    ASSERT_TRUE(ResourceLoader::LoadObj<engine::TextAsset>("wlt/res/ui/A.txt"));
    const int held = Count("wlt/res/d.bundle");
    missing.insert(kBundle);
    FishingRuntime::Warmup();
    EXPECT_TRUE(Cache().empty());
    EXPECT_TRUE(capture->Has("[加载] 加载的资源不存在 AbPath:" + std::string(kBundle))) << Dump();
    EXPECT_EQ(Count(kBundle), -1000);
    EXPECT_EQ(Count("wlt/res/d.bundle"), held);
}

}  // namespace
}  // namespace angler::test
