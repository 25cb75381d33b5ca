// Shared fixture of the download-set tests: a local and a server list (versions 3.7 on both, so
// comparisons renumber shared bundles unless a test changes one), the download sets over them, and a
// dependence table the test fills (name -> the names it depends on), on the download fixture's
// stepped player and loopback server.
// Thread rule: the test's main thread, like the sets themselves.
// Does not: fetch anything by itself or save any list.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "patch/DovAsset.h"
#include "patch/ModuleDownloadSets.h"
#include "patch/tests/DownloadTestSupport.h"

namespace angler::test {

inline BundleInfoPtr Entry(const std::string& name, int module, const std::string& md5, int64_t size = 10) {
    auto e = std::make_shared<BundleInfo>();
    e->ResourceName = name;
    e->BranchPackage = module;
    e->Md5 = md5;
    e->IntMd5 = StringHash(md5);
    e->SizeBytes = size;
    return e;
}

class DownloadSetsTest : public DownloadFixture {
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

}  // namespace angler::test
