// Download sets: need-update cache, per-module answers, replacement marks and the renumbering of
// shared bundles.
#include "patch/ModuleDownloadSets.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>

#include "engine/core/AsciiText.h"
#include "foundation/log/Log.h"
#include "patch/DovAsset.h"
#include "patch/DownloadSystem.h"
#include "patch/OperationSystem.h"
#include "patch/UpdateVersionOperation.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "shell/EnvHelper.h"

namespace angler {

namespace {

uint32_t ModuleBit(int32_t module) {
    int32_t shift = ((module - 1) % 32 + 32) % 32;  // module 0 is bit 31
    return 1u << shift;
}

// The resource loader's dependence table, with packs resolved through the bundle loader's pack map.
ModuleDownloadSets::DependsFn LoadResourceDepends() {
    std::shared_ptr<AssetBundleDependence> table = ResourceLoader::GetAssetBundleDependenceInfo();
    if (!table) return {};
    std::shared_ptr<AssetBundlePackMap> packMap = AssetBundleLoader::Instance()->AssetBundlePackMap;
    return [table, packMap](const BundleInfo& entry) -> std::optional<std::vector<std::string>> {
        if (entry.ResourceType != 1) {
            const auto* deps = table->GetDepends(entry.ResourceName);
            if (!deps) return std::nullopt;
            return *deps;
        }
        if (!packMap) return std::nullopt;
        const auto* names = packMap->GetAbNamesByPack(entry.ResourceName);
        if (!names || names->empty()) return std::nullopt;
        std::vector<std::string> out;
        std::set<std::string> seen;
        for (const auto& bundle : *names) {
            const auto* deps = table->GetDepends(bundle);
            if (!deps) continue;
            for (const auto& dep : *deps) {
                std::string name = dep;
                if (const PackAbInfo* pack = packMap->GetPackAbInfo(dep))
                    name = EnvHelper::GetGameName() + "/res/pak/" + packMap->GetAbPackName(pack->PackNo);
                if (seen.insert(name).second) out.push_back(name);
            }
        }
        return out;
    };
}

}  // namespace

ModuleDownloadSets::ModuleDownloadSets(std::shared_ptr<PatchVersionInfo>& localVersionInfo,
                                       std::shared_ptr<PatchVersionInfo>& serverVersionInfo,
                                       bool& foundMajorVersion)
    : LoadDepends(LoadResourceDepends),
      local_(localVersionInfo),
      server_(serverVersionInfo),
      foundMajorVersion_(foundMajorVersion) {}

namespace {
// The default (V0) list format compares MD5 texts; the others their hashes.
bool ComparesMd5Text() { return DovAsset::GetVersionFileFormat() == DovAsset::VersionFileType::Default; }
}  // namespace

bool ModuleDownloadSets::SameContent(const BundleInfo& a, const BundleInfo& b) {
    if (ComparesMd5Text()) return a.Md5 == b.Md5;
    return a.IntMd5 == b.IntMd5;
}

std::shared_ptr<UpdateVersionOperation> ModuleDownloadSets::UpdateServerVersionAsync(int timeout) {
    auto op = std::make_shared<UpdateVersionOperation>(*this, timeout);
    OperationSystem::StartOperaiton(op);
    return op;
}

void ModuleDownloadSets::VersionDirtyClear() {
    _isNeedUpdate = true;
    _isFixBeDep = false;
    _cacheModuleIsLatest.clear();
    _cacheNeedUpdateDict.Clear();
    DownloadSystem::ClearCache();
}

ModuleDownloadSets::LocalSnapshot ModuleDownloadSets::SnapshotLocal() const {
    LocalSnapshot snap;
    snap.basis = CurrentBasis();
    if (!local_) return snap;
    snap.entries.reserve(local_->BundleInfoDict.size());
    local_->BundleInfoDict.ForEach([&](const std::string&, const BundleInfoPtr& e) { snap.entries.push_back(e); });
    return snap;
}

ModuleDownloadSets::PreparedCompare ModuleDownloadSets::PrepareCompare(const PatchVersionInfo& server,
                                                                       const LocalSnapshot& local) {
    PreparedCompare out;
    out.local = local.basis;
    out.server = &server;
    out.serverStamp = server.BundleInfoDict.Stamp();
    // A list's keys are its entries' trimmed names, so the snapshot is indexed the same way.
    std::unordered_map<std::string_view, const BundleInfo*> byName;
    byName.reserve(local.entries.size());
    for (const auto& e : local.entries) byName.emplace(engine::TrimAscii(e->ResourceName), e.get());
    server.BundleInfoDict.ForEach([&](const std::string& key, const BundleInfoPtr& entry) {
        auto it = byName.find(key);
        if (it != byName.end() &&
            (local.basis.byMd5Text ? it->second->Md5 == entry->Md5 : it->second->IntMd5 == entry->IntMd5))
            return;
        out.needUpdate.Set(key, entry);
    });
    return out;
}

bool ModuleDownloadSets::TakePrepared() {
    std::optional<PreparedCompare> prepared = std::move(prepared_);
    prepared_.reset();
    if (!prepared || !local_ || !server_) return false;
    if (!StillHolds(prepared->local) || prepared->server != server_.get() ||
        prepared->serverStamp != server_->BundleInfoDict.Stamp())
        return false;
    _cacheNeedUpdateDict = std::move(prepared->needUpdate);
    return true;
}

void ModuleDownloadSets::AcceptServerList(std::shared_ptr<PatchVersionInfo> list,
                                          std::optional<PreparedCompare> prepared) {
    server_ = std::move(list);
    VersionDirtyClear();
    prepared_ = std::move(prepared);
    DownloadSystem::Major = server_->Version;
    if (local_ && local_->Version != server_->Version) {
        local_->FoundMajorVersionLocalClear(*server_);
        foundMajorVersion_ = true;
    }
}

bool ModuleDownloadSets::InModules(const BundleInfo& entry, const std::vector<int32_t>& modules) const {
    return std::find(modules.begin(), modules.end(), entry.BranchPackage) != modules.end();
}

bool ModuleDownloadSets::LeftOut(const BundleInfo& cached) const {
    if (DownloadSystem::ContainsVerifyFile(cached)) return true;
    BundleInfoPtr local = local_ ? local_->BundleInfoDict.Find(cached.ResourceName) : nullptr;
    return local && SameContent(*local, cached);
}

ModuleDownloadSets::LocalBasis ModuleDownloadSets::CurrentBasis() const {
    return {local_.get(), local_ ? local_->BundleInfoDict.Stamp() : 0, ComparesMd5Text()};
}

bool ModuleDownloadSets::StillHolds(const LocalBasis& basis) const {
    return local_ && basis.list == local_.get() && basis.stamp == local_->BundleInfoDict.Stamp() &&
           basis.byMd5Text == ComparesMd5Text() && DownloadSystem::VerifiedCount() == 0;
}

std::optional<std::vector<BundleInfoPtr>> ModuleDownloadSets::GetDownloadListByModules(
    const std::vector<int32_t>& modules) {
    _isSkipVersionEqual = false;
    if (!_isNeedUpdate || GetIsLatestByCache(modules)) return std::nullopt;
    // Nothing to compare before a server list was fetched, or without a local list.
    if (!server_ || !local_) return std::nullopt;
    bool same = server_->Version == local_->Version && server_->BranchVersion == local_->BranchVersion;
    if (SkipByVersion && same) {
        Log::Info("{0}", "Version匹配相同跳过逐文件匹配");
        _isSkipVersionEqual = true;
    }
    std::vector<BundleInfoPtr> result;
    if (!_cacheNeedUpdateDict.empty()) {
        bool renumbered = false;
        if (same && !_isFixBeDep && _beDepDic.empty() && !_isSkipVersionEqual) {
            Renumber();
            renumbered = true;
        }
        // Straight after the comparison nothing is left out: 10,000 look-ups saved in that frame.
        const bool fresh = cacheBasis_ && StillHolds(*cacheBasis_);
        result.reserve(_cacheNeedUpdateDict.size());
        _cacheNeedUpdateDict.ForEach([&](const std::string&, const BundleInfoPtr& cached) {
            if (!fresh && LeftOut(*cached)) return;
            if (InModules(*cached, modules)) result.push_back(cached);
        });
        if (renumbered) {
            _beDepDic.clear();
            _resDepend = nullptr;
        }
        return result;
    }
    _isNeedUpdate = false;
    if (TakePrepared()) {
        _isNeedUpdate = !_cacheNeedUpdateDict.empty();
    } else {
        server_->BundleInfoDict.ForEach([&](const std::string& key, const BundleInfoPtr& entry) {
            if (DownloadSystem::ContainsVerifyFile(*entry)) return;
            BundleInfoPtr local = local_->BundleInfoDict.Find(key);
            if (local && SameContent(*local, *entry)) return;
            _cacheNeedUpdateDict.Set(key, entry);
            _isNeedUpdate = true;
        });
    }
    if (_isNeedUpdate) {
        // Each fetched file joins the local list: grown now, while it is small, not mid-pass.
        local_->BundleInfoDict.Reserve(local_->BundleInfoDict.size() + _cacheNeedUpdateDict.size());
        if (!_isFixBeDep && same && !_isSkipVersionEqual) Renumber();
        cacheBasis_ = CurrentBasis();
        _cacheNeedUpdateDict.ForEach([&](const std::string&, const BundleInfoPtr& cached) {
            if (InModules(*cached, modules)) result.push_back(cached);
        });
    }
    _beDepDic.clear();
    _resDepend = nullptr;
    return result;
}

std::shared_ptr<PatchDownloaderOperation> ModuleDownloadSets::CreatePatchDownloaderByModules(
    const std::vector<int32_t>& modules, int32_t downloadingMaxNumber, int32_t failedTryAgain) {
    auto list = std::make_shared<DownloaderOperation::DownloadList>(
        GetDownloadListByModules(modules).value_or(std::vector<BundleInfoPtr>{}));
    return std::make_shared<PatchDownloaderOperation>(std::move(list), downloadingMaxNumber, failedTryAgain);
}

void ModuleDownloadSets::UpdateCacheNeedUpdate(const std::string& resName) {
    BundleInfoPtr cached = _cacheNeedUpdateDict.Find(resName);
    if (!cached) return;
    cached->LoadType = 1;
    if (local_) {
        local_->BundleInfoDict.Set(resName, cached);
        local_->SetIsDirty(true);
    }
    _cacheNeedUpdateDict.Remove(resName);
    if (_cacheNeedUpdateDict.empty()) _isNeedUpdate = false;
}

std::vector<std::string> ModuleDownloadSets::MarkReplaced(const std::vector<BundleInfoPtr>& downloads) {
    std::vector<std::string> names;
    if (!local_) return names;
    for (const auto& e : downloads) {
        if (!e) continue;
        BundleInfoPtr local = local_->BundleInfoDict.Find(e->ResourceName);
        if (!local || local == e || local->LoadType == 0) continue;
        if (local->IsDone) {
            local->IsDone = false;
            local_->SetIsDirty(true);
        }
        ++replacing_[e->ResourceName];
        names.push_back(e->ResourceName);
    }
    return names;
}

void ModuleDownloadSets::SettleOne(const std::string& name) {
    BundleInfoPtr fetched = _cacheNeedUpdateDict.Find(name);
    if (fetched && DownloadSystem::ContainsVerifyFile(*fetched)) {
        // Replaced and verified, but its success was not counted before the batch ended.
        UpdateCacheNeedUpdate(name);
        return;
    }
    BundleInfoPtr local = local_ ? local_->BundleInfoDict.Find(name) : nullptr;
    if (local && !local->IsDone) {
        local->IsDone = true;
        local_->SetIsDirty(true);
    }
}

void ModuleDownloadSets::SettleReplaced(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        auto it = replacing_.find(name);
        if (it == replacing_.end()) continue;  // settled by SettleAllReplaced
        if (--it->second > 0) continue;        // another batch still fetches it
        replacing_.erase(it);
        SettleOne(name);
    }
}

