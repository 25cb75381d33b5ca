// VersionManager: the bundle version manager's list keeper, owned by BundleResourceDownloadMan. It
// keeps four lists (the persistent "Version.bytes", the cached server list "ServerVersion.bytes",
// the package's "ResourceList.bytes" and the persistent "ResourceList.bytes"), copies the package's
// video files and list out to the persistent folder (journalled in its "downloadTemp"), answers
// where a resource lies (load type 0 package, 1 persistent, -1 unknown), compares the local list
// with the server's and builds the need-download sets per content module (with the bundles they
// depend on, each visited once so a dependency cycle ends), and rebuilds the persistent
// "ResourceList.bytes" from the package list, "Version.bytes" and the files present.
// Every name taken from a list, a journal or a script is checked (DownloadUtils::IsSafeRelativeName)
// before it is joined to a folder. List files are only ever replaced (temporary file and rename).
// Thread rule: main thread. File copies, hashing and list saves run on worker threads; their results
// are applied on the main thread (posted through engine::MainThreadDispatcher), and the rebuild fills
// a fresh list that replaces the local one only when it is complete, so loads never read half a list.
// Does not: download or move staged files itself (BundleResourceDownloadMan does, and calls back).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "version/VersionBase.h"
#include "version/VersionMd5Base.h"

namespace angler {
class AssetBundleDependence;
}

namespace angler::Vmx {

class VersionManager {
public:
    using BoolCallback = std::function<void(bool)>;
    using FailCallback = std::function<void(const std::string&)>;  // the reason
    using ProgressCallback = std::function<void(int64_t, int64_t, int64_t)>;
    using PathCallback = std::function<void(const std::string&)>;
    using InfoMap = std::map<std::string, VersionUpdateInfoPtr>;
    using MovedMap = std::map<std::string, int32_t>;

    static constexpr std::string_view kPlatformConfig = "platform_zkt/config.bytes";

    VersionManager();
    ~VersionManager();
    VersionManager(const VersionManager&) = delete;
    VersionManager& operator=(const VersionManager&) = delete;

    std::shared_ptr<VersionBase> m_LocalVersionBase;
    std::shared_ptr<VersionBase> m_ServerVersionBase;
    std::shared_ptr<VersionBase> m_innerResourceBase;
    std::shared_ptr<VersionBase> m_localResourceBase;
    bool m_IsNeedUpdate = false;
    std::string InnerResorucePath;
    std::string LocalResourcePath;
    std::string m_localVersionPath;
    std::string m_localServerVersionPath;
    std::string m_ServerVersionDwUrl;
    std::string mCurrentVersionDir = "0.0";
    std::unique_ptr<VersionMd5Base> m_localVersionMd5Base;
    std::vector<int32_t> CurrentDownloadModule{1};
    int32_t m_MaxDownloadNum = 0;
    InfoMap m_NeedDownLoadFileDic;
    InfoMap m_NeedDownLoadAllFileDic;
    std::shared_ptr<AssetBundleDependence> _resDepend;
    int64_t m_ResourceAllSize = 0;
    int64_t m_RealCurrentSize = 0;

    // The folders (full paths, '/' separators, no trailing '/').
    static std::string LocalSrc();
    static std::string Staging();
    static std::string Streaming();

    // ---- local side ----
    void InitVersionData();
    void SetVersionPath(const std::string& inner, const std::string& local);
    void InitVersionInfo();
    void CheckInnerAndLocalResourceCallBack(BoolCallback finished, FailCallback fail);
    bool CheckInnerAndLocalResource(BoolCallback success, FailCallback fail);
    void InitInnerData(BoolCallback finished, ProgressCallback progress, FailCallback fail);
    void VerifyInnerOtherData(BoolCallback success, ProgressCallback progress, FailCallback fail);
    void CopyResStream(BoolCallback success, FailCallback fail);
    void CopyOtherResStream(BoolCallback success, ProgressCallback progress, FailCallback fail);
    // then(error) once "Version.bytes" is written (or at once when there is no copy-out journal).
    void CopyInnerToResMakeVersion(std::function<void(const std::string&)> then = nullptr);
    void UpdateLocalResource();
    void ClearOldInnerFile();
    void ChackCache();
    bool CheckVersionSize(const VersionBase* inner, const VersionBase* local) const;
    static bool CompareVersion(int32_t a, int32_t b) { return a != b; }
    static bool CompareBranchVersion(int32_t inner, int32_t local) { return inner <= local; }
    static bool CheckIsUseStreamResource(const VersionBase* first, const VersionBase* second);
    static bool CheckIsUpdaterFile(std::string_view name);
    static bool IsVideoFile(std::string_view name);
    // Copies the package file `name` to the persistent folder (temporary file and rename, on a
    // worker); done(target) or fail(reason) on the main thread.
    void CopyInnerFileToLocalFile(const std::string& name, PathCallback done, FailCallback fail);
    void OnLocalVersionByServerDownload(const std::string& source, const std::string& target, PathCallback done,
                                        FailCallback fail);
    // Lower-case hex of each MD5 byte without leading zero (16 to 32 characters); "" when missing.
    static std::string GetFileMD5(const std::string& path);

