// UpdateModeImpl: start-up initialisation, loaders, merge and saving of the local list.
#include "patch/UpdateModeImpl.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/core/PlayerPrefs.h"
#include "foundation/log/Log.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/WholeFile.h"
#include "patch/CacheData.h"
#include "patch/ListSaveWorker.h"
#include "patch/OperationSystem.h"
#include "shell/ApplicationHelper.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/config/VersionFileFormat.h"

namespace angler {
namespace {

constexpr const char* kReadFailed = "读取包内版本失败";

// A list file, refused by its size above the list cap before it is read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    auto read = WholeFile::Read(path, WholeFile::Cap::List);
    if (!read) {
        Log::Error("{0}", read.error);
        return false;
    }
    out = std::move(*read.bytes);
    return true;
}

}  // namespace

std::string UpdateModePaths::PersistentListFolder() {
    std::string root =
        std::filesystem::absolute(ResourceLoaderConfig::LocalSrcPath()).lexically_normal().string();
    for (char& c : root)
        if (c == '\\') c = '/';
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root + "/";
}

std::string UpdateModePaths::ResourceListName() {
    return std::string(ResourceLoaderConfig::GetResourceListName(GetVersionFileFormat()));
}

std::string UpdateModePaths::InnerListAddress() {
    return ResourceLoaderConfig::StreamingSrcPath() + "/" + ResourceListName();
}

std::string UpdateModePaths::VideoKey() {
    return "updater/res/video/bg" + std::string(ResourceLoaderConfig::VideoExtension);
}

// ---- InnerVersionLoader ----

void InnerVersionLoader::Update() {
    if (step_ == ESteps::LoadVersion) {
        if (auto tooLarge = WholeFile::CheckSize(UpdateModePaths::InnerListAddress(),
                                                 WholeFile::CapBytes(WholeFile::Cap::List))) {
            Log::Error("{0}", *tooLarge);
            Error = kReadFailed;
            step_ = ESteps::Done;
            return;
        }
        request_.SendRequest(UpdateModePaths::InnerListAddress(), 0);
        step_ = ESteps::CheckVersion;
    }
    if (step_ == ESteps::CheckVersion) {
        if (!request_.IsDone()) return;
        if (request_.HasError()) {
            Error = request_.GetError();
        } else {
            auto list = std::make_shared<PatchVersionInfo>();
            auto data = request_.GetData();
            if (data && list->ParseBytes(*data, -1))
                Result = list;
            else
                Error = kReadFailed;
        }
        step_ = ESteps::Done;
        request_.Dispose();
    }
}

// ---- LocalVersionLoader ----

bool LocalVersionLoader::LoadFromCandidates(bool* sawDamaged) {
    const std::string folder = UpdateModePaths::PersistentListFolder();
    const VersionFileType format = GetVersionFileFormat();
    std::vector<std::pair<std::string, int>> candidates;
    candidates.emplace_back(UpdateModePaths::ResourceListName(), static_cast<int>(format));
    if (format == VersionFileType::V1) candidates.emplace_back("ResourceList.bytes", 0);
    if (format == VersionFileType::V2) {
        candidates.emplace_back("ResourceList_V1.bytes", 1);
        candidates.emplace_back("ResourceList.bytes", 0);
    }
    *sawDamaged = false;
    for (const auto& [name, form] : candidates) {
        const std::string path = folder + name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        Log::Info("加载本地版本文件");
        std::vector<uint8_t> bytes;
        auto list = std::make_shared<PatchVersionInfo>();
        if (ReadFile(path, bytes) && list->ParseBytes(bytes, form)) {
            Result = list;
            if (innerVersionInfo_) MergeInnerInfo();
            return true;
        }
        *sawDamaged = true;
        Log::Error("{0}: {1}, trying the next list", kReadFailed, path);
    }
    return false;
}

