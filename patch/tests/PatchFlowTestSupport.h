// Shared fixture of the patch-flow tests: a stepped player, the package and persistent folders, a
// loopback server whose tree holds "{version}.{branch}/Version.bytes" and the files, the facade
// started on a package list, and log capture. Frames wait for the main thread's loopback replies;
// request time-outs stay raised for the transfers frames cannot wait for (workers' own loops). PatchScriptFixture
// adds the patch system's script face on a Lua state (the proxy's update state reset around it).
// Main thread only. Does not install the bundle update path.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/util/MD5Helper.h"
#include "patch/DovAsset.h"
#include "patch/ListSaveWorker.h"
#include "patch/DovAssetProxy.h"
#include "patch/DownloadSystem.h"
#include "patch/FsmManager.h"
#include "patch/PatchUpdater.h"
#include "patch/UpdateModeImpl.h"
#include "patch/tests/PatchTestSupport.h"
#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"
#include "testing/WebSettle.h"

namespace angler::test {

struct ServedFile {
    std::string name;
    std::string content;
    int module = 1;
};

class PatchFlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DovAsset::Timeout = 600;
        DovAsset::MaxFailTryTimes = 2;
        std::filesystem::create_directories(folders_->Root("www"));
        server_ = std::make_unique<Resserve>(folders_->Root("www"));
    }
    void TearDown() override {
        PatchUpdater::ResetForTests();  // its downloads go before the server does
        server_.reset();
    }

    // The package list: `names` at load type 0 (in the package), version 1.0.
    void WritePackage(const std::vector<std::string>& names = {"updater/main.lua"}) {
        PatchVersionInfo p;
        p.Version = 1;
        // The start-up requires the start-up video's entry.
        p.BundleInfoDict.TryAdd("updater/res/video/bg.mp4", MakeEntry("updater/res/video/bg.mp4", 1));
        for (const auto& n : names) {
            auto e = MakeEntry(n, 0, 0, MD5Helper::ComputeStringMD5("old " + n));
            e->BranchPackage = 1;
            p.BundleInfoDict.TryAdd(n, e);
        }
        PatchFolders::WriteList(p, folders_->Stream("ResourceList.bytes"), 0);
    }
    // The server list "{version}.{branch}/Version.bytes" and its files under "{version}.{branch}/".
    void ServeList(int version, int branch, const std::vector<ServedFile>& files, bool writeFiles = true) {
        PatchVersionInfo list;
        list.Version = version;
        list.BranchVersion = branch;
        const std::string dir =
            folders_->Root("www/" + std::to_string(version) + "." + std::to_string(branch));
        for (const auto& f : files) {
            auto e = std::make_shared<BundleInfo>();
            e->ResourceName = f.name;
            e->Md5 = MD5Helper::ComputeStringMD5(f.content);
            e->IntMd5 = StringHash(e->Md5);
            e->Hash = "h-" + f.name;
            e->IntHash = StringHash(e->Hash);
            e->SizeBytes = static_cast<int64_t>(f.content.size());
            e->BranchVersion = branch;
            e->BranchPackage = f.module;
            list.TotalSize += e->SizeBytes;
            list.BundleInfoDict.Set(f.name, e);
            if (writeFiles) PatchFolders::Write(dir + "/" + f.name, f.content);
        }
        PatchFolders::WriteList(list, dir + "/Version.bytes", 0);
    }
    void StartFacade() {
        auto t = DovAsset::InitializeAsync();
        ASSERT_TRUE(StepUntil([&] { return t.IsCompleted(); }, 2000));
        ASSERT_EQ(DovAsset::InitializeStatus(), EOperationStatus::Succeed) << DovAsset::InitializeError();
    }
    std::string BaseUrl() const { return server_->Url("/"); }

    // Steps frames until pred holds, letting the replies in before each frame (test::StepSettledUntil).
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 20000) {
        return StepSettledUntil(player_, pred, hanging_, maxFrames, std::chrono::microseconds(300));
    }
    bool LocalExists(const std::string& name) const { return std::filesystem::exists(folders_->Local(name)); }
    // The list as saved once the saves handed to the list-save worker have ended.
    std::shared_ptr<PatchVersionInfo> SavedList() const {
        EXPECT_TRUE(ListSaveWorker::Get().WaitIdle(std::chrono::seconds(30)));
        return PatchFolders::ReadList(folders_->Local("ResourceList.bytes"), 0);
    }

    SteppedPlayer player_{0.01};
    size_t hanging_ = 0;
    std::unique_ptr<PatchFolders> folders_ = std::make_unique<PatchFolders>();
    std::unique_ptr<Resserve> server_;
    LogCapture log_;
};

class PatchScriptFixture : public PatchFlowFixture {
protected:
    void SetUp() override {
        PatchFlowFixture::SetUp();
        InstallDovAssetServices();
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override {
        lua_.reset();
        PatchFlowFixture::TearDown();
    }
    std::string Eval(const std::string& chunk) { return EvalLua(*lua_, chunk); }
    void Exec(const std::string& chunk) { lua_->DoString(chunk, "test"); }

    std::unique_ptr<engine::lua::LuaState> lua_;
};

}  // namespace angler::test