    // ---- rebuild of "ResourceList.bytes" ----
    void MakeLocalResourceListFile(BoolCallback finished);
    void LoadAfterTask(std::vector<std::string> files, std::shared_ptr<VersionBase> work,
                       std::shared_ptr<VersionBase> version, BoolCallback finished);
    void CheckVersionFileMakeTask(std::vector<std::string> files, std::shared_ptr<VersionBase> work,
                                  std::shared_ptr<VersionBase> version, BoolCallback finished);
    void CheckVersionFileMd5(std::vector<std::string> files, std::shared_ptr<VersionBase> work, BoolCallback finished);
    bool CheckPlatformFile();
    static bool CheckMd5String(const std::string& a, const std::string& b) { return !a.empty() && a == b; }
    // Names of the files below the persistent folder (relative, '/' separators), sorted.
    static std::vector<std::string> ListFiles(const std::string& root);
    // Rebuilds in flight (the test of "every rebuild has ended").
    int32_t RebuildsRunning() const { return rebuilds_; }

    // ---- server side ----
    bool CheckVersion(std::function<void()> complete, const std::string& serverVersion, FailCallback fail);
    void SetDownloadInfo();
    void CheckGameVersion();
    void CulDownloadFilesInfo();
    void CulDownloadFilesSize();
    bool CheckLocalVersion();
    bool CheckServerLocalVersion();
    InfoMap GetNeedDownLoadFileLstBySubIndex(int32_t module, bool prune);
    InfoMap GetSubDownFileDic(const InfoMap& map, int32_t module);
    InfoMap GetModuleDepInfo(const InfoMap& whole, const InfoMap& moduleMap);
    // Appends the bundle's dependencies depth-first; `seen` holds every bundle visited.
    void ReturnFun(const AssetBundleDependence& table, const std::string& bundle, std::vector<std::string>& out,
                   std::map<std::string, bool>& seen);
    InfoMap GetCurrentDownloadModuleFileInfo();
    InfoMap GetCurrentDownloadModuleInfo(const InfoMap& map);
    static int64_t GetCurrentDownloadModuleFileInfoSize(const InfoMap& map);
    int32_t GetLoadType(std::string_view name);
    int32_t GetVersionType(std::string_view name);
    std::map<int32_t, int32_t> GetCurrentResourcePackages() const;
    void Clean();
    // Clean's work on the file worker; then() on the main thread when it is done.
    void CleanAsync(std::function<void()> then);
    void Clear();
    static bool CompareMd5(const VersionUpdateInfo* local, const VersionUpdateInfo* server);
    bool GetIsNeedUpdate() const { return m_IsNeedUpdate; }
    InfoMap& GetNeedDownLoadFileLst() { return m_NeedDownLoadFileDic; }
    int32_t GetUpdateResourceAllCount() const { return static_cast<int32_t>(m_NeedDownLoadFileDic.size()); }
    int64_t GetRealDownloadSize() const { return m_RealCurrentSize; }
    int64_t GetDownloadAllSize() const { return m_ResourceAllSize; }
    std::shared_ptr<AssetBundleDependence> ResDepend();

private:
    // Reads the staging journal; a missing file reads as empty.
    VersionMd5Base& StagingJournal();
    void ReadCopyOutJournal();
    // Appends to the copy-out journal; false (fail called with the reason) when it cannot.
    bool Journal(const std::string& name, const std::string& md5, const FailCallback& fail);
    std::shared_ptr<VersionBase> NewList(bool withRoots, const std::string& root) const;
    void Post(std::function<void()> action);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int32_t rebuilds_ = 0;
    bool resumeRunning_ = false;
    std::function<void()> resumeThen_;
    bool moveInFlight_ = false;
};

// Runs `job` on this layer's one file worker (jobs run in the order given); then(error) follows on
// the main thread unless `alive` has gone. An exception of the job becomes its error text.
void RunFileJob(std::weak_ptr<int> alive, std::function<std::string()> job,
                std::function<void(const std::string&)> then);
// Makes the files moved since the last save durable, then writes the list to `path` (temporary file
// and rename): "" when it was written, else why not. Worker threads.
std::string SaveListChecked(VersionBase& snapshot, const std::string& path);
// Puts a staged file in place of its persistent copy (one rename, its folder made first); the
// bytes become durable at the next SaveListChecked, before the list that names them is written. The
// reason on failure; the staged file then stays.
std::optional<std::string> MoveStaged(const std::string& source, const std::string& target);

}  // namespace angler::Vmx
