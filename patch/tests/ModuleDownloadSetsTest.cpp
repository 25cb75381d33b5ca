// Download sets: per-module lists from the need-update cache across passes, sizes and flags,
// verified files left out, modules no entry belongs to, and the renumbering of bundles shared by
// several modules.
#include "patch/ModuleDownloadSets.h"

#include "patch/tests/DownloadSetsTestSupport.h"

namespace angler {
namespace {

using test::DownloadSetsTest;
using test::Entry;

TEST_F(DownloadSetsTest, SharedBundlesAreRenumberedOnceWhenVersionsAreEqual) {
    // target -> the modules of the bundles that depend on it; each case's expected new module.
    struct Case {
        std::string name;
        int own;
        std::vector<int> dependants;
        int expected;
    } cases[] = {
        {"t12_by_3_11", 12, {3, 11}, 4},    {"t2_by_3_11", 2, {3, 11}, 2},
        {"t12_by_11_12", 12, {11, 12}, 14}, {"t12_by_11_12_15", 12, {11, 12, 15}, 5},
        {"t12_by_11", 12, {11}, 12},        {"t12_by_5_11", 12, {5, 11}, 5},
        {"t3_by_14", 3, {14}, 3},           {"t12_by_14", 12, {14}, 14},
    };
    int n = 0;
    for (const auto& c : cases) {
        AddServer(Entry(c.name, c.own, "new"));
        for (int m : c.dependants) {
            std::string user = "user" + std::to_string(n++) + "_m" + std::to_string(m);
            AddServer(Entry(user, m, "new"));
            AddLocal(Entry(user, m, "new"));  // up to date: not in the cache
            depends_[user] = {c.name};
        }
    }
    // A dependency chain: t12_by_3_11 (now 4) pulls its cached dependencies above 4 down to 4.
    AddServer(Entry("dep_of_t12_m13", 13, "new"));
    AddServer(Entry("dep_of_t12_m2", 2, "new"));
    depends_["t12_by_3_11"] = {"dep_of_t12_m13", "dep_of_t12_m2"};

    auto list = sets_.GetDownloadListByModules({4});
    ASSERT_TRUE(list.has_value());
    for (const auto& c : cases) EXPECT_EQ(ModuleOf(c.name), c.expected) << c.name;
    EXPECT_EQ(ModuleOf("dep_of_t12_m13"), 4);
    EXPECT_EQ(ModuleOf("dep_of_t12_m2"), 2);
    EXPECT_TRUE(sets_.IsFixBeDep());
    EXPECT_TRUE(server_list_->BundleInfoDict.empty());
    std::vector<std::string> names;
    for (auto& e : *list) names.push_back(e->ResourceName);
    EXPECT_EQ(names, (std::vector<std::string>{"t12_by_3_11", "dep_of_t12_m13"}));
}

TEST_F(DownloadSetsTest, DifferentVersionsOrSkipByVersionRenumberNothing) {
    for (int variant = 0; variant < 2; ++variant) {
        server_list_->BundleInfoDict.Clear();
        local_->BundleInfoDict.Clear();
        sets_.VersionDirtyClear();
        if (variant == 0) server_list_->BranchVersion = 8;
        if (variant == 1) {
            server_list_->BranchVersion = local_->BranchVersion;
            sets_.SkipByVersion = true;
        }
        AddServer(Entry("shared", 12, "new"));
        AddServer(Entry("a", 3, "new"));
        AddLocal(Entry("a", 3, "new"));
        AddServer(Entry("b", 11, "new"));
        AddLocal(Entry("b", 11, "new"));
        depends_ = {{"a", {"shared"}}, {"b", {"shared"}}};
        auto list = sets_.GetDownloadListByModules({12});
        ASSERT_TRUE(list.has_value()) << variant;
        ASSERT_EQ(list->size(), 1u) << variant;
        EXPECT_EQ(ModuleOf("shared"), 12) << variant;
        EXPECT_FALSE(sets_.IsFixBeDep()) << variant;
        EXPECT_EQ(sets_.IsSkipVersionEqual(), variant == 1);
    }
    // Skipped by version: finishing the pass does not mark the module up to date.
    sets_.UpdateCacheModuleLatest(12);
    EXPECT_FALSE(sets_.GetIsLatestByCache({12}));
    EXPECT_EQ(log_.CountStartingWith("Version匹配相同跳过逐文件匹配"), 1u);
}

TEST_F(DownloadSetsTest, PassesByModuleUseTheCache) {
    EXPECT_EQ(sets_.GetDownloadModuleSize({1}), 0);  // before any comparison
    server_list_->Version = 4;                       // no renumbering in this test
    AddServer(Entry("hall/a", 1, "n1", 100));
    AddServer(Entry("hall/b", 1, "n2", 50));
    AddServer(Entry("room/c", 10, "n3", 7));
    AddServer(Entry("room/d", 10, "same", 3));
    AddServer(Entry("room/e", 10, "n5", 4));
    AddLocal(Entry("room/d", 10, "same", 3));
    AddLocal(Entry("hall/a", 1, "empty", 100));  // marked "empty" by the merge: always fetched

    auto first = sets_.GetDownloadListByModules({1});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), 2u);
    EXPECT_EQ(sets_.CacheCount(), 4u);
    EXPECT_EQ(sets_.GetDownloadModuleSize({1}), 150);
    EXPECT_EQ(sets_.GetDownloadModuleSize({1, 10}), 161);
    EXPECT_TRUE(sets_.CheckModuleNeedDownload({10}));
    for (auto& e : *first) sets_.UpdateCacheNeedUpdate(e->ResourceName);
    sets_.UpdateCacheModuleLatest(1);
    EXPECT_TRUE(local_->IsDirty());
    EXPECT_EQ(local_->BundleInfoDict.Find("hall/a")->LoadType, 1);
    EXPECT_EQ(local_->BundleInfoDict.Find("hall/a")->Md5, "n1");
    EXPECT_FALSE(sets_.GetDownloadListByModules({1}).has_value());
    EXPECT_FALSE(sets_.CheckModuleNeedDownload({1}));
    EXPECT_EQ(sets_.GetDownloadModuleSize({1}), 0);

