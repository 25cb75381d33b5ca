// Path bundle: packing a folder, refusing bad folders, and a warm-up straight from the bundle file.
#include "presentation/fishing/FishPathBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/EnvHelper.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

// Packs folders of path files into a bundle, then follows one bundle all the way to the runtime's
// dictionary. The files go through Pack, WriteSingleFile and a FishPathFileSource before Warmup
// parses them. The game name links the two ends: it is part of the bundle's name when packing and
// selects the bundle when loading. The last test works on static state of EnvHelper and
// FishingRuntime, so it clears the cache first and resets the name and source at the end.
const char* kPath = R"({"ID":3,"Desc":"","Duration":0,"Datas":[{"Duration":2},{"Duration":1}]})";

TEST(FishPathBundleTest, PacksEveryPathFileInNameOrder) {
    test::TempDir dir("fishpaths");
    fs::path src = fs::path(dir.path()) / "src";
    // Written in reverse, so the order a, b below comes from sorting and not from creation.
    test::WriteFile(src / "b.json", kPath);
    test::WriteFile(src / "a.bytes", kPath);
    test::WriteFile(src / "notes.md", "ignored");
    std::string error;
    auto bundle = FishPathBundle::Pack(src.string(), "deep", &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->name, "deep/res/fish_curve.bundle");
    ASSERT_EQ(bundle->assets.size(), 2u);
    EXPECT_EQ(bundle->assets[0].name, "a");
    // The extension is dropped from the asset name, while the payload stays the file's text byte
    // for byte.
    EXPECT_EQ(bundle->assets[1].name, "b");
    EXPECT_EQ(bundle->assets[0].kind, engine::AssetKind::Text);
    EXPECT_EQ(std::string(bundle->assets[1].payload.begin(), bundle->assets[1].payload.end()), kPath);
    // An empty game name falls back to the wlt folder.
    EXPECT_EQ(FishPathBundle::BundleName(""), "wlt/res/fish_curve.bundle");
}

TEST(FishPathBundleTest, RefusesBadFolders) {
    test::TempDir dir("fishpaths");
    fs::path root(dir.path());
    test::WriteFile(root / "bad" / "a.json", kPath);
    // Valid JSON but not a valid path, because a waypoint must be an object. One such file refuses
    // the whole folder, even with a good a.json beside it.
    test::WriteFile(root / "bad" / "z.json", "{\"Datas\":[7]}");
    test::WriteFile(root / "twice" / "a.json", kPath);
    // Both files would become the asset "a", so the clash is refused and neither one wins.
    test::WriteFile(root / "twice" / "a.txt", kPath);
    // Created but left empty, unlike "missing", which is never created: the two have different
    // errors.
    fs::create_directories(root / "empty");
    struct Case {
        fs::path folder;
        const char* error;
    };
    const Case cases[] = {{root / "bad", "z.json"},
                          {root / "twice", "two path files are named a"},
                          {root / "empty", "no path files"},
                          {root / "missing", "cannot read the folder"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(FishPathBundle::Pack(c.folder.string(), "", &error)) << c.folder;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(FishPathBundleTest, WarmupReadsTheBundleFileAndReleasesIt) {
    test::SteppedPlayer stepped;
    test::TempDir dir("fishpaths");
    fs::path src = fs::path(dir.path()) / "src";
    test::WriteFile(src / "100.json", kPath);
    test::WriteFile(src / "101.json", kPath);
    std::string error;
    auto bundle = FishPathBundle::Pack(src.string(), "deep", &error);
    ASSERT_TRUE(bundle) << error;
    fs::path root = fs::path(dir.path()) / "res";
    auto bytes = engine::AssetBundleFormat::WriteSingleFile(*bundle);
    // The bundle's name holds its folders, so the file lands at res/deep/res/fish_curve.bundle.
    test::WriteFile(root / bundle->name, std::string(bytes.begin(), bytes.end()));

    // Has to match the name given to Pack, or the warm-up looks for a different file, as the
    // second half of the test shows.
    EnvHelper::SetGameName("deep");
    FishingRuntime::Clear();
    FishingRuntime::SetPathSource(std::make_shared<FishPathFileSource>(root.string()));
    test::LogCapture log;
    FishingRuntime::Warmup();
    EXPECT_EQ(FishingRuntime::DictFishingDatas().size(), 2u);
    // The keys end in .bytes although the sources were .json and the assets carry no extension.
    ASSERT_TRUE(FishingRuntime::DictFishingDatas().count("100.bytes"));
    // The waypoints last 2 and 1, and the last one is not counted, which leaves 2.
    EXPECT_EQ(FishingRuntime::DictFishingDatas()["101.bytes"]->RealDuration, 2.0f);
    EXPECT_TRUE(log.Contains("fishline warmup finished, total:2 processed:2"));
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());  // released

    // Another game folder has no bundle: the loader's warning, an empty cache.
    EnvHelper::SetGameName("other");
    // Drops the two paths loaded above, so the empty dictionary reflects the second warm-up alone.
    FishingRuntime::Clear();
    FishingRuntime::Warmup();
    EXPECT_TRUE(FishingRuntime::DictFishingDatas().empty());
    EXPECT_TRUE(log.Contains("AbPath:other/res/fish_curve.bundle"));
    // The source and the game name are static and would otherwise carry over into later tests.
    FishingRuntime::SetPathSource(nullptr);
    EnvHelper::SetGameName("");
}

}  // namespace
}  // namespace angler
