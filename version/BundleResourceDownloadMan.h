// BundleResourceDownloadMan: the script-facing front of the bundle version manager, a process-wide
// singleton that owns the multi-channel downloader (channel limit 20), the version manager and the
// staging journal ("downloadTemp" in the staging folder). The host calls it every frame (a progress
// report at most every 0.5 s, which also runs the downloader's stall watchdog), at soft restart
// (downloads dropped), at shut-down (downloader dropped) and for every load-type question while the
// patch facade is switched off. Scripts reach the rest through the CS table.
// InstallBundleDownloadServices fills the shell's launcher slots and load-type entry point; the
// player program and tests call it (the shell never includes this layer).
// Download passes fetch a download set into the staging folder: every download keeps its own
// callback pair across retries and watchdog restarts, a pass keeps the set of URLs still pending and finishes when it is
// empty; a reset, an exhausted retry budget or a new version check ends the download generation, and
// events of an ended generation are dropped. CopyToBase moves the staged files whose journal MD5 is
// the set's (2 in its first frame, 3 in each later one) under the "CopyToBaseStart" marker, which is
// cleared only once "Version.bytes" and "ResourceList.bytes" are both written again.
// Main thread only (list writes on the version manager's file worker). Does not: compare lists or
// build download sets (the version manager does).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/pool/TaskBase.h"
#include "foundation/util/Single.h"
#include "version/DownloaderManager.h"
#include "version/VersionManager.h"
#include "version/VersionMd5Base.h"

namespace angler {

struct UpdateLengthData {
    explicit UpdateLengthData(std::string name) : Name(std::move(name)) {}
    const std::string Name;
    int64_t Length = 0;
};

class BundleResourceDownloadMan : public Single<BundleResourceDownloadMan> {
public:
    using ProgressAction = std::function<void(int64_t finished, int64_t setSize, int64_t speed)>;
    using ArgsAction = std::function<void(const DownloadUtils::DownloadArgs&)>;

    std::unique_ptr<DownloadUtils::DownloaderManager> m_Downloader;
    int32_t m_UpdateSuccessCount = 0;
    int64_t m_CurrentUpdateDataLength = 0;
    int64_t m_CurUpdateCompressedLength = 0;
    ArgsAction m_SuccessAction;
    ArgsAction m_FailureAction;
    std::string WebModuleBaseUrl;
    std::string ServerVesionNum;
    std::unique_ptr<Vmx::VersionManager> m_VersionManager;
    std::map<std::string, std::shared_ptr<UpdateLengthData>> m_NewUpdateLengthData;
    ProgressAction m_currentPrecessAction;
    bool m_IsStartDownload = false;
    std::unique_ptr<VersionMd5Base> m_VersionMd5Base;
    std::vector<TaskInfo> m_TaskDoingInfoLst;
    std::map<std::string, VersionUpdateInfoPtr> m_FailureDownloadInfo;
    bool m_isOpenSilentDownload = false;
    float time = 0;
    int32_t startnum = 0, Finishnum = 0, errotnum = 0;

    bool IsStartDownload() const { return m_IsStartDownload; }
    void SetIsStartDownload(bool value) { m_IsStartDownload = value; }
    bool IsOpenSilentDownload() const { return m_isOpenSilentDownload; }

    // Host-facing.
    void Update(float deltaTime);
    void RestDownLoadInfo();
    void Shutdown();
    int32_t GetLoadType(std::string_view resourcePath) const;

    // Script-facing.
    void InitDownload();
    void SetDownloadManager();
    void InitWebUrl(const std::string& baseUrl, const std::string& versionText);
    void InitData(Vmx::VersionManager::BoolCallback finished, Vmx::VersionManager::FailCallback fail);
    void InitInnerData(Vmx::VersionManager::BoolCallback finished, Vmx::VersionManager::ProgressCallback progress,
                       Vmx::VersionManager::FailCallback fail);
    bool GetIsNeedUpdate() const;
    void SetDownloadModule(const std::vector<int32_t>& modules);
    void SetMaxDownloadNum(int32_t count);
    bool CheckVersion(std::function<void()> complete, Vmx::VersionManager::FailCallback fail);
    void OnClearResourceDownloadData();
    void OnClearUpdateData();
    int64_t GetCurrentUpdateAllSize();
    int64_t GetDownloadModuleSizeByModuleData(const std::vector<int32_t>& modules);
    bool CheckModuleDownloadByModuleData(const std::vector<int32_t>& modules);
    int64_t GetRealDownloadSize() const;
    std::map<int32_t, int32_t> GetCurrentResourcePackages() const;
    float GetCurrentDownloadSpeed();
    int32_t GetCurrentWaitingTaskCount() const;
    // -1 also when savePath lies outside the staging and the persistent folder.
    int32_t AddDownload(const std::string& savePath, const std::string& url, const std::string& md5);
    static bool IsAllowedSavePath(const std::string& savePath);
    bool RemoveDownload(int32_t serialId);
    int32_t RemoveAllDownloads();
    void DestoryDownload() { Shutdown(); }
    void SetIsOpenSilentDownload(bool open);
    void SetDownloadIsPaused() {}
    void InitCache() {}
    void GetCurrentDoingDownloadTask() {}
    void AddCurrentDoingDownloadTask() {}
    void RemoveCurrentDoingDownloadTask() {}
    int64_t GetAllSizeUpdateProgress() const;
    int64_t GetCurUpdateLength() const;