void ModuleDownloadSets::SettleAllReplaced() {
    auto replacing = std::move(replacing_);
    replacing_.clear();
    for (const auto& [name, count] : replacing) SettleOne(name);
}

void ModuleDownloadSets::UpdateCacheModuleLatest(int32_t module) {
    if (_isSkipVersionEqual) return;
    _cacheModuleIsLatest[module] = true;
}

bool ModuleDownloadSets::GetIsLatestByCache(const std::vector<int32_t>& modules) const {
    if (_cacheModuleIsLatest.empty()) return false;
    for (int32_t m : modules) {
        auto it = _cacheModuleIsLatest.find(m);
        if (it == _cacheModuleIsLatest.end() || !it->second) return false;
    }
    return true;
}

bool ModuleDownloadSets::CheckModuleNeedDownload(const std::vector<int32_t>& moduleLst) {
    if (moduleLst.empty() || !_isNeedUpdate || GetIsLatestByCache(moduleLst)) return false;
    if (_cacheNeedUpdateDict.empty()) {
        auto list = GetDownloadListByModules(moduleLst);
        return list && !list->empty();
    }
    bool found = false;
    _cacheNeedUpdateDict.ForEach([&](const std::string&, const BundleInfoPtr& cached) {
        if (found || !InModules(*cached, moduleLst)) return;
        _cacheModuleIsLatest[cached->BranchPackage] = false;
        found = true;
    });
    return found;
}

