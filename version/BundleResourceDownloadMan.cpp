// BundleResourceDownloadMan: construction, host calls, script operations and the services install.
#include "version/BundleResourceDownloadMan.h"

#include <filesystem>
#include <set>

#include "engine/core/Time.h"
#include "engine/lua/LuaClass.h"
#include "shell/LauncherServices.h"
#include "shell/LauncherState.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/ResourceLoadType.h"
#include "version/DownloadDef.h"
#include "version/BundleResourceDownloadManLua.h"
#include "version/DownloadUtils.h"

namespace angler {

namespace fs = std::filesystem;
using DownloadUtils::DownloadArgs;
using DownloadUtils::DownloadDef;

namespace {
// Least time between two progress reports, in the unit of the deltaTime given to Update.
constexpr float kProgressInterval = 0.5f;

// Gives paths one comparable form: absolute, with "." and ".." resolved in the text alone, forward
// slashes, and no slash at the end except for a lone "/". For example "/data/res/../src/" becomes
// "/data/src". If the absolute path cannot be formed, the given text is used with its end trimmed.
std::string FullSlashPath(const std::string& path) {
    std::error_code ec;
    std::string full = fs::absolute(path, ec).lexically_normal().generic_string();
    if (ec) full = path;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}
}  // namespace

// The downloader has to exist before the body runs, because InitDownload attaches this object's
// handlers to it.
BundleResourceDownloadMan::BundleResourceDownloadMan()
    : m_Downloader(std::make_unique<DownloadUtils::DownloaderManager>()),
      m_VersionManager(std::make_unique<Vmx::VersionManager>()) {
    InitDownload();
}

void BundleResourceDownloadMan::InitDownload() {
    DownloadDef::MAX_CHANNEL_COUNT_LIMIT = 20;
    SetDownloadManager();
    m_VersionMd5Base = std::make_unique<VersionMd5Base>(ResourceLoaderConfig::LocalResCachePath() + "/");
}

// The handlers capture this, so the ids returned by Add are kept for DetachHandlers. Every call
// attaches a further set of four, and after two calls without a detach each event would be handled
// twice.
void BundleResourceDownloadMan::SetDownloadManager() {
    if (!m_Downloader) return;
    auto& d = *m_Downloader;
    attached_.push_back({d.OnDownloadStart.Add([this](const DownloadArgs& a) { OnDownloadStart(a); }),
                         d.OnDownloadUpdate.Add([this](const DownloadArgs& a) { OnDownloadUpdate(a); }),
                         d.OnDownloadSuccess.Add([this](const DownloadArgs& a) { OnDownloadSuccess(a); }),
                         d.OnDownloadFailure.Add([this](const DownloadArgs& a) { OnDownloadFailure(a); })});
}

// Removes every attached set, and must run while the downloader still exists because the ids
// belong to its events.
void BundleResourceDownloadMan::DetachHandlers() {
    if (!m_Downloader) return;
    for (const auto& a : attached_) {
        m_Downloader->OnDownloadStart.Remove(a.start);
        m_Downloader->OnDownloadUpdate.Remove(a.update);
        m_Downloader->OnDownloadSuccess.Remove(a.success);
        m_Downloader->OnDownloadFailure.Remove(a.failure);
    }
    attached_.clear();
}


// Adds up frame times and reports once they reach the interval. The count restarts at 0 and the
// excess is dropped: frames of 0.2 report on the third, at 0.6, and the extra 0.1 is not carried
// over. It restarts even when there is nothing to report.
void BundleResourceDownloadMan::Update(float deltaTime) {
    time += deltaTime;
    if (time < kProgressInterval) return;
    time = 0;
    if (m_IsStartDownload && m_currentPrecessAction && m_Downloader) SendProgress();
}

// Passes the bytes finished, the size of the whole set and the current speed, in that order. The
// downloader and the callback must both be set, which Update checks first.
void BundleResourceDownloadMan::SendProgress() {
    const int64_t finished = static_cast<int64_t>(m_Downloader->GetCurrentSumDownloadLength());
    const int64_t setSize = m_VersionManager ? m_VersionManager->m_RealCurrentSize : 0;
    const int64_t speed = static_cast<int64_t>(m_Downloader->GetCurrentDownloadSpeed());
    auto action = m_currentPrecessAction;  // the callback may replace itself
    action(finished, setSize, speed);
}

// Ends the generation even after Shutdown has released the downloader.
void BundleResourceDownloadMan::RestDownLoadInfo() {
    if (m_Downloader) m_Downloader->Reset();
    EndGeneration();
}

// The order matters: downloads are removed first, then the handlers that point at this object, and
// last the downloader itself. A second call returns at once. Afterwards the methods that test the
// pointer give neutral results, such as 0 for the speed and -1 from AddDownload.
void BundleResourceDownloadMan::Shutdown() {
    if (!m_Downloader) return;
    m_Downloader->RemoveAllDownloads();
    DetachHandlers();
    m_Downloader.reset();
}

// Repeats Shutdown harmlessly if the host has already called it, then lets the base class finish.
void BundleResourceDownloadMan::OnDispose() {
    Shutdown();
    Single<BundleResourceDownloadMan>::OnDispose();
}

// When EnableDovAsset is on, the version manager is not consulted at all. -1 stands for no version
// manager.
int32_t BundleResourceDownloadMan::GetLoadType(std::string_view resourcePath) const {
    if (LauncherState::EnableDovAsset()) return ResourceLoadType::DovAssetLoadType(resourcePath);
    return m_VersionManager ? m_VersionManager->GetLoadType(resourcePath) : -1;
}

// Call this before CheckVersion, which hands the version text stored here to the version manager.
void BundleResourceDownloadMan::InitWebUrl(const std::string& baseUrl, const std::string& versionText) {
    WebModuleBaseUrl = baseUrl;
    ServerVesionNum = versionText;
    m_VersionManager->mCurrentVersionDir = versionText;
    m_VersionManager->m_ServerVersionDwUrl = baseUrl;
    DownloadUtils::Info("服务器地址: " + baseUrl + " 服务器版本: " + versionText);
}

// Deletes leftover partial downloads under the local folder. A root that is unset or not a folder
// is simply nothing to do.
void BundleResourceDownloadMan::CheckLocalResDirFile() {
    const std::string root = ResourceLoaderConfig::LocalSrcPath();
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return;
    // Paths are gathered first and deleted after the walk, because removing entries while the
    // iterator is still inside the tree may disturb it.
    std::vector<fs::path> stale;
    // An error during the walk ends it without throwing; the files found up to then are still
    // deleted.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_regular_file follows links, so without this a link to a file would count as a partial
        // file.
        if (it->is_symlink(ec)) continue;
        const std::string name = it->path().filename().string();
        const size_t n = kPartialSuffix.size();
        // The length test comes first because name.size() - n is unsigned and would wrap round for
        // a name shorter than the suffix.
        if (it->is_regular_file(ec) && name.size() >= n && name.compare(name.size() - n, n, kPartialSuffix) == 0)
            stale.push_back(it->path());
    }
    for (const auto& path : stale) {
        DownloadUtils::Info(
            [&] { return "删除本地local 中的 " + std::string(kPartialSuffix) + "文件  " + path.generic_string(); });
        fs::remove(path);  // throws when it cannot
    }
}