void LocalVersionLoader::Update() {
    if (step_ == ESteps::LoadVersion || step_ == ESteps::TryLoadVersion) {
        bool damaged = false;
        if (LoadFromCandidates(&damaged)) {
            step_ = ESteps::Done;
            return;
        }
        if (step_ == ESteps::TryLoadVersion) {
            Error = damaged ? kReadFailed : "重试加载本地版本文件失败";
            step_ = ESteps::Done;
            return;
        }
        Log::Info("拷贝包内版本文件");
        engine::PlayerPrefs::SetInt("TAG_MAJOR_VERSION_CLEAR", 0);
        // A package list above the cap is not copied (it could not be read back either).
        if (auto tooLarge = WholeFile::CheckSize(UpdateModePaths::InnerListAddress(),
                                                 WholeFile::CapBytes(WholeFile::Cap::List))) {
            Log::Error("{0}", *tooLarge);
            Error = kReadFailed;
            step_ = ESteps::Done;
            return;
        }
        request_.SendRequest(UpdateModePaths::InnerListAddress(),
                             UpdateModePaths::PersistentListFolder() + UpdateModePaths::ResourceListName());
        step_ = ESteps::CheckCopyInner;
    }
    if (step_ == ESteps::CheckCopyInner) {
        if (!request_.IsDone()) return;
        step_ = ESteps::Done;
        if (request_.HasError()) {
            Error = request_.GetError();
        } else if (innerVersionInfo_) {
            Result = innerVersionInfo_;
            Result->SetIsDirty(true);
        } else {
            Log::Info("重试加载文件");
            step_ = ESteps::TryLoadVersion;
        }
        request_.Dispose();
    }
}

void LocalVersionLoader::MergeInnerInfo() {
    if (!Result || !innerVersionInfo_) {
        Log::Info("Result == null || _innerVersionInfo == null, 版本文件为空,无法合并");
        return;
    }
    PatchVersionInfo& r = *Result;
    PatchVersionInfo& p = *innerVersionInfo_;
    const bool packageNewer =
        r.Version < p.Version || (r.Version == p.Version && r.BranchVersion < p.BranchVersion);
    const int32_t so = MemoryCache::GetValue("so_version_number", int32_t{0});
    const bool soNewer = r.SoVersion < so;
    if (!packageNewer && !soNewer) {
        Log::Info("本地版本信息已是最新，不需要合并包内的");
        return;
    }
    p.BundleInfoDict.ForEach([&](const std::string& name, const BundleInfoPtr& pe) {
        BundleInfoPtr re = r.BundleInfoDict.Find(name);
        if (!re)
            r.BundleInfoDict.TryAdd(name, pe);
        else if (soNewer)
            r.BundleInfoDict.Set(name, pe);
        else if (pe->PackByApp == 1)
            re->LoadType = 0;
    });
    r.BundleInfoDict.ForEach([&](const std::string& name, const BundleInfoPtr& re) {
        if (re->LoadType == 0 && !p.BundleInfoDict.Contains(name)) {
            re->IntMd5 = 0;
            re->Md5 = "empty";
        }
    });
    if (soNewer) {
        r.Version = p.Version;
        r.BranchVersion = p.BranchVersion;
    }
    r.SoVersion = so;
    r.SetIsDirty(true);
}

// ---- UpdateModeInitializationOperation ----

void UpdateModeInitializationOperation::End(EOperationStatus status, std::optional<std::string> error) {
    step_ = ESteps::Done;
    Error = std::move(error);
    Status = status;
}

void UpdateModeInitializationOperation::Update() {
    if (step_ == ESteps::None || step_ == ESteps::Done) return;
    if (step_ == ESteps::InitCache) {
        CacheData record = CacheData::LoadCache();
        const int32_t code = ApplicationHelper::GetAppVersionCode();
        Log::Info("App version is {0}.", code);
        if (record.CacheAppVersion == code) {
            step_ = ESteps::LoadLocalVersion;
        } else {
            Log::Warn("Cache is dirty ! Cache application version is {0}, Current application version is {1}",
                      record.CacheAppVersion, code);
            if (impl_->clearCacheWhenDirty_) {
                Log::Warn("Clear cache files.");
                SandboxHelper::DeleteCacheFolder();
            }
            CacheData::UpdateCacheInBackground(code);
            step_ = ESteps::LoadInnerVersion;
        }
    }
    if (step_ == ESteps::LoadInnerVersion) {
        inner_.Update();
        if (!inner_.IsDone()) return;
        if (!inner_.Result) {
            End(EOperationStatus::Failed, inner_.Error);
            return;
        }
        innerVersionInfo_ = inner_.Result;
        local_.Init(innerVersionInfo_);
        step_ = ESteps::LoadLocalVersion;
    }
    if (step_ == ESteps::LoadLocalVersion) {
        local_.Update();
        if (!local_.IsDone()) return;
        if (!local_.Result) {
            End(EOperationStatus::Failed, local_.Error);
            return;
        }
        impl_->LocalVersionInfo = local_.Result;
        impl_->LocalVersionInfo->BundleInfoDict.ForEach([](const std::string&, const BundleInfoPtr& e) {
            if (!e->IsDone) e->LoadType = 0;
        });
        BundleInfoPtr video = impl_->LocalVersionInfo->BundleInfoDict.Find(UpdateModePaths::VideoKey());
        if (!video) {
            End(EOperationStatus::Failed, std::nullopt);
            return;
        }
        if (video->LoadType != 0) {
            End(EOperationStatus::Succeed, std::nullopt);
            return;
        }
        const std::string rel = "/" + UpdateModePaths::VideoKey();
        video_.SendRequest(ResourceLoaderConfig::StreamingSrcPath() + rel,
                           ResourceLoaderConfig::LocalSrcPath() + rel);
        step_ = ESteps::CopyInnerVideo;
    }
    if (step_ == ESteps::CopyInnerVideo) {
        if (!video_.IsDone()) return;
        if (video_.HasError()) {
            std::string error = video_.GetError();
            video_.Dispose();
            End(EOperationStatus::Failed, error);
            return;
        }
        video_.Dispose();
        if (BundleInfoPtr v = impl_->LocalVersionInfo->BundleInfoDict.Find(UpdateModePaths::VideoKey()))
            v->LoadType = 1;
        End(EOperationStatus::Succeed, std::nullopt);
    }
}