    // A file the registry verified meanwhile is left out.
    folder_.WriteFile("local/room/e", "ok");
    DownloadSystem::CacheVerifyFile(*sets_.GetBundleInfo("room/e"));
    auto second = sets_.GetDownloadListByModules({10});
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ((*second)[0]->ResourceName, "room/c");
    sets_.UpdateCacheNeedUpdate("room/c");
    sets_.UpdateCacheNeedUpdate("room/e");
    EXPECT_FALSE(sets_.IsNeedUpdate());
    EXPECT_FALSE(sets_.GetDownloadListByModules({10}).has_value());
    EXPECT_FALSE(sets_.CheckModuleNeedDownload({10}));
}

// A list made straight after the comparison takes the cache as it is; once the local list has
// changed, every cached entry is checked against it again.
TEST_F(DownloadSetsTest, ALocalEntryThatTookTheServersContentSinceTheComparisonIsLeftOut) {
    server_list_->Version = 4;
    AddServer(Entry("room/c", 10, "n3", 7));
    AddServer(Entry("room/e", 10, "n5", 4));
    AddServer(Entry("room/f", 10, "n6", 4));
    auto first = sets_.GetDownloadListByModules({10});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), 3u);
    auto again = sets_.GetDownloadListByModules({10});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->size(), 3u);

    AddLocal(Entry("room/e", 10, "n5", 4));  // put in place by another path, not this cache
    auto later = sets_.GetDownloadListByModules({10});
    ASSERT_TRUE(later.has_value());
    std::vector<std::string> names;
    for (const auto& e : *later) names.push_back(e->ResourceName);
    EXPECT_EQ(names, (std::vector<std::string>{"room/c", "room/f"}));
}

