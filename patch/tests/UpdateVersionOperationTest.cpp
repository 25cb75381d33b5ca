// Download sets: the server-list fetch (reuse, parse failure, request failure), per-module lists
// from the need-update cache across passes, sizes and flags, verified files left out, and the
// renumbering of bundles shared by several modules.
#include <tuple>

#include "patch/DovAsset.h"
#include "patch/UpdateVersionOperation.h"
#include "patch/tests/DownloadTestSupport.h"

namespace angler {
namespace {

BundleInfoPtr Entry(const std::string& name, int module, const std::string& md5, int64_t size = 10) {
    auto e = std::make_shared<BundleInfo>();
    e->ResourceName = name;
    e->BranchPackage = module;
    e->Md5 = md5;
    e->IntMd5 = StringHash(md5);
    e->SizeBytes = size;
    return e;
}

class DownloadSetsTest : public test::DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        DovAsset::SetVersionFileFormat(DovAsset::VersionFileType::Default);
        local_ = std::make_shared<PatchVersionInfo>();
        server_list_ = std::make_shared<PatchVersionInfo>();
        local_->Version = server_list_->Version = 3;
        local_->BranchVersion = server_list_->BranchVersion = 7;
        sets_.LoadDepends = [this]() -> ModuleDownloadSets::DependsFn {
            return [this](const BundleInfo& e) -> std::optional<std::vector<std::string>> {
                auto it = depends_.find(e.ResourceName);
                if (it == depends_.end()) return std::nullopt;
                return it->second;
            };
        };
    }
    void TearDown() override {
        DovAsset::SetVersionFileFormat(DovAsset::VersionFileType::Default);
        DownloadFixture::TearDown();
    }
    void AddServer(const BundleInfoPtr& e) { server_list_->BundleInfoDict.Set(e->ResourceName, e); }
    void AddLocal(const BundleInfoPtr& e) { local_->BundleInfoDict.Set(e->ResourceName, e); }
    int ModuleOf(const std::string& name) {
        auto e = sets_.GetBundleInfo(name);
        return e ? e->BranchPackage : -1;
    }

    std::shared_ptr<PatchVersionInfo> local_, server_list_;
    bool foundMajor_ = false;
    ModuleDownloadSets sets_{local_, server_list_, foundMajor_};
    std::map<std::string, std::vector<std::string>> depends_;
};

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

TEST_F(DownloadSetsTest, ServerListFetchReusesParsesAndFails) {
    PatchVersionInfo served;
    served.Version = 5;
    served.BranchVersion = 2;
    auto e = Entry("x.txt", 1, "m");
    served.BundleInfoDict.Set("x.txt", e);
    served.SetIsDirty(true);
    auto bytes = served.ToBytes_V0();
    folder_.WriteFile("www/5.2/Version.bytes", std::string(bytes.begin(), bytes.end()));
    folder_.WriteFile("www/5.3/Version.bytes", "not a list");
    DownloadSystem::ServerBaseUrl = server_->Url("/");
    DownloadSystem::ServerVersion = "5.2";
    local_->Version = 4;

    auto op = sets_.UpdateServerVersionAsync(30);
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(op->Status, EOperationStatus::Succeed) << op->Error.value_or("");
    ASSERT_NE(server_list_, nullptr);
    EXPECT_EQ(server_list_->ToString(), "5.2");
    EXPECT_EQ(DownloadSystem::Major, 5);
    EXPECT_TRUE(foundMajor_);
    EXPECT_EQ(server_->server().RequestCount("/5.2/Version.bytes"), 1u);

    auto again = sets_.UpdateServerVersionAsync(30);
    ASSERT_TRUE(StepUntil([&] { return again->IsDone(); }));
    EXPECT_EQ(again->Status, EOperationStatus::Succeed);
    EXPECT_EQ(server_->server().RequestCount("/5.2/Version.bytes"), 1u);
    EXPECT_EQ(log_.CountStartingWith("版本号没变，直接用缓存的版本信息"), 1u);

    DownloadSystem::ServerVersion = "5.3";
    auto bad = sets_.UpdateServerVersionAsync(30);
    ASSERT_TRUE(StepUntil([&] { return bad->IsDone(); }));
    EXPECT_EQ(bad->Status, EOperationStatus::Failed);
    EXPECT_EQ(bad->Error.value_or(""), "解析服务器版本出错,URL:" + server_->Url("/5.3/Version.bytes"));
    EXPECT_EQ(server_list_->ToString(), "5.2");  // the held list stays

    DownloadSystem::ServerVersion = "5.9";
    auto missing = sets_.UpdateServerVersionAsync(30);
    ASSERT_TRUE(StepUntil([&] { return missing->IsDone(); }));
    EXPECT_EQ(missing->Status, EOperationStatus::Failed);
    EXPECT_TRUE(test::Contains(missing->Error.value_or(""), "404")) << missing->Error.value_or("");
}

