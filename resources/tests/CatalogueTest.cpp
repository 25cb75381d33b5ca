// Tests of the catalogue files: round trips through the writers and the envelope, case rules,
// duplicates, empty and hostile counts, truncation, the pack map's failures and lookups, merges,
// the cycle report and the text listing.
#include <fstream>

#include "engine/core/tests/EngineTestSupport.h"
#include "foundation/binary/BinaryExtension.h"
#include "resources/ResourceLoader.h"
#include "resources/tests/ResourcesTestSupport.h"
#include "testing/Files.h"

namespace angler::test {
namespace {

class CatalogueTest : public ResourcesTest {};

std::vector<uint8_t> Int32(int32_t v) {
    BinaryWriter w;
    w.WriteInt32(v);
    return w.Take();
}

TEST_F(CatalogueTest, WrittenTreeRoundTripsAllThreeCatalogues) {
    auto recipe = WriteTree();
    auto read = [&](const std::string& rel) { return test::ReadBytes(StreamingSrc() + "/" + rel); };
    auto map = ResourceWriters::ReadAssetMapFile(read("wlt/assetbundle_map.bytes"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->AssetNameDict().size(), recipe.assetMap.AssetNameDict().size());
    auto e = map->GetEntity("WLT/res/UI/Panel.PREFAB");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->AssetName, "Panel");
    EXPECT_EQ(e->AssetBundleName, "wlt/res/a.bundle");
    EXPECT_EQ(map->ToBytes(), recipe.assetMap.ToBytes());

    auto dep = ResourceWriters::ReadDependenceFile(read("wlt/assetbundle_depend.bytes"));
    ASSERT_TRUE(dep);
    ASSERT_TRUE(dep->GetDepends("wlt/res/a.bundle"));
    EXPECT_EQ(*dep->GetDepends("wlt/res/a.bundle"), (std::vector<std::string>{"wlt/res/b.bundle", "wlt/res/c.bundle"}));
    EXPECT_FALSE(dep->GetDepends("wlt/res/c.bundle"));
    EXPECT_EQ(dep->ToBytes(), recipe.depends.ToBytes());
    // The wrong logical name opens nothing.
    EXPECT_FALSE(ResourceWriters::ReadDependenceFile(read("wlt/assetbundle_map.bytes")));

    AssetBundlePackMap pm;
    ASSERT_TRUE(pm.ParseBytes(read("wlt/res/pak/AbPackMap.bytes")));
    ASSERT_EQ(pm.AbPackInfos().size(), 1u);
    EXPECT_EQ(pm.GetAbPackName(0), "pack_0.pak");
    EXPECT_EQ(pm.GetPackAbInfo("wlt/res/packed.bundle")->Offset, 8);
    EXPECT_EQ(*pm.GetAbNamesByAb("wlt/res/packed2.bundle"),
              (std::vector<std::string>{"wlt/res/packed.bundle", "wlt/res/packed2.bundle"}));
    EXPECT_EQ(pm.Write(ResourceWriters::kDefaultPackKey), read("wlt/res/pak/AbPackMap.bytes"));
}

TEST_F(CatalogueTest, AssetMapCaseRulesAndDuplicateRows) {
    BinaryWriter w;
    w.WriteInt32(3);
    for (auto [p, a] : {std::pair{"ui/main.png", "first"}, {"ui/main.png", "second"}, {"UI/Mixed.png", "m"}}) {
        w.WriteString(p);
        w.WriteString(a);
        w.WriteString("wlt/res/ui.bundle");
    }
    auto map = AssetBundleMap::Read(w.Data());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetEntity("UI/Main.png")->AssetName, "first");
    EXPECT_EQ(map->GetEntity("ui/main.png")->AssetName, "first");
    EXPECT_EQ(capture->CountExact("AddAssetEntity has exists ui/main.png"), 1u);
    EXPECT_FALSE(map->GetEntity("UI/Mixed.png"));
    EXPECT_FALSE(map->GetEntity("ui/mixed.png"));
}

TEST_F(CatalogueTest, EmptyNegativeHugeAndTruncatedCounts) {
    engine::test::LogCatcher engineLog;
    for (int32_t n : {0, -5}) {
        auto bytes = Int32(n);
        auto m = AssetBundleMap::Read(bytes);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->AssetNameDict().empty());
        auto d = AssetBundleDependence::Read(bytes);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->size(), 0u);
    }
    // Huge counts are refused before anything is built from them.
    EXPECT_FALSE(AssetBundleMap::Read(Int32(0x7fffffff)));
    EXPECT_FALSE(AssetBundleDependence::Read(Int32(0x7fffffff)));
    AssetBundleDependence table;
    table.AddDepends("x", {"y"});
    table.AddDepends("z", {});
    auto good = table.ToBytes();
    BinaryWriter huge;
    huge.WriteInt32(1);
    huge.WriteString("x");
    huge.WriteInt32(0x7fffffff);
    EXPECT_FALSE(AssetBundleDependence::Read(huge.Data()));
    BinaryWriter negative;
    negative.WriteInt32(1);
    negative.WriteString("x");
    negative.WriteInt32(-1);
    EXPECT_FALSE(AssetBundleDependence::Read(negative.Data()));
    for (size_t n = 4; n < good.size(); ++n) EXPECT_FALSE(AssetBundleDependence::Read(std::span(good).first(n))) << n;
    BinaryWriter twice;
    twice.WriteInt32(2);
    for (int i = 0; i < 2; ++i) {
        twice.WriteString("x");
        twice.WriteInt32(0);
    }
    EXPECT_FALSE(AssetBundleDependence::Read(twice.Data()));
    EXPECT_GE(engineLog.Count(engine::LogType::Exception), 5u);
}