    // This path's leftover partial files end so; the first update path's resumable partial files
    // ("<target>.download" with its ".info") are its own and are never touched here.
    static constexpr std::string_view kPartialSuffix = ".vmxpart";
    // Removes every file ending kPartialSuffix below the persistent folder (links are not followed).
    // Throws std::filesystem::filesystem_error when one cannot be deleted.
    void CheckLocalResDirFile();

    // ---- downloads and passes ----
    using RecordAction = std::function<void(const DownloadUtils::DownloadArgs&)>;
    using ErrorAction = std::function<void(const std::string& path, const std::string& error)>;
    using FinishAction = std::function<void(bool ok, const std::string& error)>;
    // Queues one download with its own callback pair; the serial id, or -1 (the failure callback
    // then has a record of no download with the reason).
    int32_t StartDownloadFile(const std::string& savePath, const std::string& url, const std::string& md5,
                              RecordAction success, RecordAction failure);
    void DownloadFiles(ProgressAction progress, std::function<void()> finish, ErrorAction error);
    void DownloadFilesBySubIndex(int32_t module, ProgressAction progress, std::function<void()> finish,
                                 ErrorAction error);
    // callback(path, error): both empty when every staged file of the set is in order.
    void CheckDownloadFile(ErrorAction callback);
    // Ends the download generation: later events of its downloads reach nobody.
    void EndGeneration();
    uint64_t Generation() const { return generation_; }
    std::string StagedName(const std::string& savePath) const;

    // ---- move and rebuild ----
    void CopyToBase(std::function<void(float)> progress, FinishAction finish);
    bool SaveMoveFileState(bool moving);
    void ReMakeVersion(Vmx::VersionManager::MovedMap moved, FinishAction finish);
    void MakeLocalVersionFile(std::shared_ptr<VersionBase> local, std::shared_ptr<VersionBase> server,
                              std::function<void(const std::string& error)> completion);
    void CleanLocalResData(const std::vector<std::string>& names);

    // The downloader's four event handlers.
    void OnDownloadStart(const DownloadUtils::DownloadArgs& args);
    void OnDownloadUpdate(const DownloadUtils::DownloadArgs& args);
    void OnDownloadSuccess(const DownloadUtils::DownloadArgs& args);
    void OnDownloadFailure(const DownloadUtils::DownloadArgs& args);
    int32_t HandledEventCount() const { return handledEvents_; }

    void OnDispose() override;

private:
    friend class Single<BundleResourceDownloadMan>;
    BundleResourceDownloadMan();
    void SendProgress();
    void DetachHandlers();

    struct Attached {
        int start, update, success, failure;
    };
    struct Callbacks {
        RecordAction success, failure;
    };
    std::map<int32_t, Callbacks> callbacks_;  // per running download (serial id)
    // (save path, URL) -> the serial id holding its callbacks: a watchdog restart gives the download
    // a new serial id, and its callbacks follow it there.
    std::map<std::pair<std::string, std::string>, int32_t> targets_;
    Callbacks* Find(const DownloadUtils::DownloadArgs& args);
    Callbacks Take(const DownloadUtils::DownloadArgs& args);
    uint64_t generation_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    void StartPass(std::map<std::string, VersionUpdateInfoPtr> set, std::function<void()> finish, ErrorAction error);
    void Retry(const DownloadUtils::DownloadArgs& args, Callbacks cb, const std::string& name);
    std::vector<Attached> attached_;
    int32_t handledEvents_ = 0;
};

namespace DownloadUtils {
// Script shortcut over StartDownloadFile: success(savePath) or fail().
void DownloadFile(const std::string& url, const std::string& savePath, std::function<void(const std::string&)> success,
                  std::function<void()> fail, const std::string& md5);
}  // namespace DownloadUtils

// Fills LauncherServices' bundle slots and ResourceLoadType's bundle-download provider.
void InstallBundleDownloadServices();

}  // namespace angler