int64_t ModuleDownloadSets::GetDownloadModuleSize(const std::vector<int32_t>& modules) const {
    if (modules.empty() || GetIsLatestByCache(modules) || _cacheNeedUpdateDict.empty()) return 0;
    int64_t size = 0;
    _cacheNeedUpdateDict.ForEach([&](const std::string&, const BundleInfoPtr& cached) {
        if (InModules(*cached, modules)) size += cached->SizeBytes;
    });
    return size;
}

BundleInfoPtr ModuleDownloadSets::GetBundleInfo(const std::string& resName) const {
    return _cacheNeedUpdateDict.Find(resName);
}

// ---- renumbering ----

void ModuleDownloadSets::Renumber() {
    UpdateBeDepData();
    _cacheNeedUpdateDict.ForEach(
        [&](const std::string&, const BundleInfoPtr& cached) { FixPackageNum(*cached); });
}

void ModuleDownloadSets::UpdateBeDepData() {
    _beDepDic.clear();
    _resDepend = LoadDepends ? LoadDepends() : DependsFn{};
    if (server_) {
        server_->BundleInfoDict.ForEach(
            [&](const std::string&, const BundleInfoPtr& entry) { UpdateBeDepByBundle(*entry); });
    }
    _isFixBeDep = true;
    // Later comparisons of this pass use the cache.
    if (server_) server_->BundleInfoDict.Clear();
}