TEST_F(CatalogueTest, PackMapFailuresKeepWhatCameBefore) {
    std::array<uint8_t, 4> key{1, 2, 3, 4};
    auto build = [&](int32_t packs, std::vector<std::pair<int32_t, std::string>> entries) {
        BinaryWriter w;
        w.WriteBytes(key);
        BinaryExtension::Write7BitEncodedInt32(w, packs);
        for (int32_t i = 0; i < packs && i < 4; ++i) BinaryExtension::WriteEncryptedString(w, "pack_" + std::to_string(i), key);
        BinaryExtension::Write7BitEncodedInt32(w, static_cast<int32_t>(entries.size()));
        for (auto& [no, name] : entries) {
            BinaryExtension::Write7BitEncodedInt32(w, no);
            BinaryExtension::Write7BitEncodedInt64(w, 100);
            BinaryExtension::WriteEncryptedString(w, name, key);
        }
        return w.Take();
    };
    AssetBundlePackMap pm;
    EXPECT_FALSE(pm.ParseBytes(build(2, {{0, "a"}, {5, "b"}, {1, "c"}})));
    EXPECT_TRUE(capture->Has("[AbPackMap.Load] pack number 5 of b is out of range"));
    EXPECT_TRUE(pm.GetPackAbInfo("a"));
    EXPECT_FALSE(pm.GetPackAbInfo("c"));

    AssetBundlePackMap neg;
    EXPECT_FALSE(neg.ParseBytes(build(-1, {})));
    AssetBundlePackMap hugeCount;
    EXPECT_FALSE(hugeCount.ParseBytes(build(0x7fffffff, {})));
    EXPECT_EQ(capture->CountContaining("[AbPackMap.Load] ", LogMessageType::MSG_ERROR), 3u);
    AssetBundlePackMap empty;
    EXPECT_FALSE(empty.ParseBytes({}));
    EXPECT_TRUE(capture->Has("[AbPackMap.Load] bytes is null or empty!!!"));
    EXPECT_EQ(empty.GetAbPackName(0), "");
    EXPECT_TRUE(capture->Has("[AbPackMap.GetAbPackName] AbPackInfos is null!!!"));
    auto bytes = build(2, {{0, "a"}, {1, "b"}});
    for (size_t n = 1; n < bytes.size(); ++n) {
        AssetBundlePackMap cut;
        EXPECT_FALSE(cut.ParseBytes(std::span(bytes).first(n))) << n;
    }
}

