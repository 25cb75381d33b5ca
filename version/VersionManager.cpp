// VersionManager: lists, copy-out, rebuild of "ResourceList.bytes", server check and download sets.
#include "version/VersionManager.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <openssl/evp.h>

#include "engine/core/AsciiText.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/PlayerPrefs.h"
#include "foundation/net/WebRequestUtility.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/MD5Helper.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadUtils.h"

namespace angler::Vmx {

namespace fs = std::filesystem;

namespace {

// Keeps the local resource folder in step with the lists in the application package and on the
// server. Start-up copies package files out under a journal, merges that journal into
// "Version.bytes" and rebuilds "ResourceList.bytes" from the files on disk. The server check
// fetches "ServerVersion.bytes", compares it with the local list and fills the download sets;
// staged downloads are then moved in and recorded through ReMakeVersion. The list saves and
// package copies here run on one worker in request order, working on snapshots, and their results
// come back to the main thread.
constexpr const char* kResourceList = "ResourceList.bytes";
constexpr const char* kVersionFile = "Version.bytes";
constexpr const char* kServerVersionFile = "ServerVersion.bytes";
constexpr const char* kCopyToBaseStart = "CopyToBaseStart";

// Gives an absolute path with forward slashes, "." and ".." resolved and no slash at the end, so
// callers can append "/" + name. An empty path stays empty, and a lone "/" is kept by the size
// test.
std::string FullSlash(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    std::string full = fs::absolute(path, ec).lexically_normal().generic_string();
    // When the absolute path cannot be formed, the path goes on as it was given; trailing slashes
    // are still cut below.
    if (ec) full = path;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}

// The size test comes first, because without it the subtraction would wrap around for a text
// shorter than the tail.
bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The lists, the journal, and what their writers leave when killed: the temporary files of a list
// save ("<list>.tmp", "<list>.<n>.tmp") and of the server list's fetch ("<list>.fetch"). None of
// them is a resource, so a rebuild never lists one.
bool PassedOver(const std::string& name) {
    // The match is on the ending, so lists in subfolders count too, and "ServerVersion.bytes" is
    // caught by the ending "Version.bytes".
    if (EndsWith(name, kResourceList) || EndsWith(name, kVersionFile) || EndsWith(name, VersionMd5Base::TEMP))
        return true;
    // From here the bare file name is tested, so that a folder in front of a temporary file does
    // not hide it.
    const size_t slash = name.find_last_of('/');
    const std::string_view base = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    for (std::string_view list : {std::string_view(kResourceList), std::string_view(kVersionFile),
                                  std::string_view(kServerVersionFile)}) {
        // The dot must follow the list's name directly: "ResourceList.bytes.3.tmp" is passed over,
        // while "ResourceList.bytes2" is treated as a resource.
        if (base.size() > list.size() && base.substr(0, list.size()) == list && base[list.size()] == '.') return true;
    }
    return false;
}

// True for a regular file only: a folder, an empty path or a path that cannot be queried counts as
// absent. Callers rely on this when JoinUnderRoot has answered a refused name with an empty path.
bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The error code overload keeps a missing or locked file from throwing; the failure is dropped, so
// callers cannot tell whether the file is gone.
void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// An empty text stands for both "no record" and "a record without MD5". The cast is there to reach
// the map through a const journal; the map is read, not changed.
std::string Md5Of(const VersionMd5Base& journal, const std::string& name) {
    auto& map = const_cast<VersionMd5Base&>(journal).GetResFileVersionMd5Infos();
    auto it = map.find(name);
    return it == map.end() || !it->second ? std::string() : it->second->m_md5;
}

// One worker thread for every file job of this layer, so writes and reads of the same list file
// happen in the order they were asked for. Never destroyed (it may be busy at exit).
class SerialWorker {
public:
    // The worker is created on first use and deliberately left allocated, so the detached thread
    // never touches a destroyed mutex or queue during exit.
    static SerialWorker& Get() {
        static SerialWorker* worker = new SerialWorker();
        return *worker;
    }
    void Run(std::function<void()> job) {
        {
            // The lock covers just the queue, so a caller waits for a push or a pop and not for a
            // running job.
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_one();
    }

private:
    SerialWorker() {
        std::thread([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    // The predicate covers both a job queued before the thread began to wait and a
                    // wake-up without a job.
                    cv_.wait(lock, [this] { return !jobs_.empty(); });
                    // The job is moved out and the lock released before it runs; otherwise a job
                    // that queues another one would block on its own mutex.
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                }
                // An exception leaving the thread's function would end the process, so it stops
                // here and the loop goes on to the next job.
                try {
                    job();
                } catch (...) {
                }
            }
        }).detach();
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace

// ---- shared helpers ----

void RunFileJob(std::weak_ptr<int> alive, std::function<std::string()> job,
                std::function<void(const std::string&)> then) {
    // The job runs on the worker and its error text, empty for success, travels to the main
    // thread. The job itself does not look at the alive token, so it must own what it uses;
    // callers capture strings and shared lists for that.
    SerialWorker::Get().Run([alive, job = std::move(job), then = std::move(then)] {
        std::string error;
        try {
            error = job();
        } catch (const std::exception& e) {
            // A thrown error takes the same path as a returned one, so the continuation still runs
            // and can report it.
            error = e.what();
        }
        engine::MainThreadDispatcher::Post([alive, then, error] {
            // The token is tested on the main thread just before the call. A manager destroyed in
            // the meantime makes this a no-op, which is why the continuations may capture "this".
            if (alive.lock() && then) then(error);
        });
    });
}

// Returns the failure as text, empty when the list was written, in the form RunFileJob passes on.
// When the moved files cannot be made durable the list is not written at all, so the previous one
// stays.
std::string SaveListChecked(VersionBase& snapshot, const std::string& path) {
    // The staged files a move put in place become durable before the list that names them is written.
    if (AtomicFile::Error e = AtomicFile::MakeCommittedDurable()) return *e;
    std::optional<std::string> error = snapshot.MakeVersion(path);
    return error ? *error : std::string();
}

// Moves one staged file into place, creating its folders first. An error from creating them is not
// looked at, since the commit then fails and reports its own. The flush is put off so that many
// moves share the one made in SaveListChecked; a list naming these files has to be saved through
// that function.
std::optional<std::string> MoveStaged(const std::string& source, const std::string& target) {
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    return AtomicFile::Commit(source, target, AtomicFile::OnFailure::KeepSource, AtomicFile::Flush::Deferred);
}

// The lists start empty and nothing is read from disk here; SetVersionPath followed by
// InitVersionInfo loads the package and local lists.
VersionManager::VersionManager() {
    InitVersionData();
    m_localVersionMd5Base = std::make_unique<VersionMd5Base>(LocalSrc() + "/");
}

VersionManager::~VersionManager() = default;

std::string VersionManager::LocalSrc() { return FullSlash(ResourceLoaderConfig::LocalSrcPath()); }
std::string VersionManager::Staging() { return FullSlash(ResourceLoaderConfig::LocalResCachePath()); }
std::string VersionManager::Streaming() { return ResourceLoaderConfig::StreamingSrcPath(); }

// The URL and download limit are copied at creation, so a list made before m_ServerVersionDwUrl or
// m_MaxDownloadNum changes keeps the old values.
std::shared_ptr<VersionBase> VersionManager::NewList(bool withRoots, const std::string& root) const {
    auto list = std::make_shared<VersionBase>();
    if (withRoots) {
        list->ResourceRootPath = root;
        list->UrlRootPath = m_ServerVersionDwUrl;
        list->MaxDownLoadCount = m_MaxDownloadNum;
    }
    return list;
}

// Queues an action for the main thread and drops it when the manager has been destroyed before its
// turn.
void VersionManager::Post(std::function<void()> action) {
    std::weak_ptr<int> alive = alive_;
    engine::MainThreadDispatcher::Post([alive, action = std::move(action)] {
        if (alive.lock()) action();
    });
}

// The staging journal belongs to the download manager and is created here when it has none. Each
// call reads it again from disk, so the caller sees what the downloads have recorded; without a
// file, an empty text is parsed instead.
VersionMd5Base& VersionManager::StagingJournal() {
    auto* man = BundleResourceDownloadMan::Instance();
    if (!man->m_VersionMd5Base) man->m_VersionMd5Base = std::make_unique<VersionMd5Base>(Staging() + "/");
    VersionMd5Base& journal = *man->m_VersionMd5Base;
    if (Exists(journal.tmpDownloadFile))
        journal.ReaderBundleMd5Info();
    else
        journal.ParseJournalText("");
    return journal;
}

// Replaces the journal object, so references into the earlier one's map must not be used after
// this call. Without a journal file the new one is left as constructed.
void VersionManager::ReadCopyOutJournal() {
    m_localVersionMd5Base = std::make_unique<VersionMd5Base>(LocalSrc() + "/");
    if (Exists(m_localVersionMd5Base->tmpDownloadFile)) m_localVersionMd5Base->ReaderBundleMd5Info();
}

// ---- local side ----

void VersionManager::InitVersionData() {
    // Installs four fresh lists and lets go of whatever was loaded. The server list's root is the
    // staging folder, because downloads land there first, while the local list's root is the final
    // folder.
    m_LocalVersionBase = NewList(true, LocalSrc());
    m_ServerVersionBase = NewList(true, Staging());
    m_innerResourceBase = NewList(false, {});
    m_localResourceBase = NewList(false, {});
}

// Stores the two prefixes for InitVersionInfo, which appends the list name directly; each must
// therefore end with its separator.
void VersionManager::SetVersionPath(const std::string& inner, const std::string& local) {
    InnerResorucePath = inner;
    LocalResourcePath = local;
}

// A side with an empty prefix is skipped and keeps the list it has. The flag passed to Load marks
// the package's list as inner.
void VersionManager::InitVersionInfo() {
    if (!InnerResorucePath.empty()) {
        m_innerResourceBase = NewList(false, {});
        m_innerResourceBase->Load(InnerResorucePath + kResourceList, true);
    }
    if (!LocalResourcePath.empty()) {
        m_localResourceBase = NewList(false, {});
        m_localResourceBase->Load(LocalResourcePath + kResourceList, false);
    }
}

bool VersionManager::CheckVersionSize(const VersionBase* inner, const VersionBase* local) const {
    auto part = [](const VersionBase* l) {
        return l ? std::to_string(l->Version) + "." + std::to_string(l->BranchVersion) + ",资源量: " +
                       std::to_string(l->GetResCount())
                 : std::string(".,资源量: ");
    };
    DownloadUtils::Info("检查版本: 内置: " + part(inner));
    DownloadUtils::Info("检查版本: 本地: " + part(local));
    if (!inner || !local || inner->GetResCount() == 0 || local->GetResCount() == 0) return false;
    const std::string numbers = "检查版本: 内置: " + inner->ToString() + ",内置: " + local->ToString();
    DownloadUtils::Info(numbers);
    if (inner->Version < local->Version && CompareVersion(inner->Version, local->Version)) return true;
    if (inner->Version == local->Version) {
        DownloadUtils::Info(numbers);
        return CompareBranchVersion(inner->BranchVersion, local->BranchVersion);
    }
    return false;
}

// A missing list on either side counts as not equal.
bool VersionManager::CheckIsUseStreamResource(const VersionBase* first, const VersionBase* second) {
    return first && second && first->EqualsVersion(second);
}

// Tests the first seven characters: "updater/a" matches and "update" does not. For shorter names
// substr returns what is there, which cannot equal the prefix.
bool VersionManager::CheckIsUpdaterFile(std::string_view name) {
    return !name.empty() && name.substr(0, 7) == "updater";
}

// The name is lowercased but the configured extension is not, so that extension has to be lower
// case for a match.
bool VersionManager::IsVideoFile(std::string_view name) {
    return EndsWith(engine::ToLowerAscii(std::string(name)), ResourceLoaderConfig::VideoExtension);
}

// The rebuild waits for the copy-out to succeed, since it lists the files found on disk. The
// caller's callback therefore gets the result of the rebuild, not of the copy.
void VersionManager::CheckInnerAndLocalResourceCallBack(BoolCallback finished, FailCallback fail) {
    CheckInnerAndLocalResource(
        [this, finished](bool) { MakeLocalResourceListFile(finished); }, std::move(fail));
}

// Three cases: with no local list the package files are copied; with a local list that
// CheckVersionSize accepts nothing is copied; otherwise the old package files are removed, copied
// again and merged into the local list. The return value is true in all three, so the outcome has
// to be taken from the callbacks.
bool VersionManager::CheckInnerAndLocalResource(BoolCallback success, FailCallback fail) {
    const VersionBase& local = *m_localResourceBase;
    DownloadUtils::Info("检查版本: " + local.ToString() + " 资源量: " + std::to_string(local.GetResCount()));
    if (local.Version == 0 && local.GetResCount() == 0) {
        CopyResStream([success](bool) { if (success) success(true); }, std::move(fail));
        return true;
    }
    if (CheckVersionSize(m_innerResourceBase.get(), m_localResourceBase.get())) {
        if (success) success(true);
        return true;
    }
    DownloadUtils::Info("[CheckInnerAndLocalResource]");
    // The removal happens at once and the copies are queued after it. In the other order it could
    // delete files that had just been copied.
    ClearOldInnerFile();
    CopyResStream(
        [this, success](bool) {
            // The merge waits for the copies, so a failed copy leaves the old list numbers in
            // place and the next start tries again.
            UpdateLocalResource();
            if (success) success(true);
        },
        std::move(fail));
    return true;
}

// Deletes from the local folder the files that the current package also lists. Files known only
// from downloads stay.
void VersionManager::ClearOldInnerFile() {
    DownloadUtils::Info("[ClearOldInnerFile]覆盖安装包清理内置资源");
    if (!m_innerResourceBase) return;
    const std::string root = LocalSrc();
    for (const auto& [name, entry] : m_innerResourceBase->GetVersionUpdateInfos()) {
        const std::string path = DownloadUtils::JoinUnderRoot(root, name);
        if (Exists(path)) RemoveFile(path);
    }
}

// Copies one package file to the same relative name in the local folder. Exactly one of the two
// callbacks is due, on the main thread for work done by the worker; a name that JoinUnderRoot
// refuses fails directly, before anything is queued.
void VersionManager::CopyInnerFileToLocalFile(const std::string& name, PathCallback done, FailCallback fail) {
    const std::string source = Streaming() + "/" + name;
    const std::string target = DownloadUtils::JoinUnderRoot(LocalSrc(), name);
    if (target.empty()) {
        if (fail) fail("unsafe resource name: " + name);
        return;
    }
    DownloadUtils::Warn("srcPath --- > " + source + "   dstPath ---- > " + target);
    // The copy never leaves a partial target: temporary file and rename, on the worker.
    RunFileJob(
        alive_,
        [source, target]() -> std::string {
            std::optional<std::vector<uint8_t>> bytes;
            // The web request goes first and the plain file read is the fallback, used when the
            // request reports an error or brings no bytes. An empty file read by the stream is
            // still a valid, empty result.
            auto read = WebRequestUtility::GetBytes(source);
            if (!read.error && read.bytes) bytes = std::move(read.bytes);
            if (!bytes) {
                std::ifstream in(source, std::ios::binary);
                if (!in) return "cannot read " + source;
                bytes.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
            if (AtomicFile::Error e = AtomicFile::Write(target, *bytes)) return *e;
            return {};
        },
        [target, done, fail](const std::string& error) {
            if (error.empty()) {
                if (done) done(target);
                return;
            }
            DownloadUtils::Error("error msg : " + error);
            if (fail) fail(error);
        });
}

// Takes the URL first and the target second, while StartDownloadFile expects them the other way
// round; keep that in mind when changing the call.
void VersionManager::OnLocalVersionByServerDownload(const std::string& source, const std::string& target,
                                                    PathCallback done, FailCallback fail) {
    BundleResourceDownloadMan::Instance()->StartDownloadFile(
        target, source, "",
        [done](const DownloadUtils::DownloadArgs& record) {
            if (done) done(record.FullSavePath);
        },
        [fail](const DownloadUtils::DownloadArgs& record) {
            DownloadUtils::Error("error msg : " + record.ErrorMsg);
            if (fail) fail(record.ErrorMsg);
        });
}

// Adds one "name, tab, md5" line to the copy-out journal. When writing throws, fail is called here
// and false returned, so the caller just stops and must not report the same error again.
bool VersionManager::Journal(const std::string& name, const std::string& md5, const FailCallback& fail) {
    try {
        m_localVersionMd5Base->WriterBundleMd5Info(name + "\t" + md5);
        return true;
    } catch (const std::exception& e) {
        DownloadUtils::Error(std::string("error msg : ") + e.what());
        if (fail) fail(e.what());
        return false;
    }
}

// Copies the package's resource list and those videos whose names begin with "updater", the part
// needed before the rest. Other videos are left to CopyOtherResStream.
void VersionManager::CopyResStream(BoolCallback success, FailCallback fail) {
    if (!m_LocalVersionBase) m_LocalVersionBase = NewList(true, LocalSrc());
    m_LocalVersionBase->Clear();
    if (Exists(LocalSrc() + "/" + kVersionFile)) m_LocalVersionBase->Load(LocalSrc() + "/" + kVersionFile, false);
    ReadCopyOutJournal();
    std::vector<VersionUpdateInfoPtr> copies;
    // The count starts at 1 for the resource list itself: with two matching videos it ends at 3.
    // It is complete before the first copy is queued, so no callback can compare with a partial
    // count.
    auto count = std::make_shared<int>(1);
    auto index = std::make_shared<int>(0);
    for (const auto& [name, entry] : m_innerResourceBase->GetVersionUpdateInfos()) {
        // Both tests must hold for a name to be copied.
        if (!CheckIsUpdaterFile(name) || !IsVideoFile(name)) continue;
        copies.push_back(entry);
        ++*count;
        DownloadUtils::Info("[CopyResStream] count = " + std::to_string(*count) + " path = " + name);
    }
    CopyInnerFileToLocalFile(
        kResourceList,
        [count, index, success](const std::string&) {
            // The callbacks run one after another on the main thread, so the shared counter needs
            // no lock. Whichever copy finishes last reports success; a copy that fails does not
            // advance the counter.
            if (++*index == *count) {
                DownloadUtils::Info("copy resourceVersionPath successcallback ");
                if (success) success(true);
            }
        },
        fail);
    for (const auto& entry : copies) {
        const std::string name = TrimVersionText(entry->m_ResourceName);
        CopyInnerFileToLocalFile(
            name,
            [this, count, index, success, fail, name, md5 = entry->m_md5](const std::string&) {
                ++*index;
                // The file is journalled after it is in place, so a record stands for a finished
                // copy. The resource list above gets no record, since it is not a resource.
                if (!Journal(name, md5, fail)) return;
                if (*index == *count) {
                    DownloadUtils::Info("copy version successCallback ");
                    if (success) success(true);
                }
            },
            fail);
    }
}

// Runs the second start-up stage: copy the remaining videos, resume an interrupted move, then
// rebuild the local list.
void VersionManager::InitInnerData(BoolCallback finished, ProgressCallback progress, FailCallback fail) {
    VerifyInnerOtherData(
        [this, finished](bool) {
            ChackCache();
            // The resume's rebuild (when one runs) writes the lists first; this one follows it.
            resumeThen_ = [this, finished] { MakeLocalResourceListFile(finished); };
            // ChackCache sets the flag before it returns if it started a resume. Without one
            // nobody else would run the stored action, so it runs here.
            if (!resumeRunning_) {
                auto then = std::move(resumeThen_);
                resumeThen_ = nullptr;
                then();
            }
        },
        std::move(progress), std::move(fail));
}

// Makes the same three-way choice as CheckInnerAndLocalResource for the remaining videos, but
// removes no old files first.
void VersionManager::VerifyInnerOtherData(BoolCallback success, ProgressCallback progress, FailCallback fail) {
    const VersionBase& local = *m_localResourceBase;
    if (local.Version == 0 && local.GetResCount() == 0) {
        CopyOtherResStream([success](bool) { if (success) success(true); }, std::move(progress), std::move(fail));
        return;
    }
    if (CheckVersionSize(m_innerResourceBase.get(), m_localResourceBase.get())) {
        if (success) success(true);
        return;
    }
    CopyOtherResStream(
        [this, success](bool) {
            UpdateLocalResource();
            if (success) success(true);
        },
        std::move(progress), std::move(fail));
}

void VersionManager::CopyOtherResStream(BoolCallback success, ProgressCallback progress, FailCallback fail) {
    // Reports a start value right away, so a progress display is set even before the first file is
    // done.
    if (progress) progress(0, 100, 1000);
    if (!m_LocalVersionBase) m_LocalVersionBase = NewList(true, LocalSrc());
    m_LocalVersionBase->Clear();
    if (Exists(LocalSrc() + "/" + kVersionFile)) m_LocalVersionBase->Load(LocalSrc() + "/" + kVersionFile, false);
    ReadCopyOutJournal();
    std::vector<VersionUpdateInfoPtr> copies;
    // This is the counterpart of the selection in CopyResStream: a video is copied by one of the
    // two, depending on the "updater" prefix.
    for (const auto& [name, entry] : m_innerResourceBase->GetVersionUpdateInfos())
        if (IsVideoFile(name) && !CheckIsUpdaterFile(name)) copies.push_back(entry);
    // With nothing to copy no callback would ever reach the count, so completion is reported here.
    if (copies.empty()) {
        if (progress) progress(100, 100, 1000);
        if (success) success(true);
        return;
    }
    auto count = static_cast<int64_t>(copies.size());
    auto index = std::make_shared<int64_t>(0);
    for (const auto& entry : copies) {
        const std::string name = TrimVersionText(entry->m_ResourceName);
        CopyInnerFileToLocalFile(
            name,
            [this, count, index, success, progress, fail, name, md5 = entry->m_md5](const std::string&) {
                ++*index;
                // Progress counts files, not bytes: the second of four copies reports 2 of 4.
                if (progress) progress(*index, count, 1000);
                if (!Journal(name, md5, fail)) return;
                if (*index == count)
                    CopyInnerToResMakeVersion([success](const std::string&) {
                        if (success) success(true);
                    });
            },
            fail);
    }
}

// Merges the copy-out journal into "Version.bytes". Without a journal file there is nothing to
// merge, and the continuation gets an empty error text.
void VersionManager::CopyInnerToResMakeVersion(std::function<void(const std::string&)> then) {
    const std::string journalPath = LocalSrc() + "/" + std::string(VersionMd5Base::TEMP);
    if (!Exists(journalPath)) {
        if (then) then({});
        return;
    }
    if (!m_LocalVersionBase) m_LocalVersionBase = NewList(true, LocalSrc());
    m_LocalVersionBase->Clear();
    // The version list starts from the local resource list's entries (copies: each list keeps its
    // own map, so the rebuild can fill a fresh list while loads read the installed one).
    for (const auto& [name, entry] : m_localResourceBase->GetVersionUpdateInfos())
        if (entry) m_LocalVersionBase->m_LocalResourceInfos[name] = entry->Copy();
    // The numbers come from the package because the journalled files do; they are set after Clear,
    // which would otherwise wipe them.
    m_LocalVersionBase->Version = m_innerResourceBase->Version;
    m_LocalVersionBase->BranchVersion = m_innerResourceBase->BranchVersion;
    ReadCopyOutJournal();
    auto& map = m_LocalVersionBase->m_LocalResourceInfos;
    for (const auto& [name, record] : m_localVersionMd5Base->GetResFileVersionMd5Infos()) {
        auto it = map.find(name);
        if (it != map.end() && it->second) {
            // The journal's MD5 replaces the listed one since it describes the file now on disk,
            // and load type 1 marks it as lying in the local folder. For example, a listed name
            // with an old MD5 keeps its length and package number and gets the new MD5.
            it->second->m_md5 = record->m_md5;
            it->second->m_loadType = 1;
            it->second = it->second->Copy();
        } else {
            // A name the local list does not have gets an entry made from the journal record
            // alone.
            auto copy = record->Copy();
            copy->m_loadType = 1;
            map[name] = copy;
        }
    }
    // The worker writes a copy, because the member list may be changed or replaced on the main
    // thread while the job waits its turn.
    std::shared_ptr<VersionBase> snapshot = m_LocalVersionBase->CloneList();
    const std::string path = LocalSrc() + "/" + kVersionFile;
    RunFileJob(
        alive_,
        [snapshot, path, journalPath]() -> std::string {
            std::string error = SaveListChecked(*snapshot, path);
            // The journal goes only once its names are in "Version.bytes".
            if (error.empty()) RemoveFile(journalPath);
            return error;
        },
        [then](const std::string& error) {
            if (!error.empty()) DownloadUtils::Error("CopyInnerToResMakeVersion: " + error);
            if (then) then(error);
        });
}

// Brings the package's entries into the local list after a copy-out. With package {a, b} and local
// {a, c} the result is {a, b, c}: a is replaced if its MD5 differs, b is added, c is untouched,
// and a and b get load type 0. If either list is empty nothing changes.
void VersionManager::UpdateLocalResource() {
    if (!m_innerResourceBase || !m_localResourceBase) return;
    if (m_innerResourceBase->GetResCount() == 0 || m_localResourceBase->GetResCount() == 0) return;
    auto& local = m_localResourceBase->m_LocalResourceInfos;
    for (const auto& [name, entry] : m_innerResourceBase->GetVersionUpdateInfos()) {
        auto it = local.find(name);
        if (it == local.end() || !CompareMd5(it->second.get(), entry.get())) local[name] = entry;
        local[name]->m_loadType = 0;
    }
    // The size and numbers are set before the snapshot is taken; later changes would be missing
    // from the saved file.
    m_localResourceBase->TotalSize = m_localResourceBase->GetAllDataSize();
    m_localResourceBase->Version = m_innerResourceBase->Version;
    m_localResourceBase->BranchVersion = m_innerResourceBase->BranchVersion;
    std::shared_ptr<VersionBase> snapshot = m_localResourceBase->CloneList();
    const std::string path = LocalSrc() + "/" + kResourceList;
    RunFileJob(
        alive_, [snapshot, path] { return SaveListChecked(*snapshot, path); },
        [](const std::string& error) {
            if (!error.empty()) DownloadUtils::Error("UpdateLocalResource: " + error);
        });
}

// Finishes a move from staging to the local folder that was cut short, as told by a stored
// preference. For each journalled name the staged file is moved; if it is gone but the target
// exists, the target's MD5 decides; if neither exists the name is left out.
void VersionManager::ChackCache() {
    if (engine::PlayerPrefs::GetInt(kCopyToBaseStart, 0) == 0) return;
    DownloadUtils::Info("之前下载文件没有copy完成继续完成!");
    // The rebuild takes the moved files over from the server list: it must be there first.
    if (!m_ServerVersionBase) m_ServerVersionBase = NewList(true, Staging());
    if (m_ServerVersionBase->GetResCount() == 0 && Exists(LocalSrc() + "/" + kServerVersionFile))
        m_ServerVersionBase->Load(LocalSrc() + "/" + kServerVersionFile, false);
    VersionMd5Base& journal = StagingJournal();
    const std::string staging = Staging();
    const std::string local = LocalSrc();
    MovedMap moved;
    std::vector<std::pair<std::string, std::string>> check;  // name, target whose MD5 decides
    for (const auto& [name, record] : journal.GetResFileVersionMd5Infos()) {
        const std::string source = DownloadUtils::JoinUnderRoot(staging, name);
        const std::string target = DownloadUtils::JoinUnderRoot(local, name);
        if (source.empty() || target.empty()) continue;
        // The bundle is unloaded before its file is replaced, so that an open handle does not
        // stand in the way of the rename.
        if (AssetBundleLoader::HasInstance()) AssetBundleLoader::Instance()->UnloadAssetBundle(name, false);
        if (Exists(source)) {
            if (std::optional<std::string> e = MoveStaged(source, target)) {
                DownloadUtils::Error("拷贝文件异常-----> " + *e);
                // A file that could not be moved is not put in the map, so ReMakeVersion is not
                // told that it arrived.
                continue;
            }
            moved[name] = 0;
        } else if (Exists(target)) {
            check.emplace_back(name, target);  // moved before the kill? only when its MD5 says so
        }
    }
    std::map<std::string, std::string> md5s;
    // The MD5s are copied because the journal can be read again or changed before the hashing job
    // reports back.
    for (const auto& [name, record] : journal.GetResFileVersionMd5Infos()) md5s[name] = record->m_md5;
    // Set before the job is queued, so InitInnerData sees it as soon as this method returns and
    // leaves its rebuild to the resume.
    resumeRunning_ = true;
    auto hashes = std::make_shared<std::map<std::string, std::string>>();
    RunFileJob(
        alive_,
        [check, hashes]() -> std::string {
            // Hashing runs on the worker, as large files would hold up the main thread. The map is
            // shared but not used by both at once: the worker fills it, and the continuation reads
            // it afterwards.
            for (const auto& [name, target] : check) (*hashes)[name] = MD5Helper::ComputeFileMD5(target, true);
            return {};
        },
        [this, moved, md5s, hashes](const std::string&) mutable {
            for (const auto& [name, md5] : *hashes) {
                auto it = md5s.find(name);
                // Only the journal's MD5 is lowercased, so "AB12" in the journal matches a
                // computed "ab12".
                if (it != md5s.end() && engine::ToLowerAscii(it->second) == md5) moved[name] = 0;
            }
            BundleResourceDownloadMan::Instance()->ReMakeVersion(moved, [this](bool, const std::string&) {
                DownloadUtils::Info("之前下载文件没有copy完成已经完成!");
                // The flag is cleared before the waiting action runs, so a new start-up pass begun
                // by that action does not see a resume that has ended.
                resumeRunning_ = false;
                if (resumeThen_) {
                    // The action is moved out and the member emptied first, so it runs once and
                    // may store a new one while it runs.
                    auto then = std::move(resumeThen_);
                    resumeThen_ = nullptr;
                    then();
                }
            });
        });
}

// Hashes a file on the calling thread and returns lower-case hex, or an empty text when the file
// cannot be opened. Backslashes in the path are accepted and turned into forward slashes.
std::string VersionManager::GetFileMD5(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        DownloadUtils::Error("Could not find file '" + p + "'.");
        return {};
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    // The last block is usually partial: for 70000 bytes the first read gives 65536, the second
    // fails but leaves 4464 in gcount, and the third gives 0 and ends the loop. Testing the read
    // alone would lose the tail.
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) EVP_DigestUpdate(ctx, buf, static_cast<size_t>(in.gcount()));
    unsigned char digest[16];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, digest, &len);
    EVP_MD_CTX_free(ctx);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // A byte below 16 is written as a single digit, so 0x0a gives "a" and 0xa0 gives "a0"; the
        // text can be shorter than 32 characters.
        if (digest[i] >= 16) out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// ---- rebuild of "ResourceList.bytes" ----

std::vector<std::string> VersionManager::ListFiles(const std::string& root) {
    std::vector<std::string> names;
    std::error_code ec;
    // An empty or missing root gives an empty list, not an error. An error during the walk ends
    // it, and the names found so far are returned.
    if (root.empty() || !fs::is_directory(root, ec)) return names;
    const std::string prefix = root + "/";
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symbolic links are passed over, so a link in the folder does not bring in a file from
        // elsewhere.
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        std::string full = it->path().generic_string();
        // Names are relative to the root: under "/data/res" the file "/data/res/ab/x" becomes
        // "ab/x", the form used as key in the lists.
        if (full.compare(0, prefix.size(), prefix) == 0) names.push_back(full.substr(prefix.size()));
    }
    // The order of a directory walk is unspecified; sorting makes the result the same for the same
    // files.
    std::sort(names.begin(), names.end());
    return names;
}

// Rebuilds the local list in stages: the worker loads the package list and "Version.bytes" and
// lists the files, then LoadAfterTask picks the method on the main thread. The counter stays
// raised until the last stage reports, whether it succeeded or not.
void VersionManager::MakeLocalResourceListFile(BoolCallback finished) {
    ++rebuilds_;
    // A fresh list: the installed one keeps answering loads until the new one is complete.
    auto work = NewList(false, {});
    auto version = NewList(true, LocalSrc());
    const std::string innerList = Streaming() + "/" + kResourceList;
    const std::string versionFile = LocalSrc() + "/" + kVersionFile;
    auto files = std::make_shared<std::vector<std::string>>();
    const std::string root = LocalSrc();
    RunFileJob(
        alive_,
        [work, version, innerList, versionFile, files, root]() -> std::string {
            // This form of Load does its work before returning, which suits the worker; the two
            // lists are not yet visible to anyone else. "Version.bytes" may be absent, and its
            // list then stays empty.
            work->Load(innerList, true);
            if (Exists(versionFile)) version->Load(versionFile, false);
            *files = ListFiles(root);
            return {};
        },
        [this, work, version, files, finished](const std::string&) {
            m_LocalVersionBase = version;
            LoadAfterTask(std::move(*files), work, version, [this, finished](bool ok) {
                --rebuilds_;
                if (finished) finished(ok);
            });
        });
}

void VersionManager::LoadAfterTask(std::vector<std::string> files, std::shared_ptr<VersionBase> work,
                                   std::shared_ptr<VersionBase> version, BoolCallback finished) {
    // Entries in "Version.bytes" allow files to be judged by name, without hashing. An empty or
    // missing list leaves no record to trust, so each file is hashed instead.
    if (version && version->GetResCount() > 0)
        CheckVersionFileMakeTask(std::move(files), std::move(work), std::move(version), std::move(finished));
    else
        CheckVersionFileMd5(std::move(files), std::move(work), std::move(finished));
}

namespace {
// Makes a fresh entry, so changing its load type or MD5 does not reach the list it was taken from.
// The download URL, download limit and m_packByApp are not carried over, and the path is rebuilt
// as "/" + name.
VersionUpdateInfoPtr EntryFrom(const VersionUpdateInfo& taken, const std::string& name, int32_t loadType) {
    auto e = std::make_shared<VersionUpdateInfo>();
    e->m_ResourceName = name;
    e->m_md5 = taken.m_md5;
    e->m_Length = taken.m_Length;
    e->m_BranchVersion = taken.m_BranchVersion;
    e->m_BranchPackage = taken.m_BranchPackage;
    e->m_hashCode = taken.m_hashCode;
    e->m_offset = taken.m_offset;
    e->m_ResourcePath = "/" + name;
    e->m_loadType = loadType;
    return e;
}
}  // namespace

// Sorts each file on disk by the first source that knows it: "Version.bytes", then the copy-out
// journal, then the staging journal. The first two give it an entry, the third leaves it alone,
// and a file unknown to all three is deleted. Package entries without a local file stay as loaded.
void VersionManager::CheckVersionFileMakeTask(std::vector<std::string> files, std::shared_ptr<VersionBase> work,
                                              std::shared_ptr<VersionBase> version, BoolCallback finished) {
    const bool innerNewer = work->EqualsVersion(version.get());
    auto& result = work->m_LocalResourceInfos;
    // The map is copied, so lookups still find the package's entries after the loop has replaced
    // some of them in the result.
    const InfoMap inner = result;  // the package's entries
    const auto& versionMap = version->m_LocalResourceInfos;
    ReadCopyOutJournal();
    const auto& copied = m_localVersionMd5Base->GetResFileVersionMd5Infos();
    const auto& stagedNames = StagingJournal().GetResFileVersionMd5Infos();
    std::vector<std::string> doomed;
    for (const std::string& name : files) {
        if (PassedOver(name) || !DownloadUtils::IsSafeRelativeName(name)) continue;
        auto v = versionMap.find(name);
        if (v != versionMap.end() && v->second) {
            auto i = inner.find(name);
            // When the two lists have equal versions and the package also has the name, its entry
            // is taken with load type 0. Otherwise the "Version.bytes" entry is used with load
            // type 1, meaning the local folder.
            const bool takeInner = innerNewer && i != inner.end() && i->second;
            result[name] = EntryFrom(takeInner ? *i->second : *v->second, name, takeInner ? 0 : 1);
            continue;
        }
        // A name containing ".download" is neither listed nor deleted. The test follows the lookup
        // above, so a resource that is listed under such a name still gets its entry.
        if (name.find(".download") != std::string::npos) continue;
        auto c = copied.find(name);
        if (c != copied.end()) {
            // Copied out of the package at the last application update: it stays, read from here.
            auto i = inner.find(name);
            // The package's entry supplies length and package number if there is one; the MD5 then
            // comes from the journal, which recorded the file that was copied.
            auto e = i != inner.end() && i->second ? EntryFrom(*i->second, name, 1) : EntryFrom(*c->second, name, 1);
            e->m_md5 = c->second->m_md5;
            result[name] = e;
            continue;
        }
        // The download was recorded in staging but is not in "Version.bytes" yet. Deleting the
        // file here would throw away a finished download.
        if (stagedNames.count(name)) {
            DownloadUtils::Info("上次下载的文件 还没有记录:" + name);
            continue;
        }
        // Deletion is only collected here and done by the job below, off the main thread.
        doomed.push_back(LocalSrc() + "/" + name);
        DownloadUtils::Info("local resource exsit unknow resource 进行删除!!!! FileName --- > " + name);
    }
    work->Version = version->Version;
    work->BranchVersion = version->BranchVersion;
    work->TotalSize = work->GetAllDataSize();
    auto platform = result.find(std::string(kPlatformConfig));
    if (platform != result.end() && platform->second) {
        // CheckPlatformFile reads the member list, so the new list is put there for the call and
        // the installed one put back. Lookups keep using the old list until the new one is saved.
        auto saved = m_localResourceBase;
        m_localResourceBase = work;
        if (CheckPlatformFile()) platform->second->m_loadType = 0;
        m_localResourceBase = saved;
    }
    // Taken after the last change to the entries, so the file matches the list installed below.
    std::shared_ptr<VersionBase> snapshot = work->CloneList();
    const std::string path = LocalSrc() + "/" + kResourceList;
    RunFileJob(
        alive_,
        [snapshot, path, doomed]() -> std::string {
            for (const auto& p : doomed) RemoveFile(p);
            return SaveListChecked(*snapshot, path);
        },
        [this, work, finished](const std::string& error) {
            if (!error.empty()) {
                DownloadUtils::Error("MakeLocalResourceListFile: " + error);
                if (finished) finished(false);
                return;
            }
            // The list becomes current only after it was written. On an error the method returns
            // earlier and the previous list stays in use, in memory as well.
            m_localResourceBase = work;
            DownloadUtils::Info("生成 ResourceList 结束,本地版本资源数量: " + std::to_string(work->GetResCount()));
            if (finished) finished(true);
        });
}

void VersionManager::CheckVersionFileMd5(std::vector<std::string> files, std::shared_ptr<VersionBase> work,
                                         BoolCallback finished) {
    // The hashing runs on the worker; the list is filled here when it is done. A file no list
    // names is listed with the size it has on disk (-1: it vanished), so its entry describes it.
    struct Found {
        std::string name, md5;
        int64_t size = -1;
    };
    auto hashes = std::make_shared<std::vector<Found>>();
    const std::string root = LocalSrc();
    RunFileJob(
        alive_,
        [files, hashes, root]() -> std::string {
            for (const std::string& name : files) {
                if (PassedOver(name) || !DownloadUtils::IsSafeRelativeName(name)) continue;
                std::error_code ec;
                const auto size = fs::file_size(root + "/" + name, ec);
                // If the size query fails the entry is kept with -1, which the main thread turns
                // into length 0.
                hashes->push_back({name, MD5Helper::ComputeFileMD5(root + "/" + name, true),
                                   ec ? int64_t{-1} : static_cast<int64_t>(size)});
            }
            return {};
        },
        [this, work, hashes, finished](const std::string&) {
            auto& result = work->m_LocalResourceInfos;
            int64_t total = 0;
            for (const auto& [name, md5, size] : *hashes) {
                auto it = result.find(name);
                if (it != result.end() && it->second) {
                    // The package's entry still gives the length and package number, but the MD5
                    // is the one just computed. A changed file thus shows a difference when
                    // compared with the server list.
                    auto e = EntryFrom(*it->second, name, 1);
                    e->m_md5 = md5;
                    result[name] = e;
                    total += e->m_Length;
                } else {
                    auto e = std::make_shared<VersionUpdateInfo>();
                    e->m_ResourceName = name;
                    e->m_ResourcePath = "/" + name;
                    e->m_md5 = md5;
                    e->m_Length = size < 0 ? 0 : size;
                    e->m_loadType = 1;  // it lies in the persistent folder
                    result[name] = e;
                }
            }
            // Without "Version.bytes" the version of these files is unknown, so 0.0 is stored;
            // against a server list with another version CheckGameVersion then asks for an update.
            work->Version = 0;
            work->BranchVersion = 0;
            work->TotalSize = total;
            auto platform = result.find(std::string(kPlatformConfig));
            if (platform != result.end() && platform->second) {
                auto saved = m_localResourceBase;
                m_localResourceBase = work;
                if (CheckPlatformFile()) platform->second->m_loadType = 0;
                m_localResourceBase = saved;
            }
            // This second job is queued from the main thread, as the list could be filled only
            // after the hashes had come back.
            std::shared_ptr<VersionBase> snapshot = work->CloneList();
            const std::string path = LocalSrc() + "/" + kResourceList;
            RunFileJob(
                alive_, [snapshot, path] { return SaveListChecked(*snapshot, path); },
                [this, work, finished](const std::string& error) {
                    if (!error.empty()) {
                        DownloadUtils::Error("MakeLocalResourceListFile: " + error);
                        if (finished) finished(false);
                        return;
                    }
                    m_localResourceBase = work;
                    DownloadUtils::Info("本地文件不存在,重新生成 ResourceList 结束,本地版本资源数量: " +
                                        std::to_string(work->GetResCount()));
                    if (finished) finished(true);
                });
        });
}

// Tells whether the package's copy of the platform configuration can be used: package, server and
// local lists must all name it, the local file must exist, and the package's and server's MD5s
// must agree. A cached server list is loaded into the member as a side effect.
bool VersionManager::CheckPlatformFile() {
    if (!m_localResourceBase || !m_ServerVersionBase) return false;
    if (Exists(LocalSrc() + "/" + kServerVersionFile))
        m_ServerVersionBase->Load(LocalSrc() + "/" + kServerVersionFile, false);
    if (!m_innerResourceBase) return false;
    const std::string key(kPlatformConfig);
    auto find = [&](VersionBase& l) -> VersionUpdateInfo* {
        auto it = l.m_LocalResourceInfos.find(key);
        return it == l.m_LocalResourceInfos.end() ? nullptr : it->second.get();
    };
    // These are raw pointers into the lists, so they are taken after the load above, which refills
    // the server list and may release its old entries.
    VersionUpdateInfo* local = find(*m_localResourceBase);
    VersionUpdateInfo* server = find(*m_ServerVersionBase);
    VersionUpdateInfo* inner = find(*m_innerResourceBase);
    if (!local || !server || !inner) return false;
    if (!Exists(LocalSrc() + "/" + key)) return false;
    return CheckMd5String(inner->m_md5, server->m_md5);
}

// ---- server side ----

bool VersionManager::CheckLocalVersion() {
    // The path is stored even if the file is missing; CheckVersion uses it after this test.
    m_localVersionPath = LocalSrc() + "/" + kVersionFile;
    return Exists(m_localVersionPath);
}

bool VersionManager::CheckServerLocalVersion() {
    // CheckVersion takes the cache path from this member, so this has to run before the path is
    // read, also on a first start when no cache exists.
    m_localServerVersionPath = LocalSrc() + "/" + kServerVersionFile;
    return Exists(m_localServerVersionPath);
}

// Gets hold of a server list and then works out the downloads. A missing "Version.bytes" or a
// different server number leads to a fetch; with equal numbers the cached list is used if there is
// one. The return value is true on each path, and the result comes through complete or fail.
bool VersionManager::CheckVersion(std::function<void()> complete, const std::string& serverVersion,
                                  FailCallback fail) {
    InitVersionData();
    const bool a = CheckLocalVersion();
    const bool b = CheckServerLocalVersion();
    const std::string url = m_ServerVersionDwUrl + mCurrentVersionDir + "/" + kVersionFile;
    const std::string cache = m_localServerVersionPath;
    std::weak_ptr<int> alive = alive_;
    auto failWith = [fail](const std::string& why) {
        if (fail) fail(why);
    };
    // Fetches into a temporary name first, so a broken transfer never replaces the cached list.
    auto fetch = [this, url, cache, failWith](std::function<void()> loaded) {
        const std::string part = cache + ".fetch";
        OnLocalVersionByServerDownload(
            url, part,
            [this, part, cache, failWith, loaded](const std::string&) {
                const AtomicFile::Error put =
                    AtomicFile::Commit(part, cache, AtomicFile::OnFailure::RemoveSource, AtomicFile::Flush::RenameOnly);
                // A list that cannot be put in place or read is removed together with its
                // temporary file, so the next check fetches it anew and does not meet the same
                // broken cache.
                if (put || !m_ServerVersionBase->Load(cache, false)) {
                    RemoveFile(part);
                    RemoveFile(cache);
                    failWith("cannot read the server list " + cache);
                    return;
                }
                loaded();
            },
            [part, failWith](const std::string& why) {
                RemoveFile(part);
                failWith(why);
            });
    };
    auto done = [this, complete] {
        SetDownloadInfo();
        if (complete) complete();
    };
    if (!a) {
        DownloadUtils::Info("第一次进入游戏 服务器Url: " + url + " ---> 缓存: " + cache);
        fetch(done);
        return true;
    }
    m_LocalVersionBase->Load(m_localVersionPath, false);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // Splits at dots: "3.12" gives "3" and "12", "3.12.1" gives three parts, and an empty text
        // gives one empty part. Two parts are required below.
        const size_t dot = serverVersion.find('.', start);
        parts.push_back(serverVersion.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    DownloadUtils::Info("版本位置 " + m_localVersionPath + " ---> 本地版本: " + m_LocalVersionBase->ToString());
    int32_t major = 0, branch = 0;
    bool numbers = parts.size() == 2;
    if (numbers) {
        try {
            size_t used = 0;
            major = std::stoi(parts[0], &used);
            // stoi stops at the first character that is not a digit, so the used length is
            // compared too: "1a" uses 1 of 2 characters and is refused.
            numbers = used == parts[0].size();
            branch = std::stoi(parts[1], &used);
            numbers = numbers && used == parts[1].size();
        } catch (const std::exception&) {
            numbers = false;  // not two numbers: as a text without two parts
        }
    }
    // A text that is not two numbers skips this comparison and the next, and the cached list is
    // tried.
    if (numbers && (major != m_LocalVersionBase->Version || branch != m_LocalVersionBase->BranchVersion)) {
        // The old numbers are stored before the fetch and the rebuild replace the lists they come
        // from.
        engine::PlayerPrefs::SetInt("ResVersion", m_LocalVersionBase->Version);
        engine::PlayerPrefs::SetInt("ResBranchVersion", m_LocalVersionBase->BranchVersion);
        // The local list is rebuilt before the comparison, so it describes the files now on disk.
        // The comparison follows even when the rebuild reports false.
        fetch([this, done] { MakeLocalResourceListFile([done](bool) { done(); }); });
        return true;
    }
    if (numbers && !b) {
        fetch(done);
        return true;
    }
    if (m_ServerVersionBase->Load(cache, false)) {
        done();
    } else {
        // Removing the unreadable cache makes the next check find no file and fetch a new one.
        RemoveFile(cache);
        failWith("cannot read the server list " + cache);
    }
    return true;
}

// The order matters: the first step reloads the local list and sets the update flag, the second
// fills the download sets from it and may clear the flag, and the third adds up those sets.
void VersionManager::SetDownloadInfo() {
    CheckGameVersion();
    CulDownloadFilesInfo();
    CulDownloadFilesSize();
}

void VersionManager::CheckGameVersion() {
    if (!m_localResourceBase || !m_ServerVersionBase) return;
    const std::string path = LocalSrc() + "/" + kResourceList;
    if (Exists(path)) {
        auto fresh = NewList(false, {});
        // Loaded into a fresh list and then installed, so a holder of the old list is not affected
        // by the reload.
        fresh->Load(path, false);
        m_localResourceBase = fresh;
    }
    // Bound after the reload above; bound earlier, the reference would point to the replaced list.
    const VersionBase& l = *m_localResourceBase;
    const VersionBase& s = *m_ServerVersionBase;
    DownloadUtils::Info(" 本地版本: " + l.ToString() + "  ---> 服务器版本: " + s.ToString());
    DownloadUtils::Info(" 本地资源数量: " + std::to_string(l.GetResCount()) +
                        " 服务器资源数量: " + std::to_string(s.GetResCount()));
    // A different version in either direction needs an update, but with equal versions a higher
    // local branch does not: local 5.3 against server 5.2 gives false. Equal numbers fall through
    // to count and size, and then to the MD5s.
    if (l.Version != s.Version) {
        m_IsNeedUpdate = true;
    } else if (l.BranchVersion > s.BranchVersion) {
        m_IsNeedUpdate = false;
    } else if (l.GetResCount() != s.GetResCount() || l.TotalSize != s.TotalSize) {
        m_IsNeedUpdate = true;
    } else {
        m_IsNeedUpdate = false;
        for (const auto& [name, entry] : l.m_LocalResourceInfos) {
            auto it = s.m_LocalResourceInfos.find(name);
            // Names missing on the server are passed over here; a single differing MD5 is enough
            // to end the search.
            if (it != s.m_LocalResourceInfos.end() && !CompareMd5(entry.get(), it->second.get())) {
                m_IsNeedUpdate = true;
                break;
            }
        }
    }
}

// Collects what the server has and the local list lacks or holds with another MD5. Local names
// unknown to the server play no part.
void VersionManager::CulDownloadFilesInfo() {
    if (!m_localResourceBase || !m_ServerVersionBase) return;
    m_NeedDownLoadFileDic.clear();
    m_NeedDownLoadAllFileDic.clear();
    DownloadUtils::Info("本地资源: " + std::to_string(m_localResourceBase->GetResCount()) +
                        " ---> 服务器资源: " + std::to_string(m_ServerVersionBase->GetResCount()) + " ");
    const auto& local = m_localResourceBase->m_LocalResourceInfos;
    for (const auto& [name, entry] : m_ServerVersionBase->m_LocalResourceInfos) {
        if (!entry || EndsWith(name, "filelist.txt")) continue;
        auto it = local.find(name);
        if (it == local.end() || !CompareMd5(it->second.get(), entry.get())) {
            // The first map shares the server's entries and is pruned as files arrive in staging.
            // The second holds copies and stays complete, so files already staged can still be
            // found.
            m_NeedDownLoadFileDic[name] = entry;
            m_NeedDownLoadAllFileDic[name] = entry->Copy();
        }
    }
    // With no file to fetch the flag is cleared, even if the version numbers differ.
    if (m_NeedDownLoadFileDic.empty()) m_IsNeedUpdate = false;
}

// Adds up the lengths for the chosen modules. With modules 2 and 5 and files of 100 bytes in
// package 2, 50 in 5 and 30 in 7 the sum is 150. Module 0 stands for everything, and an empty
// choice gives 0.
void VersionManager::CulDownloadFilesSize() {
    m_ResourceAllSize = 0;
    if (m_NeedDownLoadFileDic.empty()) return;
    if (!CurrentDownloadModule.empty()) {
        std::string joined;
        for (size_t i = 0; i < CurrentDownloadModule.size(); ++i)
            joined += (i ? "," : "") + std::to_string(CurrentDownloadModule[i]);
        DownloadUtils::Info("下载模块: " + joined);
    }
    if (std::find(CurrentDownloadModule.begin(), CurrentDownloadModule.end(), 0) != CurrentDownloadModule.end()) {
        for (const auto& [name, e] : m_NeedDownLoadFileDic) m_ResourceAllSize += e->m_Length;
        return;
    }
    for (const auto& [name, e] : m_NeedDownLoadFileDic)
        for (int32_t m : CurrentDownloadModule)
            if (m == e->m_BranchPackage) m_ResourceAllSize += e->m_Length;
}

std::shared_ptr<AssetBundleDependence> VersionManager::ResDepend() {
    // The table is kept after the first successful request; while none is available each call asks
    // again.
    if (!_resDepend) _resDepend = ResourceLoader::GetAssetBundleDependenceInfo();
    return _resDepend;
}

// Collects direct and indirect dependencies of a bundle. The shared "seen" map ends cycles and
// drops repeats: if a needs b and c, and b needs c and a, the output is b, c. The starting bundle
// is marked first, so it is not reported as its own dependency.
void VersionManager::ReturnFun(const AssetBundleDependence& table, const std::string& bundle,
                               std::vector<std::string>& out, std::map<std::string, bool>& seen) {
    if (bundle.empty()) return;
    seen.emplace(bundle, true);
    const std::vector<std::string>* list = table.GetDepends(bundle);
    if (!list) return;
    std::vector<std::string> fresh;
    for (const std::string& d : *list)
        if (seen.emplace(d, true).second) {
            out.push_back(d);
            // New names are gathered first and followed afterwards, so direct dependencies come
            // before deeper ones in the output.
            fresh.push_back(d);
        }
    for (const std::string& d : fresh) ReturnFun(table, d, out, seen);
}

// Finds entries that the module's files depend on but that belong to other modules. A dependency
// absent from the whole map needs no download and is left out, and one already chosen is not added
// twice. Without a dependency table the result is empty.
VersionManager::InfoMap VersionManager::GetModuleDepInfo(const InfoMap& whole, const InfoMap& moduleMap) {
    InfoMap result;
    if (moduleMap.empty()) return result;
    auto table = ResDepend();
    if (!table) return result;
    for (const auto& [name, entry] : moduleMap) {
        std::vector<std::string> deps;
        std::map<std::string, bool> seen;
        ReturnFun(*table, name, deps, seen);
        for (const std::string& d : deps) {
            auto it = whole.find(d);
            if (it == whole.end() || !it->second || moduleMap.count(d) || result.count(d)) continue;
            result[d] = it->second->Copy();
        }
    }
    return result;
}

VersionManager::InfoMap VersionManager::GetSubDownFileDic(const InfoMap& map, int32_t module) {
    // Module 0 returns the full map, which already contains any dependency that could be added.
    if (module == 0) return map;
    InfoMap out;
    for (const auto& [name, e] : map)
        if (e && e->m_BranchPackage == module) out[name] = e;
    if (!out.empty())
        for (auto& [name, e] : GetModuleDepInfo(map, out)) out.emplace(name, e);
    return out;
}

// Returns the files a module still has to download. If they are all staged already, it moves them
// to the local folder and starts the version rebuild instead, so a call that looks like a query
// can change files.
VersionManager::InfoMap VersionManager::GetNeedDownLoadFileLstBySubIndex(int32_t module, bool prune) {
    InfoMap need = GetSubDownFileDic(m_NeedDownLoadFileDic, module);
    InfoMap all = GetSubDownFileDic(m_NeedDownLoadAllFileDic, module);
    InfoMap extra;
    VersionMd5Base& journal = StagingJournal();
    const auto& staged = journal.GetResFileVersionMd5Infos();
    DownloadUtils::Info("缓存目录现有文件: " + std::to_string(staged.size()));
    const std::string staging = Staging();
    // A file counts as staged when the journal holds its MD5 and the file is there.
    auto isStaged = [&](const std::string& name, const VersionUpdateInfo& e) {
        auto it = staged.find(name);
        return it != staged.end() && it->second && it->second->m_md5 == e.m_md5 &&
               Exists(DownloadUtils::JoinUnderRoot(staging, name));
    };
    if (prune && !need.empty()) {
        for (auto it = need.begin(); it != need.end();) {
            if (it->second && isStaged(it->first, *it->second)) {
                // For module 0 the member map is pruned along with the local copy; the two are
                // separate maps, so the iterator stays valid. Other modules leave the member as it
                // is.
                if (module == 0) m_NeedDownLoadFileDic.erase(it->first);
                it = need.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (need.empty() && !all.empty()) {
        for (const auto& [name, e] : all)
            if (e && !isStaged(name, *e)) {
                // The reduced set is empty but the full one is not, so each file without a
                // matching staged copy is asked for again.
                DownloadUtils::Info(" 更新资源abPath: " + name);
                extra[name] = e->Copy();
            }
        // Nothing is missing from staging, so the move can begin, unless an earlier one still
        // waits for its rebuild. The flag keeps a repeated call from moving the same files twice.
        if (extra.empty() && !moveInFlight_) {
            DownloadUtils::Info(" 下载文件都在缓存目录,检查MD5");
            auto* man = BundleResourceDownloadMan::Instance();
            // The state is saved before the first file leaves staging, not after, so that it
            // covers the whole move.
            man->SaveMoveFileState(true);
            MovedMap moved;
            const std::string local = LocalSrc();
            for (const auto& [name, e] : all) {
                const std::string source = DownloadUtils::JoinUnderRoot(staging, name);
                const std::string target = DownloadUtils::JoinUnderRoot(local, name);
                if (source.empty() || target.empty()) continue;
                if (AssetBundleLoader::HasInstance()) AssetBundleLoader::Instance()->UnloadAssetBundle(name, false);
                if (std::optional<std::string> e = MoveStaged(source, target)) {
                    DownloadUtils::Error("拷贝文件异常-----> " + *e);
                    continue;
                }
                moved[name] = 0;
            }
            DownloadUtils::Info("拷贝完成,生成版本");
            moveInFlight_ = true;
            man->ReMakeVersion(moved, [this](bool, const std::string&) { moveInFlight_ = false; });
        }
    }
    InfoMap result = need;
    // emplace leaves an entry already in the result untouched.
    for (auto& [name, e] : extra) result.emplace(name, e);
    return result;
}

// Picks the entries of the chosen modules as copies and adds their dependencies from other
// packages. With module 0 chosen the full map is copied, and the dependency search is not needed.
VersionManager::InfoMap VersionManager::GetCurrentDownloadModuleInfo(const InfoMap& map) {
    InfoMap selection;
    const bool everything =
        std::find(CurrentDownloadModule.begin(), CurrentDownloadModule.end(), 0) != CurrentDownloadModule.end();
    for (const auto& [name, e] : map) {
        if (!e) continue;
        if (everything) {
            selection[name] = e->Copy();
            continue;
        }
        for (int32_t m : CurrentDownloadModule)
            if (m == e->m_BranchPackage) selection[name] = e->Copy();
    }
    if (!selection.empty() && !everything)
        for (auto& [name, e] : GetModuleDepInfo(map, selection)) selection.emplace(name, e);
    return selection;
}

int64_t VersionManager::GetCurrentDownloadModuleFileInfoSize(const InfoMap& map) {
    int64_t sum = 0;
    for (const auto& [name, e] : map)
        if (e) sum += e->m_Length;
    return sum;
}

// Gives the download set for the chosen modules and stores its size in m_RealCurrentSize. If the
// reduced set is empty, files from the full set come back whose journalled MD5 differs; unlike
// GetNeedDownLoadFileLstBySubIndex this looks at the journal alone, not at the staged file.
VersionManager::InfoMap VersionManager::GetCurrentDownloadModuleFileInfo() {
    InfoMap set = GetCurrentDownloadModuleInfo(m_NeedDownLoadFileDic);
    m_RealCurrentSize = GetCurrentDownloadModuleFileInfoSize(set);
    InfoMap all = GetCurrentDownloadModuleInfo(m_NeedDownLoadAllFileDic);
    InfoMap extra;
    if (set.empty() && !all.empty()) {
        VersionMd5Base& journal = StagingJournal();
        for (const auto& [name, e] : all)
            if (Md5Of(journal, name) != e->m_md5) extra[name] = e->Copy();
        if (!extra.empty()) m_RealCurrentSize = GetCurrentDownloadModuleFileInfoSize(extra);
    }
    for (auto& [name, e] : extra) set.emplace(name, e);
    return set;
}

// Tells where a resource is to be loaded from, with -1 for a name that is not known. An empty
// local list, as before the first rebuild, passes the question to "Version.bytes".
int32_t VersionManager::GetLoadType(std::string_view name) {
    if (!m_localResourceBase) {
        DownloadUtils::Warn("1 获取的该资源不在存储位置中  --path > " + std::string(name));
        return -1;
    }
    if (m_localResourceBase->GetResCount() == 0) return GetVersionType(name);
    auto& map = m_localResourceBase->m_LocalResourceInfos;
    auto it = map.find(std::string(name));
    if (it != map.end() && it->second) return it->second->m_loadType;
    DownloadUtils::Warn("获取的该资源不在存储位置中  --path > " + std::string(name));
    return -1;
}

int32_t VersionManager::GetVersionType(std::string_view name) {
    if (!m_LocalVersionBase) m_LocalVersionBase = NewList(true, LocalSrc());
    const std::string path = LocalSrc() + "/" + kVersionFile;
    // Loaded on demand and kept, so later lookups are answered from memory; as long as the list is
    // empty and the file exists, each call tries again.
    if (m_LocalVersionBase->GetResCount() == 0 && Exists(path)) m_LocalVersionBase->Load(path, false);
    if (m_LocalVersionBase->GetResCount() == 0) {
        DownloadUtils::Warn("2 获取的该资源不在Version存储位置中  --path > " + std::string(name));
        return -1;
    }
    auto& map = m_LocalVersionBase->m_LocalResourceInfos;
    auto it = map.find(std::string(name));
    if (it != map.end() && it->second) return it->second->m_loadType;
    DownloadUtils::Warn("4 获取的该资源不在Version存储位置中  --path > " + std::string(name));
    return -1;
}

std::map<int32_t, int32_t> VersionManager::GetCurrentResourcePackages() const {
    std::map<int32_t, int32_t> out;
    if (!m_localResourceBase) return out;
    // Key and value are the same number, so the map serves as a set of the packages present in the
    // local list.
    for (const auto& [name, e] : m_localResourceBase->m_LocalResourceInfos)
        if (e) out[e->m_BranchPackage] = e->m_BranchPackage;
    return out;
}

// Deletes local files that the server list does not name, on the calling thread. CleanAsync does
// the same work on the worker.
void VersionManager::Clean() {
    if (!m_ServerVersionBase) return;
    const std::string root = LocalSrc();
    if (Exists(root + "/" + kServerVersionFile)) {
        auto fresh = NewList(true, Staging());
        // The cached list replaces the one in memory only when it was read and has entries; a
        // broken cache must not make the files look unknown.
        if (fresh->Load(root + "/" + kServerVersionFile, false) && fresh->GetResCount() > 0) m_ServerVersionBase = fresh;
    }
    // Without a server list that names files, every file would look unknown: keep them all.
    if (m_ServerVersionBase->GetResCount() == 0) return;
    DownloadUtils::Info("清理无效资源");
    const auto& server = m_ServerVersionBase->m_LocalResourceInfos;
    for (const std::string& name : ListFiles(root)) {
        // The local lists and the journal are not named by the server, so they are spared by their
        // endings; "ServerVersion.bytes" is covered by "Version.bytes".
        if (server.count(name) || EndsWith(name, kResourceList) || EndsWith(name, kVersionFile) ||
            EndsWith(name, VersionMd5Base::TEMP))
            continue;
        const std::string path = root + "/" + name;
        DownloadUtils::Info("无效资源 " + path);
        RemoveFile(path);
    }
}

void VersionManager::CleanAsync(std::function<void()> then) {
    if (!m_ServerVersionBase) {
        if (then) then();
        return;
    }
    // Snapshot for the worker, used when the cached file brings no entries. The member itself may
    // change on the main thread during the job.
    std::shared_ptr<VersionBase> inMemory = m_ServerVersionBase->CloneList();
    std::shared_ptr<VersionBase> fresh = NewList(true, Staging());
    const std::string root = LocalSrc();
    RunFileJob(
        alive_,
        [inMemory, fresh, root]() -> std::string {
            if (Exists(root + "/" + kServerVersionFile)) fresh->Load(root + "/" + kServerVersionFile, false);
            const VersionBase& server = fresh->GetResCount() > 0 ? *fresh : *inMemory;
            if (server.GetResCount() == 0) return {};  // nothing names the files: keep them all
            DownloadUtils::Info("清理无效资源");
            for (const std::string& name : ListFiles(root)) {
                if (server.m_LocalResourceInfos.count(name) || EndsWith(name, kResourceList) ||
                    EndsWith(name, kVersionFile) || EndsWith(name, VersionMd5Base::TEMP))
                    continue;
                DownloadUtils::Info("无效资源 " + root + "/" + name);
                RemoveFile(root + "/" + name);
            }
            return {};
        },
        [this, fresh, then](const std::string&) {
            // The list read by the job is installed on the main thread. If Clear dropped the
            // server list in the meantime, it stays dropped.
            if (fresh->GetResCount() > 0 && m_ServerVersionBase) m_ServerVersionBase = fresh;
            if (then) then();
        });
}

void VersionManager::Clear() {
    DownloadUtils::Info("Clear --- >  模块下载成功后清理数据和 刷新下载数据");
    // Must come before the lists are released, since its steps return early without them. The
    // download sets it fills remain, while the update flag and total size are reset below.
    SetDownloadInfo();
    m_LocalVersionBase = nullptr;
    m_ServerVersionBase = nullptr;
    m_IsNeedUpdate = false;
    m_ResourceAllSize = 0;
}

// The comparison is exact, including letter case. An empty local MD5 counts as different even when
// the server's is empty too, so an entry without a known MD5 is fetched again. A missing entry is
// logged and also counts as different.
bool VersionManager::CompareMd5(const VersionUpdateInfo* local, const VersionUpdateInfo* server) {
    if (!local || !server) {
        DownloadUtils::Error("resoruce bundle CompareMd5 error null == localVersion || null == serverVersion");
        return false;
    }
    if (local->m_md5.empty()) return false;
    return local->m_md5 == server->m_md5;
}

}  // namespace angler::Vmx
