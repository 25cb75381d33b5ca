// The server-list fetch (reuse, parse failure, request failure) and a whole patch pass of the
// download sets over the loopback server.
#include <atomic>
#include <future>
#include <tuple>

#include "patch/OperationSystem.h"
#include "patch/UpdateVersionOperation.h"
#include "patch/tests/DownloadSetsTestSupport.h"

namespace angler {
namespace {

using test::DownloadSetsTest;
using test::Entry;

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

// The parse runs on the operation's worker; the list and the comparison made there reach the sets
// only at the operation's Update. Dropping the operation (the facade's shut-down) while its worker
// runs waits for it and keeps the held list whole. The first download list after an accept comes
// from the comparison made with the parse, unless the local list changed in between.
TEST_F(DownloadSetsTest, ServerListParsedOnAWorkerIsAcceptedAtTheFrame) {
    auto serve = [&](const std::string& version, const std::vector<BundleInfoPtr>& entries) {
        PatchVersionInfo served;
        served.Version = 5;
        served.BranchVersion = std::stoi(version.substr(2));
        for (const auto& e : entries) served.BundleInfoDict.Set(e->ResourceName, e);
        auto bytes = served.ToBytes_V0();
        folder_.WriteFile("www/" + version + "/Version.bytes", std::string(bytes.begin(), bytes.end()));
    };
    serve("5.1", {Entry("a.txt", 1, "new-a"), Entry("b.txt", 1, "b")});
    serve("5.2", {Entry("a.txt", 1, "a2"), Entry("b.txt", 1, "b"), Entry("c.txt", 1, "c")});
    AddLocal(Entry("b.txt", 1, "b"));
    DownloadSystem::ServerBaseUrl = server_->Url("/");

    // Held at its start, the worker cannot have parsed anything: frames go by, nothing is accepted.
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<int> started{0};
    UpdateVersionOperation::SetParseGateForTests([&started, opened] {
        ++started;
        opened.wait();
    });
    struct Ungate {
        ~Ungate() { UpdateVersionOperation::SetParseGateForTests(nullptr); }
    } ungate;
    auto held = server_list_;
    DownloadSystem::ServerVersion = "5.1";
    {
        auto op = sets_.UpdateServerVersionAsync(30);
        ASSERT_TRUE(StepUntil([&] { return op->Steps() == UpdateVersionOperation::ESteps::ParseVersion; }));
        for (int i = 0; i < 3; ++i) player_.Step();
        EXPECT_FALSE(op->IsDone());
        EXPECT_EQ(server_list_, held);
        // Shut-down while it runs: the operation goes, its worker is waited for, nothing is accepted.
        open.set_value();
        OperationSystem::Clear();
        op.reset();
        EXPECT_EQ(started.load(), 1);
        EXPECT_EQ(server_list_, held);
        EXPECT_FALSE(sets_.HasPreparedCompare());
    }
    UpdateVersionOperation::SetParseGateForTests(nullptr);

    // Let through: accepted with its comparison, which gives the first list.
    auto fetch = sets_.UpdateServerVersionAsync(30);
    ASSERT_TRUE(StepUntil([&] { return fetch->IsDone(); }));
    ASSERT_EQ(fetch->Status, EOperationStatus::Succeed) << fetch->Error.value_or("");
    EXPECT_EQ(server_list_->ToString(), "5.1");
    EXPECT_TRUE(sets_.HasPreparedCompare());
    auto first = sets_.GetDownloadListByModules({1});
    EXPECT_FALSE(sets_.HasPreparedCompare());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ((*first)[0]->ResourceName, "a.txt");

    // A local change after the parse: the prepared comparison is stale and the sets compare anew.
    DownloadSystem::ServerVersion = "5.2";
    auto next = sets_.UpdateServerVersionAsync(30);
    ASSERT_TRUE(StepUntil([&] { return next->IsDone(); }));
    ASSERT_EQ(next->Status, EOperationStatus::Succeed) << next->Error.value_or("");
    EXPECT_TRUE(sets_.HasPreparedCompare());
    AddLocal(Entry("c.txt", 1, "c"));
    auto second = sets_.GetDownloadListByModules({1});
    EXPECT_FALSE(sets_.HasPreparedCompare());
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ((*second)[0]->ResourceName, "a.txt");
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
