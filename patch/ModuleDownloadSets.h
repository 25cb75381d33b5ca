// ModuleDownloadSets: the need-update cache of the patch system, built from comparing the server list
// with the local list; per-module answers (missing files, their size, up-to-date flags), the download
// list and batch for a set of modules, the marks on installed files a batch replaces, and the
// renumbering of bundles that several modules depend on (done once per fetched list when the
// server's version numbers equal the local list's).
//
// It works on the update mode's two lists, which it is given by reference, so the update mode can
// own it beside them and forward its calls. The dependence table and pack map reach it through a
// replaceable provider (the default reads the resource loader's table and the bundle loader's pack
// map). The cache keeps the server list's order (the order CheckModuleNeedDownload scans).
// Main thread only, except PrepareCompare (any thread: it reads only the lists it is given). Does not:
// fetch the server list itself (UpdateVersionOperation), run downloads (DownloaderOperation), save the
// local list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "patch/DownloaderOperation.h"
#include "patch/PatchVersionInfo.h"

namespace angler {

class UpdateVersionOperation;

class PackageEnum {
public:
    enum class PackageModule : int32_t {
        None = 0,
        Hall = 1,
        Game_Guide = 2,
        Game_Common = 3,
        Hall_Common = 4,
        Scene_Lobby = 5,
        Scene_Pet = 6,
        Game_Room_10 = 10,
        Game_Room_11 = 11,
        Game_Room_12 = 12,
        Game_Room_13 = 13,
        Game_High_Common = 14,
        Scene_Activity = 15,
        Game_OpenDay = 16,
        Game_Room_17 = 17,
        Game_Room_18 = 18,
        Game_Room_19 = 19,
    };
    static constexpr int32_t MaxModule = 19;
};

class ModuleDownloadSets {
public:
    // Dependencies of one entry (bundle or pack), or none.
    using DependsFn = std::function<std::optional<std::vector<std::string>>(const BundleInfo&)>;
    // Loads the dependence table for one renumbering; returns the lookup (empty function: no table).
    using LoadDependsFn = std::function<DependsFn()>;

    ModuleDownloadSets(std::shared_ptr<PatchVersionInfo>& localVersionInfo,
                       std::shared_ptr<PatchVersionInfo>& serverVersionInfo, bool& foundMajorVersion);

    // Set by the patch flow: skip the per-file work's side effects when the versions are equal.
    bool SkipByVersion = false;
    LoadDependsFn LoadDepends;  // default: the resource loader's dependence table and pack map

    std::shared_ptr<UpdateVersionOperation> UpdateServerVersionAsync(int timeout);
    void VersionDirtyClear();
    // None when nothing is to be downloaded for the modules (or they are up to date).
    std::optional<std::vector<BundleInfoPtr>> GetDownloadListByModules(const std::vector<int32_t>& modules);
    std::shared_ptr<PatchDownloaderOperation> CreatePatchDownloaderByModules(
        const std::vector<int32_t>& modules, int32_t downloadingMaxNumber, int32_t failedTryAgain);
    void UpdateCacheNeedUpdate(const std::string& resName);
    void UpdateCacheModuleLatest(int32_t module);
    bool GetIsLatestByCache(const std::vector<int32_t>& modules) const;
    bool CheckModuleNeedDownload(const std::vector<int32_t>& moduleLst);
    int64_t GetDownloadModuleSize(const std::vector<int32_t>& modules) const;
    BundleInfoPtr GetBundleInfo(const std::string& resName) const;
    bool IsNeedUpdate() const { return _isNeedUpdate; }
    bool IsSkipVersionEqual() const { return _isSkipVersionEqual; }
    bool IsFixBeDep() const { return _isFixBeDep; }
    size_t CacheCount() const { return _cacheNeedUpdateDict.size(); }

    // The renumbering, public for tests: masks from the server list, then new module numbers.
    void Renumber();
    // Two entries are equal by IntMd5 (V1, V2) or Md5 text (Default), by the current list format.
    static bool SameContent(const BundleInfo& a, const BundleInfo& b);

