// Shared fixture of the download tests: a stepped player whose frames tick the patch scheduler and
// the download registry, a persistent resource root in a temporary folder, and a loopback server
// whose tree holds "{major}.{branch}/{name}" files. Main thread only.
// Does not start the facade or the patch updater.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Player.h"
#include "foundation/pool/ReferencePool.h"
#include "foundation/util/MD5Helper.h"
#include "patch/DovAsset.h"
#include "patch/DownloadSystem.h"
#include "patch/DownloaderBase.h"
#include "patch/OperationSystem.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "testing/LogCapture.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"
#include "testing/WebSettle.h"

namespace angler::test {

class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DovAsset::ResetForTests();
        // Stepped time runs far faster than the loopback server's real time; tests of stalls set
        // their own short time-out.
        DovAsset::Timeout = 600;
        DownloadSystem::DestroyAll();
        OperationSystem::DestroyAll();
        OperationSystem::Initialize(1000);
        DownloadSystem::Initialize(DovAsset::BreakpointResumeFileSize, EVerifyLevel::Low);
        ResourceLoaderConfig::SetLocalSrcPath(local());
        server_ = std::make_unique<Resserve>(folder_.Join("www"));
        DownloadSystem::ServerBaseUrl = server_->Url("/");
        DownloadSystem::Major = 1;
        DownloadSystem::IsAddNowTick = false;
        player_.player().AddFrameHook(engine::FramePhase::AfterUpdate, [] {
            OperationSystem::Update();
            DownloadSystem::Update();
        });
    }
    void TearDown() override {
        DownloadSystem::DestroyAll();
        OperationSystem::DestroyAll();
        ResourceLoaderConfig::SetLocalSrcPath("");
        DovAsset::ResetForTests();
    }

    std::string local() const { return folder_.Join("local"); }
    std::string localFile(const std::string& name) const { return local() + "/" + name; }
    bool LocalExists(const std::string& name) const { return folder_.Exists("local/" + name); }
    std::string LocalText(const std::string& name) const { return folder_.ReadFile("local/" + name); }

    // Puts a file on the server (branch 0) and returns its list entry (V0 form: MD5 text).
    BundleInfoPtr Serve(const std::string& name, const std::string& content, int branch = 0) {
        folder_.WriteFile("www/1." + std::to_string(branch) + "/" + name, content);
        auto info = std::make_shared<BundleInfo>();
        info->ResourceName = name;
        info->SizeBytes = static_cast<int64_t>(content.size());
        info->Md5 = MD5Helper::ComputeStringMD5(content);
        info->IntMd5 = StringHash(info->Md5);
        info->Hash = "h";
        info->BranchVersion = branch;
        return info;
    }
    std::string ServerPath(const std::string& name, int branch = 0) const {
        return "/1." + std::to_string(branch) + "/" + name;
    }

    // Steps frames until pred holds, letting the replies in before each frame (test::StepSettledUntil).
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 20000) {
        return StepSettledUntil(player_, pred, hanging_, maxFrames, std::chrono::microseconds(500));
    }

    SteppedPlayer player_{0.1};
    size_t hanging_ = 0;
    TempDir folder_{"angler-download"};
    std::unique_ptr<Resserve> server_;
    LogCapture log_;
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace angler::test