// Each module set gets exactly the missing entries of its modules, in the server list's order,
// from one comparison (later sets read the cache); a module no entry belongs to gets an empty list.
TEST_F(DownloadSetsTest, SetsByModuleTakeOnlyTheirModulesMissingFiles) {
    server_list_->Version = 4;  // no renumbering in this test
    AddServer(Entry("hall/a", 1, "n", 1));
    AddServer(Entry("room10/b", 10, "n", 2));
    AddServer(Entry("hall/c", 1, "n", 4));
    AddServer(Entry("room11/d", 11, "n", 8));
    AddServer(Entry("room10/e", 10, "same", 16));
    AddLocal(Entry("room10/e", 10, "same", 16));
    struct Case {
        std::vector<int32_t> modules;
        std::vector<std::string> names;
        int64_t size;
    } cases[] = {
        {{1}, {"hall/a", "hall/c"}, 5},
        {{10}, {"room10/b"}, 2},
        {{11, 1}, {"hall/a", "hall/c", "room11/d"}, 13},
        {{1, 10, 11}, {"hall/a", "room10/b", "hall/c", "room11/d"}, 15},
        {{7}, {}, 0},
        {{0}, {}, 0},
        {{-1, 99}, {}, 0},
    };
    for (const auto& c : cases) {
        auto list = sets_.GetDownloadListByModules(c.modules);
        ASSERT_TRUE(list.has_value()) << c.modules.front();
        std::vector<std::string> names;
        for (const auto& e : *list) names.push_back(e->ResourceName);
        EXPECT_EQ(names, c.names) << c.modules.front();
        EXPECT_EQ(sets_.GetDownloadModuleSize(c.modules), c.size) << c.modules.front();
        EXPECT_EQ(sets_.CheckModuleNeedDownload(c.modules), !c.names.empty()) << c.modules.front();
    }
    EXPECT_EQ(sets_.CacheCount(), 4u);
    EXPECT_FALSE(sets_.IsFixBeDep());
    EXPECT_EQ(sets_.CreatePatchDownloaderByModules({7}, 4, 0)->TotalDownloadCount, 0);
    EXPECT_EQ(sets_.CreatePatchDownloaderByModules({1}, 4, 0)->TotalDownloadCount, 2);
    // An unknown module is never "up to date" by the cache, and an empty set never needs anything.
    EXPECT_FALSE(sets_.GetIsLatestByCache({7}));
    EXPECT_FALSE(sets_.CheckModuleNeedDownload({}));
    EXPECT_EQ(sets_.GetDownloadModuleSize({}), 0);
}

// A bundle several modules depend on: dependants whose module is outside the known range (0, 20,
// 25, negative) add no say of their own, so the bundle keeps its number unless known modules decide;
// a dependant numbered 33 counts as module 1 (module bits wrap at 32).
TEST_F(DownloadSetsTest, RenumberingIgnoresDependantsOfUnknownModules) {
    struct Case {
        std::string name;
        int own;
        std::vector<int> dependants;
        int expected;
    } cases[] = {
        {"t12_by_0_20", 12, {0, 20}, 12},
        {"t12_by_25_neg", 12, {25, -3}, 12},
        {"t12_by_0_11_12", 12, {0, 11, 12}, 14},
        {"t12_by_33", 12, {33}, 4},
        {"t2_by_33", 2, {33}, 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        AddServer(Entry(c.name, c.own, "new"));
        for (int m : c.dependants) {
            std::string user = "user" + std::to_string(n++);
            AddServer(Entry(user, m, "new"));
            AddLocal(Entry(user, m, "new"));
            depends_[user] = {c.name};
        }
    }
    auto list = sets_.GetDownloadListByModules({12});
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(sets_.IsFixBeDep());
    for (const auto& c : cases) EXPECT_EQ(ModuleOf(c.name), c.expected) << c.name;
    std::vector<std::string> names;
    for (const auto& e : *list) names.push_back(e->ResourceName);
    EXPECT_EQ(names, (std::vector<std::string>{"t12_by_0_20", "t12_by_25_neg"}));
}

}  // namespace
}  // namespace angler