void ModuleDownloadSets::UpdateBeDepByBundle(const BundleInfo& entry) {
    if (!_resDepend) return;
    auto deps = _resDepend(entry);
    if (!deps || deps->empty()) return;
    uint32_t bit = ModuleBit(entry.BranchPackage);
    for (const auto& name : *deps) {
        auto& mask = _beDepDic[name];
        mask = static_cast<int32_t>(static_cast<uint32_t>(mask) | bit);
    }
}

void ModuleDownloadSets::FixPackageNum(BundleInfo& entry) {
    if (_beDepDic.empty()) return;
    auto it = _beDepDic.find(entry.ResourceName);
    if (it == _beDepDic.end()) return;
    const int32_t own = entry.BranchPackage;
    const auto mask = static_cast<uint32_t>(it->second);
    int32_t number = own;
    bool decided = false;
    int count = 0;
    bool sawActivity = false;
    for (int32_t m = 1; m <= PackageEnum::MaxModule && !decided; ++m) {
        if ((mask & ModuleBit(m)) == 0) continue;
        if (m <= 4) {
            number = own < 4 ? own : 4;
            decided = true;
        } else if (m == 5) {
            number = 5;
            decided = true;
        } else if (m == 14) {
            number = own > 5 ? 14 : own;
            decided = true;
        } else {
            if (m == 15) sawActivity = true;
            ++count;
        }
    }
    if (!decided) number = count > 1 ? (sawActivity ? 5 : 14) : own;
    entry.BranchPackage = number;
    if (number != own) FixDependPackageNum(entry, 0);
}

void ModuleDownloadSets::FixDependPackageNum(BundleInfo& entry, int depth) {
    // Dependency cycles settle after a few rounds; the bound only guards against a hostile table.
    if (!_resDepend || depth > 64) return;
    auto deps = _resDepend(entry);
    if (!deps) return;
    const int32_t p = entry.BranchPackage;
    for (const auto& name : *deps) {
        BundleInfoPtr cached = _cacheNeedUpdateDict.Find(name);
        if (!cached) continue;
        const int32_t q = cached->BranchPackage;
        int32_t number = p <= 5 ? std::min(q, p) : (q <= 5 ? q : p);
        if (number == q) continue;
        cached->BranchPackage = number;
        FixDependPackageNum(*cached, depth + 1);
    }
}

}  // namespace angler