// Catalogue files above the list cap (sparse here) are refused by their size, naming the file.
TEST_F(CatalogueTest, OversizedCatalogueFilesAreRefusedByTheirSize) {
    WriteTree();
    constexpr uint64_t kHuge = uint64_t{2} << 30;
    const std::string cap = " is 2147483648 bytes, above the cap of 268435456 bytes";
    for (const char* rel :
         {"wlt/assetbundle_map.bytes", "wlt/assetbundle_depend.bytes", "wlt/res/pak/AbPackMap.bytes"})
        std::filesystem::resize_file(StreamingSrc() + "/" + rel, kHuge);
    EXPECT_FALSE(ResourceLoader::GetAssetBundleMapInfo());
    EXPECT_TRUE(capture->Has(StreamingSrc() + "/wlt/assetbundle_map.bytes" + cap));
    EXPECT_FALSE(ResourceLoader::GetAssetBundleDependenceInfo());
    EXPECT_TRUE(capture->Has(StreamingSrc() + "/wlt/assetbundle_depend.bytes" + cap));
    AssetBundlePackMap pm;
    pm.Load();
    EXPECT_TRUE(pm.AbPackInfos().empty());
    EXPECT_TRUE(capture->Has("AbPackMap File " + StreamingSrc() + "/wlt/res/pak/AbPackMap.bytes" + cap));
}

TEST_F(CatalogueTest, PackMapLookupsByNumberAndSubstring) {
    AssetBundlePackMap pm;
    pm.AddPack("pack_1");
    pm.AddPack("pack_12");
    pm.AddEntry("b1", 0, 8);
    pm.AddEntry("b12", 1, 8);
    EXPECT_EQ(pm.GetAbPackName(-1), "");
    EXPECT_EQ(pm.GetAbPackName(2), "");
    EXPECT_EQ(capture->CountContaining("out of range!!!", LogMessageType::MSG_ERROR), 2u);
    EXPECT_EQ(*pm.GetAbNamesByPack("pack_12"), std::vector<std::string>{"b1"});  // pack_1 matches first
    EXPECT_FALSE(pm.GetAbNamesByPack("other"));
    AssetBundlePackMap q;
    q.AddPack("pack_2.pak");
    q.AddEntry("x", 0, 8);
    EXPECT_EQ(*q.GetAbNamesByPack("wlt/res/pak/pack_2.pak"), std::vector<std::string>{"x"});
    EXPECT_FALSE(q.GetPackAbInfo(""));
    EXPECT_FALSE(q.GetAbPackInfo("nope"));

    const std::string txt = player.persistentPath() + "/packmap.txt";
    ASSERT_TRUE(pm.SaveToTxtFile(txt));
    std::ifstream in(txt);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "2\npack_1\t1\n\tb1\t8\npack_12\t1\n\tb12\t8\n");
    AssetBundlePackMap none;
    EXPECT_FALSE(none.SaveToTxtFile(txt));
    EXPECT_TRUE(capture->Has("[AbPackMap.SaveTxt] AbPackInfos is null or empty!!!"));
}

TEST_F(CatalogueTest, CycleReportMergeAndLoadTypeOfThePackMap) {
    AssetBundleDependence t;
    t.AddDepends("A", {"B"});
    t.AddDepends("B", {"C"});
    t.AddDepends("C", {"B"});
    auto pairs = t.CheckEndlessLoop();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(capture->CountExact("circular reference    B----C"), 1u);
    EXPECT_EQ(capture->CountExact("circular reference    C----B"), 1u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"B", "C"}));
    EXPECT_EQ(t.FindCycle("A"), (std::vector<std::string>{"B", "C", "B"}));
    EXPECT_TRUE(t.FindCycle("Z").empty());

    AssetBundleDependence other;
    other.AddDepends("A", {"X"});
    other.AddDepends("D", {"E"});
    t.MergeFrom(&other);
    EXPECT_EQ(*t.GetDepends("A"), std::vector<std::string>{"B"});
    EXPECT_TRUE(t.GetDepends("D"));
    EXPECT_TRUE(capture->Has("AssetBundleDependence:other.BunldeDepends has same key:A"));
    t.MergeFrom(nullptr);
    EXPECT_TRUE(capture->Has("AssetBundleDependence:can't merge from others"));
    AssetBundleMap m;
    m.MergeFrom(nullptr);
    EXPECT_TRUE(capture->Has("AssetBundleMap:can't merge from others"));

    // Load: -1 leaves the tables and warns; 0 reads the package copy.
    missing.insert("wlt/res/pak/AbPackMap.bytes");
    AssetBundlePackMap pm(true);
    EXPECT_TRUE(capture->Has("AbPackMap File wlt/res/pak/AbPackMap.bytes not exists!!!"));
    EXPECT_FALSE(pm.loaded());
    missing.clear();
    WriteTree();
    AssetBundlePackMap loaded(true);
    EXPECT_TRUE(loaded.loaded());
    EXPECT_TRUE(loaded.GetPackAbInfo("wlt/res/packed.bundle"));
}

}  // namespace
}  // namespace angler::test