// Partial files go first so that the check does not meet them, and the paths are set before the
// version data is read from them. A partial file that cannot be deleted throws out of here before
// either callback is passed on.
void BundleResourceDownloadMan::InitData(Vmx::VersionManager::BoolCallback finished,
                                         Vmx::VersionManager::FailCallback fail) {
    CheckLocalResDirFile();
    // FullSlashPath strips trailing slashes, so the local path ends in exactly one whatever the
    // configuration holds.
    m_VersionManager->SetVersionPath(ResourceLoaderConfig::StreamingSrcPath() + "/",
                                     FullSlashPath(ResourceLoaderConfig::LocalSrcPath()) + "/");
    m_VersionManager->InitVersionInfo();
    m_VersionManager->CheckInnerAndLocalResourceCallBack(std::move(finished), std::move(fail));
}

void BundleResourceDownloadMan::InitInnerData(Vmx::VersionManager::BoolCallback finished,
                                              Vmx::VersionManager::ProgressCallback progress,
                                              Vmx::VersionManager::FailCallback fail) {
    m_VersionManager->InitInnerData(std::move(finished), std::move(progress), std::move(fail));
}

bool BundleResourceDownloadMan::GetIsNeedUpdate() const { return m_VersionManager->m_IsNeedUpdate; }

