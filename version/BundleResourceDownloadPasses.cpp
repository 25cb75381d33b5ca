// BundleResourceDownloadMan: single downloads, download passes, the four event handlers, retries
// and the check of staged files.
#include <filesystem>
#include <set>

#include "shell/config/ResourceLoaderConfig.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadUtils.h"

namespace angler {

namespace fs = std::filesystem;
using DownloadUtils::DownloadArgs;
using DownloadUtils::DownloadFailureArgs;

namespace {
// Error text for a download that got no serial id (-1), both at the first start and at a retry.
constexpr const char* kRefused = "没有正确分配下载的队列id!!!!!!!";

bool FileExists(const std::string& path) {
    // The error_code overload keeps a failing file system query from throwing; such a path counts
    // as absent, and so does a directory.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}
}  // namespace

// Turns a save path into the relative name that keys the retry budgets, the journal and the
// download set. With a staging folder "/d/tmp", the path "/d/tmp/ui\a.ab" first becomes
// "/d/tmp/ui/a.ab" and then "ui/a.ab".
std::string BundleResourceDownloadMan::StagedName(const std::string& savePath) const {
    std::string name = savePath;
    for (char& c : name)
        if (c == '\\') c = '/';
    for (const std::string& root : {Vmx::VersionManager::Staging(), ResourceLoaderConfig::LocalResCachePath()}) {
        // The slash belongs to the prefix, so "/d/tmp2/a.ab" is not taken for a file below
        // "/d/tmp".
        const std::string prefix = root + "/";
        if (!root.empty() && name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
    }
    return name;
}

// Ends a generation in two ways. Clearing the maps makes Find fail for old downloads, and the new
// number stops pass callbacks that were already taken out of the maps. It does not stop the
// downloader; callers do that themselves.
void BundleResourceDownloadMan::EndGeneration() {
    ++generation_;
    callbacks_.clear();
    targets_.clear();
}

// Looks up the callback pair by serial id, then by path and URL. The second way also changes the
// maps: if 7 was restarted as 12, the pair moves from 7 to 12. The returned pointer is valid only
// until that entry is erased.
BundleResourceDownloadMan::Callbacks* BundleResourceDownloadMan::Find(const DownloadArgs& args) {
    auto it = callbacks_.find(args.DownloadSerialId);
    if (it != callbacks_.end()) return &it->second;
    auto t = targets_.find({args.FullSavePath, args.FullUrl});
    if (t == targets_.end()) return nullptr;
    auto old = callbacks_.find(t->second);
    if (old == callbacks_.end()) return nullptr;
    // Restarted under a new serial id: the callbacks move along.
    Callbacks cb = std::move(old->second);
    callbacks_.erase(old);
    // Take erases the target only if it names the event's id, so without this update the entry
    // would stay behind.
    t->second = args.DownloadSerialId;
    return &(callbacks_[args.DownloadSerialId] = std::move(cb));
}

// Call only after Find has succeeded for the same event, as the result is dereferenced unchecked.
// The pair leaves the maps before it is called, so a callback may start downloads or end the
// generation without destroying the function that is running.
BundleResourceDownloadMan::Callbacks BundleResourceDownloadMan::Take(const DownloadArgs& args) {
    Callbacks cb = std::move(*Find(args));
    callbacks_.erase(args.DownloadSerialId);
    auto t = targets_.find({args.FullSavePath, args.FullUrl});
    // If a newer download of the same path and URL has taken over the target, its entry must stay.
    if (t != targets_.end() && t->second == args.DownloadSerialId) targets_.erase(t);
    return cb;
}

int32_t BundleResourceDownloadMan::StartDownloadFile(const std::string& savePath, const std::string& url,
                                                     const std::string& md5, RecordAction success,
                                                     RecordAction failure) {
    // Kept for the scripts that read the slots; dispatch goes by download.
    m_SuccessAction = success;
    m_FailureAction = failure;
    const int32_t id = AddDownload(savePath, url, md5);
    if (id == -1) {
        if (failure) {
            // No download exists, so the record is built on a handler with empty path and URL.
            // StartPass recognises a refusal by that empty path.
            auto none = std::make_shared<DownloadUtils::ChannelDownloadHandler>(nullptr, size_t{0}, "", "");
            none->m_DownloadSerialId = 0;
            failure(DownloadFailureArgs(none, kRefused));
        }
        return -1;
    }
    callbacks_[id] = {std::move(success), std::move(failure)};
    targets_[{savePath, url}] = id;
    return id;
}

void BundleResourceDownloadMan::StartPass(std::map<std::string, VersionUpdateInfoPtr> set, std::function<void()> finish,
                                          ErrorAction error) {
    // Shared by all callbacks of one pass. Once ended is set, later events are ignored, so the
    // pass reports either its finish or one error.
    struct Pass {
        uint64_t generation;
        std::set<std::string> pending;  // URLs
        bool ended = false;
    };
    auto pass = std::make_shared<Pass>();
    pass->generation = generation_;
    // The set is filled completely before the first download starts. Otherwise an early success
    // could find it empty and finish the pass too soon.
    for (const auto& [name, e] : set)
        if (e) pass->pending.insert(e->m_ResourceDownloadUrl);
    auto onSuccess = [this, pass, finish](const DownloadArgs& record) {
        if (pass->ended || pass->generation != generation_) return;
        // With URLs A and B pending, the success of A leaves B and returns; the success of B
        // empties the set and finishes the pass.
        pass->pending.erase(record.FullUrl);
        if (!pass->pending.empty()) return;
        // Both flags change before finish runs, so a pass started from within finish is not marked
        // as stopped afterwards.
        pass->ended = true;
        m_IsStartDownload = false;
        if (finish) finish();
    };
    auto onFailure = [this, pass, error](const DownloadArgs& record) {
        if (pass->ended || pass->generation != generation_) return;
        pass->ended = true;
        // A refused download has no path, so its own message is passed on; any other failure is
        // reported as DL_File_Error with the path.
        if (error)
            error(record.FullSavePath, record.FullSavePath.empty()
                                           ? record.ErrorMsg
                                           : DownloadEnum::ToString(DownloadEnum::Error_Type::DL_File_Error));
    };
    for (const auto& [name, e] : set) {
        if (!e) continue;
        // On -1 the failure callback has already ended the pass, so queuing more files would serve
        // nobody.
        if (StartDownloadFile(e->m_ResourcePath, e->m_ResourceDownloadUrl, e->m_md5, onSuccess, onFailure) == -1) break;
    }
}

void BundleResourceDownloadMan::DownloadFiles(ProgressAction progress, std::function<void()> finish, ErrorAction error) {
    m_IsStartDownload = true;
    DownloadUtils::Info("DownloadFiles m_IsStartDownload-- True");
    if (m_Downloader) m_Downloader->Reset();
    // Must come before StartPass, which records the current generation; ending it afterwards would
    // silence the new pass.
    EndGeneration();
    m_currentPrecessAction = std::move(progress);
    StartPass(m_VersionManager->GetCurrentDownloadModuleFileInfo(), std::move(finish), std::move(error));
}

// Neither resets the downloader nor ends the generation, so earlier downloads go on and keep their
// callbacks. The progress function, however, is replaced for all of them.
void BundleResourceDownloadMan::DownloadFilesBySubIndex(int32_t module, ProgressAction progress,
                                                        std::function<void()> finish, ErrorAction error) {
    m_IsStartDownload = true;
    m_currentPrecessAction = std::move(progress);
    StartPass(m_VersionManager->GetNeedDownLoadFileLstBySubIndex(module, true), std::move(finish), std::move(error));
}

void BundleResourceDownloadMan::OnDownloadStart(const DownloadArgs& args) {
    ++handledEvents_;
    if (!Find(args) || args.HashMD5.empty()) return;
    auto it = m_NewUpdateLengthData.find(args.FullUrl);
    // A known URL means a restart or a retry: only its length is refreshed, and startnum is not
    // raised again.
    if (it != m_NewUpdateLengthData.end()) {
        it->second->Length = static_cast<int64_t>(args.GetDownloadSize());
        if (m_currentPrecessAction && m_Downloader) SendProgress();
        return;
    }
    ++startnum;
    auto data = std::make_shared<UpdateLengthData>(args.FullUrl);
    std::error_code ec;
    const std::string partial = args.FullSavePath + std::string(kPartialSuffix);
    // Progress starts from what is already on disk: a partial file of 4096 bytes gives Length
    // 4096, no partial file leaves 0.
    if (FileExists(partial)) data->Length = static_cast<int64_t>(fs::file_size(partial, ec));
    m_NewUpdateLengthData[args.FullUrl] = data;
}

void BundleResourceDownloadMan::OnDownloadUpdate(const DownloadArgs& args) {
    ++handledEvents_;
    if (!Find(args) || args.HashMD5.empty()) return;
    auto it = m_NewUpdateLengthData.find(args.FullUrl);
    if (it != m_NewUpdateLengthData.end()) it->second->Length = static_cast<int64_t>(args.GetDownloadSize());
}

void BundleResourceDownloadMan::OnDownloadSuccess(const DownloadArgs& args) {
    ++handledEvents_;
    if (!Find(args)) return;  // a download of an ended generation
    Callbacks cb = Take(args);
    const std::string name = StagedName(args.FullSavePath);
    // A success discards the retry budget, so a later failure of the same file starts with a fresh
    // one.
    m_FailureDownloadInfo.erase(name);
    // Downloads without an MD5 count in no statistics and get no journal line; only their callback
    // runs.
    if (args.HashMD5.empty()) {
        if (cb.success) cb.success(args);
        return;
    }
    ++Finishnum;
    auto it = m_NewUpdateLengthData.find(args.FullUrl);
    if (it == m_NewUpdateLengthData.end()) return;
    it->second->Length = static_cast<int64_t>(args.GetDownloadSize());
    ++m_UpdateSuccessCount;
    // The journal is written before the callback, because the callback may finish the pass and
    // lead to CheckDownloadFile, which reads the journal. A write error is logged and does not
    // turn the success into a failure.
    if (m_VersionMd5Base && DownloadUtils::IsSafeRelativeName(name)) {
        try {
            m_VersionMd5Base->WriterBundleMd5Info(name + "\t" + args.HashMD5);
        } catch (const std::exception& e) {
            DownloadUtils::Error(std::string("downloadTemp: ") + e.what());
        }
    }
    if (cb.success) cb.success(args);
    if (m_currentPrecessAction && m_Downloader) SendProgress();
}

void BundleResourceDownloadMan::Retry(const DownloadArgs& args, Callbacks cb, const std::string& name) {
    auto entry = m_FailureDownloadInfo[name];
    DownloadUtils::Warn("重新下载 -- >Url: " + args.FullUrl +
                        "  当前重试次数:  " + std::to_string(entry ? entry->m_MaxDownloadCount : 0));
    // The retry gets a new serial id, so the same callback pair is filed again under it in both
    // maps.
    const int32_t id = AddDownload(args.FullSavePath, args.FullUrl, args.HashMD5);
    if (id == -1) {
        if (cb.failure) cb.failure(DownloadFailureArgs(args.Handler, kRefused));
        return;
    }
    callbacks_[id] = std::move(cb);
    targets_[{args.FullSavePath, args.FullUrl}] = id;
}

void BundleResourceDownloadMan::OnDownloadFailure(const DownloadArgs& args) {
    ++handledEvents_;
    if (!Find(args)) return;  // a download of an ended generation
    Callbacks cb = Take(args);
    DownloadUtils::Error("[下载] OnDownloadFailure -- >" + args.ErrorMsg);
    if (args.HashMD5.empty()) {
        if (cb.failure) cb.failure(args);
        return;
    }
    ++errotnum;
    DownloadUtils::Warn("OnDownloadFailure  保存地址: " + args.FullSavePath + "  远程地址: " + args.FullUrl);
    if (!m_NewUpdateLengthData.count(args.FullUrl)) return;
    const std::string name = StagedName(args.FullSavePath);
    auto budget = m_FailureDownloadInfo.find(name);
    // The first failure creates the budget and retries without using it up. With a budget of 2,
    // failures one to three each lead to a retry and the fourth ends the generation.
    if (budget != m_FailureDownloadInfo.end() && budget->second && budget->second->m_MaxDownloadCount >= 1) {
        --budget->second->m_MaxDownloadCount;
        Retry(args, std::move(cb), name);
    } else if (budget != m_FailureDownloadInfo.end()) {
        DownloadUtils::Error("超过重试下载次数 AbName: " + name);
        if (m_Downloader) m_Downloader->RemoveAllDownloads();
        m_FailureDownloadInfo.clear();
        m_IsStartDownload = false;
        // Must run before EndGeneration: the pass's failure callback compares generations and
        // would otherwise drop the error.
        if (cb.failure) cb.failure(args);
        EndGeneration();  // nothing of this pass counts any more: the error, never also the finish
    } else {
        auto set = m_VersionManager->GetCurrentDownloadModuleFileInfo();
        auto it = set.find(name);
        VersionUpdateInfoPtr entry;
        if (it != set.end() && it->second) {
            // A copy, because the count is decremented here and the version manager's entry must
            // keep its value.
            entry = it->second->Copy();
        } else {
            entry = std::make_shared<VersionUpdateInfo>();
            entry->m_ResourceName = name;
            entry->m_MaxDownloadCount = m_VersionManager->m_MaxDownloadNum;
        }
        m_FailureDownloadInfo[name] = entry;
        Retry(args, std::move(cb), name);
    }
    if (m_currentPrecessAction && m_Downloader) SendProgress();
}

void BundleResourceDownloadMan::CheckDownloadFile(ErrorAction callback) {
    auto set = m_VersionManager->GetCurrentDownloadModuleFileInfo();
    DownloadUtils::Info("开始检查资源:  更新数量: " + std::to_string(set.size()));
    if (!set.empty() && m_VersionMd5Base) {
        // The journal is read again for each check, so the comparison uses what is on disk and not
        // what an earlier read left in memory.
        if (FileExists(m_VersionMd5Base->tmpDownloadFile))
            m_VersionMd5Base->ReaderBundleMd5Info();
        else
            m_VersionMd5Base->ParseJournalText("");
        const auto& journal = m_VersionMd5Base->GetResFileVersionMd5Infos();
        for (const auto& [name, e] : set) {
            const std::string path = DownloadUtils::JoinUnderRoot(Vmx::VersionManager::Staging(), name);
            if (!FileExists(path)) {
                DownloadUtils::Error("文件无法找到---> " + path);
                if (callback) callback(path, "file can't find!!!");
                return;
            }
            auto j = journal.find(name);
            if (j == journal.end() || !j->second) continue;
            // An empty MD5 on either side counts as a mismatch; two empty values would otherwise
            // compare equal.
            if (j->second->m_md5.empty() || e->m_md5.empty() || j->second->m_md5 != e->m_md5) {
                DownloadUtils::Error("Hash 异常 文件---> " + path + ",--->hash: " + j->second->m_md5 +
                                     " -----> md5: " + e->m_md5);
                // Here the callback gets the relative name, while a missing file is reported with
                // its full path. The check stops at the first problem.
                if (callback) callback(name, "file hash can't match!!!");
                return;
            }
        }
    }
    DownloadUtils::Info("检查完成,无需更新资源");
    if (callback) callback({}, {});
}

void DownloadUtils::DownloadFile(const std::string& url, const std::string& savePath,
                                 std::function<void(const std::string&)> success, std::function<void()> fail,
                                 const std::string& md5) {
    BundleResourceDownloadMan::Instance()->StartDownloadFile(
        savePath, url, md5,
        [success](const DownloadArgs& record) {
            if (success) success(record.FullSavePath);
        },
        [url, fail](const DownloadArgs& record) {
            // The URL is captured separately because the record of a refused download carries
            // none.
            Error("Msg--> " + record.ErrorMsg + " ---> " + url);
            if (fail) fail();
        });
}

}  // namespace angler