    // Replacing installed files. Before a batch overwrites files that the local list describes as
    // installed (persistent load type), MarkReplaced marks those entries not done (IsDone false:
    // after a restart they are read from the package) and answers their names; the caller saves
    // the local list before the batch starts, so a kill between a file's replacement and the next
    // save never leaves the saved list describing other bytes than those on disk. When the batch
    // ends, SettleReplaced gives each marked entry the new entry when its file was verified this
    // session, or makes it installed again (its file was not touched). SettleAllReplaced settles
    // every batch's marks (abort, tear-down).
    std::vector<std::string> MarkReplaced(const std::vector<BundleInfoPtr>& downloads);
    void SettleReplaced(const std::vector<std::string>& names);
    void SettleAllReplaced();
    size_t ReplacingCount() const { return replacing_.size(); }

    // The comparison behind the first download list after a fetch, done off the main thread with the
    // parse (a list of 10,000 entries takes milliseconds to compare). SnapshotLocal copies the local
    // list's entry handles on the main thread; PrepareCompare, on any thread, finds the server entries
    // whose content differs from the snapshot's (the need-update cache as GetDownloadListByModules
    // builds it, in the server list's order). It reads only the entries' names and digests, which
    // nothing changes once a list is loaded. The first GetDownloadListByModules after the accept
    // takes the prepared cache when the local list has not changed since the snapshot (its stamp),
    // no file has been verified since, and the list format is the same; otherwise it compares anew.
    // The local list as a comparison saw it: which list, its stamp, and SameContent's rule for the
    // list format then.
    struct LocalBasis {
        const PatchVersionInfo* list = nullptr;
        uint64_t stamp = 0;
        bool byMd5Text = false;
    };
    struct LocalSnapshot {
        LocalBasis basis;
        std::vector<BundleInfoPtr> entries;
    };
    struct PreparedCompare {
        LocalBasis local;
        const PatchVersionInfo* server = nullptr;
        uint64_t serverStamp = 0;
        BundleInfoMap needUpdate;
    };
    LocalSnapshot SnapshotLocal() const;
    static PreparedCompare PrepareCompare(const PatchVersionInfo& server, const LocalSnapshot& local);

    // The server list just fetched (UpdateVersionOperation): becomes ServerVersionInfo. `prepared`,
    // when given, is PrepareCompare's answer for this list.
    void AcceptServerList(std::shared_ptr<PatchVersionInfo> list,
                          std::optional<PreparedCompare> prepared = std::nullopt);
    // Whether the next download list comes from a prepared comparison (tests).
    bool HasPreparedCompare() const { return prepared_.has_value(); }
    const std::shared_ptr<PatchVersionInfo>& ServerList() const { return server_; }

private:
    void UpdateBeDepData();
    void UpdateBeDepByBundle(const BundleInfo& entry);
    void FixPackageNum(BundleInfo& entry);
    void FixDependPackageNum(BundleInfo& entry, int depth);
    bool InModules(const BundleInfo& entry, const std::vector<int32_t>& modules) const;
    bool LeftOut(const BundleInfo& cached) const;
    LocalBasis CurrentBasis() const;
    // Whether a comparison against `basis` still holds for the local list as it is: the same list,
    // unchanged since (its stamp), the same format, and no file verified. For the need-update cache
    // this means no cached entry is LeftOut, so a download list needs no look-ups.
    bool StillHolds(const LocalBasis& basis) const;
    void SettleOne(const std::string& name);
    bool TakePrepared();  // moves a still valid prepared comparison into the cache

    std::shared_ptr<PatchVersionInfo>& local_;
    std::shared_ptr<PatchVersionInfo>& server_;
    bool& foundMajorVersion_;
    BundleInfoMap _cacheNeedUpdateDict;
    std::map<int32_t, bool> _cacheModuleIsLatest;
    bool _isNeedUpdate = true;
    std::map<std::string, int32_t> _beDepDic;
    bool _isFixBeDep = false;
    DependsFn _resDepend;
    bool _isSkipVersionEqual = false;
    std::map<std::string, int> replacing_;  // name -> batches that marked it
    std::optional<PreparedCompare> prepared_;
    std::optional<LocalBasis> cacheBasis_;  // what the need-update cache was last compared against
};

}  // namespace angler