// Replaces the earlier selection rather than adding to it; GetCurrentUpdateAllSize measures this
// list. Modules 3 and 7 are logged as "3,7".
void BundleResourceDownloadMan::SetDownloadModule(const std::vector<int32_t>& modules) {
    std::string joined;
    for (size_t i = 0; i < modules.size(); ++i) joined += (i ? "," : "") + std::to_string(modules[i]);
    DownloadUtils::Info("下载模块: " + joined);
    m_VersionManager->CurrentDownloadModule = modules;
}

void BundleResourceDownloadMan::SetMaxDownloadNum(int32_t count) { m_VersionManager->m_MaxDownloadNum = count; }

// Clears what an earlier update left before asking for a new comparison. The clearing also drops
// the success, failure and progress callbacks, so callbacks set before this call are lost.
bool BundleResourceDownloadMan::CheckVersion(std::function<void()> complete, Vmx::VersionManager::FailCallback fail) {
    CheckLocalResDirFile();
    RemoveAllDownloads();
    OnClearResourceDownloadData();
    return m_VersionManager->CheckVersion(std::move(complete), ServerVesionNum, std::move(fail));
}

// Full reset: besides the counters it drops the callbacks and the failure list, and clears the
// start flag, without which Update sends no progress.
void BundleResourceDownloadMan::OnClearResourceDownloadData() {
    m_UpdateSuccessCount = 0;
    m_CurrentUpdateDataLength = 0;
    m_CurUpdateCompressedLength = 0;
    m_SuccessAction = nullptr;
    m_FailureAction = nullptr;
    m_NewUpdateLengthData.clear();
    m_currentPrecessAction = nullptr;
    m_FailureDownloadInfo.clear();
    m_IsStartDownload = false;
    EndGeneration();
}

// The smaller reset: callbacks, failure list and start flag stay as they are.
void BundleResourceDownloadMan::OnClearUpdateData() {
    m_NewUpdateLengthData.clear();
    m_UpdateSuccessCount = 0;
}

// With no module selected the result is 0, even if the file count logged here is not.
int64_t BundleResourceDownloadMan::GetCurrentUpdateAllSize() {
    DownloadUtils::Info("更新文件数量: " + std::to_string(m_VersionManager->m_NeedDownLoadFileDic.size()));
    return GetDownloadModuleSizeByModuleData(m_VersionManager->CurrentDownloadModule);
}

// A file may belong to several modules but is counted once by name. If module 1 needs a (100) and
// b (50) and module 2 needs b (50) and c (30), the sum is 180, not 230. A null entry is passed
// over without marking its name as seen.
int64_t BundleResourceDownloadMan::GetDownloadModuleSizeByModuleData(const std::vector<int32_t>& modules) {
    if (modules.empty()) return 0;
    std::set<std::string> seen;
    int64_t sum = 0;
    for (int32_t module : modules)
        for (const auto& [name, entry] : m_VersionManager->GetNeedDownLoadFileLstBySubIndex(module, true))
            if (entry && seen.insert(name).second) sum += entry->m_Length;
    return sum;
}

// Stops at the first module that still needs a file; an empty list gives false.
bool BundleResourceDownloadMan::CheckModuleDownloadByModuleData(const std::vector<int32_t>& modules) {
    for (int32_t module : modules)
        if (!m_VersionManager->GetNeedDownLoadFileLstBySubIndex(module, false).empty()) return true;
    return false;
}

// The same figure that SendProgress reports as the size of the set.
int64_t BundleResourceDownloadMan::GetRealDownloadSize() const { return m_VersionManager->m_RealCurrentSize; }