// ---- UpdateModeImpl ----

UpdateModeImpl::UpdateModeImpl()
    : sets_(std::make_unique<ModuleDownloadSets>(LocalVersionInfo, ServerVersionInfo, FoundMajorVersion)) {}

std::shared_ptr<UpdateModeInitializationOperation> UpdateModeImpl::InitializeAsync(bool clearWhenDirty) {
    clearCacheWhenDirty_ = clearWhenDirty;
    auto op = std::make_shared<UpdateModeInitializationOperation>(this);
    OperationSystem::StartOperaiton(op);
    return op;
}

std::optional<std::string> UpdateModeImpl::BeginReplacing(const std::shared_ptr<std::vector<BundleInfoPtr>>& downloads,
                                                          std::vector<std::string>& replaced) {
    replaced.clear();
    if (!downloads) return std::nullopt;
    replaced = sets_->MarkReplaced(*downloads);
    if (replaced.empty()) return std::nullopt;
    std::optional<std::string> error = SaveLocalVersion();
    if (!error) return std::nullopt;
    sets_->SettleReplaced(replaced);
    replaced.clear();
    return std::string(kReplaceSaveFailed) + ": " + *error;
}

std::optional<std::string> UpdateModeImpl::SaveLocalVersion() {
    if (!LocalVersionInfo) return std::nullopt;
    const std::string path = UpdateModePaths::PersistentListFolder() + UpdateModePaths::ResourceListName();
    // An older snapshot still on its way to this file must land first, or it would replace ours.
    if (!ListSaveWorker::Get().WaitPath(path)) {
        std::string error = "an earlier save of " + path + " did not end within " +
                            std::to_string(ListSaveWorker::kWaitBound.count()) + " ms";
        Log::Error("{0}{1}", PatchVersionInfo::kSaveFailedLine, error);
        return error;
    }
    // The downloads it names as installed were only renamed into place: durable before it names them.
    if (std::optional<std::string> error = AtomicFile::MakeCommittedDurable()) {
        std::string text = "cannot make the downloaded files durable before saving " + path + ": " + *error;
        Log::Error("{0}{1}", PatchVersionInfo::kSaveFailedLine, text);
        return text;
    }
    return LocalVersionInfo->SaveFileAs(static_cast<int>(GetVersionFileFormat()), path);
}

void UpdateModeImpl::SaveLocalVersionInBackground() {
    if (!LocalVersionInfo || !LocalVersionInfo->IsDirty()) return;
    const std::string path = UpdateModePaths::PersistentListFolder() + UpdateModePaths::ResourceListName();
    std::function<std::vector<uint8_t>()> encode;
    try {
        encode = LocalVersionInfo->SnapshotFor(static_cast<int>(GetVersionFileFormat()));
    } catch (const std::exception& e) {
        Log::Error("{0}{1}", PatchVersionInfo::kSaveFailedLine, std::string(e.what()));
        return;  // still marked changed: the next save tries again
    }
    // Changes from now on belong to the next save; a failure of this one marks the list again.
    LocalVersionInfo->SetIsDirty(false);
    std::weak_ptr<PatchVersionInfo> list = LocalVersionInfo;
    ListSaveWorker::Get().Submit(path, std::move(encode), [list](const ListSaveWorker::Error& error) {
        if (!error) {
            Log::Info(PatchVersionInfo::kSavedLine);
            return;
        }
        Log::Error("{0}{1}", PatchVersionInfo::kSaveFailedLine, *error);
        if (auto l = list.lock()) l->SetIsDirty(true);
    });
}

}  // namespace angler