// A whole pass over the loopback server in V0, V1 and V2: fetch the list, take module 1's missing files
// as a batch, move each finished file into the local list; then nothing is left for module 1.
TEST_F(DownloadSetsTest, PatchPassDownloadsTheMissingFilesOfAModule) {
    for (auto format :
         {DovAsset::VersionFileType::Default, DovAsset::VersionFileType::V1, DovAsset::VersionFileType::V2}) {
        DovAsset::SetVersionFileFormat(format);
        DownloadSystem::ClearCache();
        server_list_.reset();
        local_ = std::make_shared<PatchVersionInfo>();
        local_->Version = 1;
        PatchVersionInfo served;
        served.Version = 1;
        served.BranchVersion = 0;
        for (auto& [name, module, content] :
             std::vector<std::tuple<std::string, int, std::string>>{{"lua/main.lua", 1, "print('new')"},
                                                                    {"ui/hall.ab", 1, "hall bundle"},
                                                                    {"room/r.ab", 10, "room"}}) {
            auto e = Serve(name, content);
            e->BranchPackage = module;
            served.BundleInfoDict.Set(name, e);
        }
        auto old = Entry("lua/main.lua", 1, "old");
        local_->BundleInfoDict.Set(old->ResourceName, old);
        folder_.WriteFile("local/lua/main.lua", "print('old')");
        auto bytes = format == DovAsset::VersionFileType::V2   ? served.ToBytes_V2()
                     : format == DovAsset::VersionFileType::V1 ? served.ToBytes_V1()
                                                               : served.ToBytes_V0();
        folder_.WriteFile("www/1.0/" + std::string(ResourceLoaderConfig::GetVersionName(format)),
                          std::string(bytes.begin(), bytes.end()));
        DownloadSystem::ServerVersion = "1.0";

        auto fetch = sets_.UpdateServerVersionAsync(30);
        ASSERT_TRUE(StepUntil([&] { return fetch->IsDone(); }));
        ASSERT_EQ(fetch->Status, EOperationStatus::Succeed) << fetch->Error.value_or("");
        EXPECT_TRUE(sets_.CheckModuleNeedDownload({1}));
        auto batch = sets_.CreatePatchDownloaderByModules({1}, 40, 0);
        EXPECT_EQ(batch->TotalDownloadCount, 2);
        batch->OnDownloadFileSucceedCallback = [this](const std::string& name) {
            sets_.UpdateCacheNeedUpdate(name);
        };
        batch->BeginDownload();
        ASSERT_TRUE(StepUntil([&] { return batch->IsDone(); }));
        EXPECT_EQ(batch->Status, EOperationStatus::Succeed) << batch->Error.value_or("");
        sets_.UpdateCacheModuleLatest(1);
        EXPECT_EQ(LocalText("lua/main.lua"), "print('new')");
        EXPECT_EQ(LocalText("ui/hall.ab"), "hall bundle");
        EXPECT_FALSE(LocalExists("room/r.ab"));
        EXPECT_EQ(local_->BundleInfoDict.Find("lua/main.lua")->LoadType, 1);
        EXPECT_TRUE(local_->IsDirty());
        EXPECT_FALSE(sets_.CheckModuleNeedDownload({1}));
        EXPECT_TRUE(sets_.CheckModuleNeedDownload({10}));
        EXPECT_EQ(sets_.GetDownloadModuleSize({10}), 4);
    }
}

}  // namespace
}  // namespace angler