std::map<int32_t, int32_t> BundleResourceDownloadMan::GetCurrentResourcePackages() const {
    return m_VersionManager->GetCurrentResourcePackages();
}

float BundleResourceDownloadMan::GetCurrentDownloadSpeed() {
    return m_Downloader ? m_Downloader->GetCurrentDownloadSpeed() : 0.0f;
}

int32_t BundleResourceDownloadMan::GetCurrentWaitingTaskCount() const {
    return m_Downloader ? m_Downloader->GetCurrentWaitingTaskCount() : 0;
}

// True only for a path strictly inside one of the two folders. Both sides are normalised first, so
// "/data/res/../x" is judged as "/data/x".
bool BundleResourceDownloadMan::IsAllowedSavePath(const std::string& savePath) {
    const std::string full = FullSlashPath(savePath);
    for (const std::string& root : {ResourceLoaderConfig::LocalResCachePath(), ResourceLoaderConfig::LocalSrcPath()}) {
        // An unset root must not reach the comparison: its base could turn into "/" or the working
        // folder and admit paths that belong to neither resource folder.
        if (root.empty()) continue;
        // The closing slash keeps a sibling with the same beginning out: "/data/res2/x" does not
        // start with "/data/res/".
        const std::string base = FullSlashPath(root) + "/";
        if (full.size() > base.size() && full.compare(0, base.size(), base) == 0) return true;
    }
    return false;
}

// Returns the downloader's serial id, which RemoveDownload takes, or -1 when the path is refused
// or the downloader has been shut down.
int32_t BundleResourceDownloadMan::AddDownload(const std::string& savePath, const std::string& url,
                                               const std::string& md5) {
    if (!m_Downloader) return -1;
    // Scripts name the target: it must lie in the staging or the persistent folder.
    if (!IsAllowedSavePath(savePath)) {
        DownloadUtils::Error("AddDownload: save path outside the resource folders refused: " + savePath);
        return -1;
    }
    return m_Downloader->AddDownload(savePath, url, md5);
}

bool BundleResourceDownloadMan::RemoveDownload(int32_t serialId) {
    return m_Downloader ? m_Downloader->RemoveDownload(serialId) : false;
}

int32_t BundleResourceDownloadMan::RemoveAllDownloads() { return m_Downloader ? m_Downloader->RemoveAllDownloads() : 0; }

void BundleResourceDownloadMan::SetIsOpenSilentDownload(bool open) {
    m_isOpenSilentDownload = open;
    DownloadUtils::Info(std::string("SetIsOpenSilentDownload --==> ") + (open ? "True" : "False"));
}

int64_t BundleResourceDownloadMan::GetAllSizeUpdateProgress() const { return m_VersionManager->m_ResourceAllSize; }

int64_t BundleResourceDownloadMan::GetCurUpdateLength() const {
    return m_Downloader ? static_cast<int64_t>(m_Downloader->GetCurrentSumDownloadLength()) : 0;
}

// Connects the manager to the launcher's hooks, the Lua registry and the load type lookup. The
// lambdas capture nothing and fetch the instance on each call, so no pointer to it is kept here.
void InstallBundleDownloadServices() {
    auto& s = LauncherServices::Get();
    s.bundleUpdate = [] { BundleResourceDownloadMan::Instance()->Update(engine::Time::deltaTime()); };
    s.bundleRestDownLoadInfo = [] { BundleResourceDownloadMan::Instance()->RestDownLoadInfo(); };
    // Closing and disposing ask HasInstance first, so they act only on a manager that already
    // exists.
    s.bundleShutdown = [] {
        if (BundleResourceDownloadMan::HasInstance()) BundleResourceDownloadMan::Instance()->Shutdown();
    };
    s.bundleDispose = [] {
        if (BundleResourceDownloadMan::HasInstance()) BundleResourceDownloadMan::Instance()->OnDispose();
    };
    engine::lua::Registry::Global().Add(&RegisterBundleResourceDownloadManLua);
    ResourceLoadType::SetBundleDownloadProvider(
        [](std::string_view path) { return BundleResourceDownloadMan::Instance()->GetLoadType(path); });
}

}  // namespace angler
