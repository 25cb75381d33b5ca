// BundleResourceDownloadMan: the move of staged files into the persistent folder, the rebuild of
// both local lists after it, and the removal of named files.
#include <filesystem>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Routine.h"
#include "resources/AssetBundleLoader.h"
#include "shell/EnvHelper.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadUtils.h"

namespace angler {

namespace fs = std::filesystem;
using Vmx::VersionManager;

namespace {

constexpr const char* kCopyToBaseStart = "CopyToBaseStart";

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

engine::Routine CopyRoutine(BundleResourceDownloadMan* man, std::weak_ptr<int> alive,
                            std::function<void(float)> progress, BundleResourceDownloadMan::FinishAction finish) {
    man->SaveMoveFileState(true);
    const std::string staging = VersionManager::Staging();
    const std::string local = VersionManager::LocalSrc();
    // A staging folder that is gone is an empty one.
    const std::vector<std::string> files = VersionManager::ListFiles(staging);
    auto set = man->m_VersionManager->GetCurrentDownloadModuleFileInfo();
    VersionMd5Base& journal = *man->m_VersionMd5Base;
    if (FileExists(journal.tmpDownloadFile))
        journal.ReaderBundleMd5Info();
    else
        journal.ParseJournalText("");
    const auto& staged = journal.GetResFileVersionMd5Infos();
    std::map<std::string, std::string> copies;  // target -> source
    for (const std::string& name : files) {
        if (name.size() >= VersionMd5Base::TEMP.size() &&
            name.compare(name.size() - VersionMd5Base::TEMP.size(), VersionMd5Base::TEMP.size(), VersionMd5Base::TEMP) == 0)
            continue;
        const std::string source = staging + "/" + name;
        auto e = set.find(name);
        if (e == set.end() || !e->second || !DownloadUtils::IsSafeRelativeName(name)) {
            DownloadUtils::Info("拷贝 不是本次下载资源即将清理:" + source);
            continue;
        }
        auto j = staged.find(name);
        if (j == staged.end() || !j->second || j->second->m_md5 != e->second->m_md5) {
            // Partial, or failed its check: it must never be installed under the server's MD5.
            DownloadUtils::Warn("拷贝 文件未校验,删除:" + source);
            std::error_code ec;
            fs::remove(source, ec);
            continue;
        }
        copies[local + "/" + name] = source;
    }
    DownloadUtils::Info("拷贝 1");
    const size_t moves = copies.size();
    DownloadUtils::Info("拷贝资源数量: " + std::to_string(man->m_VersionManager->m_localResourceBase
                                                            ? man->m_VersionManager->m_localResourceBase->GetResCount()
                                                            : 0));
    VersionManager::MovedMap moved;
    int counter = 0;
    size_t handled = 0;
    for (const auto& [target, source] : copies) {
        if (counter > 1) {
            co_await engine::NextFrame{};
            if (!alive.lock()) co_return;
            counter = 0;
        } else {
            ++counter;
        }
        const std::string name = target.substr(local.size() + 1);
        try {
            if (AssetBundleLoader::HasInstance()) AssetBundleLoader::Instance()->UnloadAssetBundle(name, false);
            DownloadUtils::Info("拷贝--->" + source + "  --到--> " + target);
            if (std::optional<std::string> e = Vmx::MoveStaged(source, target)) throw std::runtime_error(*e);
            moved[name] = 0;
        } catch (const std::exception& e) {
            DownloadUtils::Error(std::string("拷贝文件异常-----> ") + e.what());
        }
        ++handled;
        if (progress) progress(static_cast<float>(handled) / static_cast<float>(moves));
    }
    co_await engine::WaitForSeconds{1.0f};
    if (!alive.lock()) co_return;
    DownloadUtils::Info("检测拷贝文件数量:" + std::to_string(moved.size()));
    // The marker stays until the rebuild has written both lists.
    man->ReMakeVersion(std::move(moved), std::move(finish));
    DownloadUtils::Info("拷贝基础资源---->End");
}

engine::Routine RebuildRoutine(BundleResourceDownloadMan* man, std::weak_ptr<int> alive,
                               VersionManager::MovedMap moved, BundleResourceDownloadMan::FinishAction finish) {
    VersionManager& vm = *man->m_VersionManager;
    const std::string staging = VersionManager::Staging();
    std::shared_ptr<VersionBase> local = vm.m_localResourceBase;
    std::shared_ptr<VersionBase> server = vm.m_ServerVersionBase;
    if (local && local->GetResCount() > 0 && !moved.empty() && server) {
        for (const auto& [name, zero] : moved) {
            auto it = server->m_LocalResourceInfos.find(name);
            if (it == server->m_LocalResourceInfos.end() || !it->second) continue;
            auto copy = it->second->Copy();
            copy->SetUpdateInfoLoadType();
            local->m_LocalResourceInfos[name] = copy;
        }
    }
    co_await engine::NextFrame{};
    if (!alive.lock()) co_return;
    // The clean-up and the removal of the staging folder run on the file worker; the routine looks
    // once a frame whether they are done (plain loops: no captured temporaries across a suspension).
    std::shared_ptr<bool> cleaned = std::make_shared<bool>(false);
    vm.CleanAsync([cleaned] { *cleaned = true; });
    while (!*cleaned) {
        co_await engine::NextFrame{};
        if (!alive.lock()) co_return;
    }
    std::shared_ptr<bool> removed = std::make_shared<bool>(false);
    Vmx::RunFileJob(
        alive,
        [staging]() -> std::string {
            std::error_code ec;
            fs::remove_all(staging, ec);
            return {};
        },
        [removed](const std::string&) { *removed = true; });
    while (!*removed) {
        co_await engine::NextFrame{};
        if (!alive.lock()) co_return;
    }
    co_await engine::NextFrame{};
    if (!alive.lock()) co_return;
    DownloadUtils::Info("拷贝 结束");
    if (!local) {
        man->SaveMoveFileState(false);
        if (finish) finish(true, {});
        co_return;
    }
    man->MakeLocalVersionFile(local, server, [man, alive, local, server, finish](const std::string& error) {
        if (!alive.lock()) return;
        if (!error.empty()) {
            DownloadUtils::Error("制作版本异常,Msg: " + error);
            if (finish) finish(false, error);
            return;
        }
        DownloadUtils::Info("生成 LocalVersion 版本文件结束,本地版本资源数量: " + std::to_string(local->GetResCount()));
        man->m_VersionManager->MakeLocalResourceListFile([man, alive, server, finish](bool ok) {
            if (!alive.lock()) return;
            if (!ok) {
                DownloadUtils::Error("制作版本异常,Msg: ResourceList.bytes");
                if (finish) finish(false, "cannot write ResourceList.bytes");
                return;
            }
            if (server) {
                engine::PlayerPrefs::SetInt("ResVersion", server->Version);
                engine::PlayerPrefs::SetInt("ResBranchVersion", server->BranchVersion);
            }
            const bool saved = man->SaveMoveFileState(false);
            man->m_VersionManager->Clear();
            if (finish) finish(saved, saved ? std::string() : "cannot save the player preferences");
        });
    });
}

engine::Ref<engine::Component> Runner() { return EnvHelper::MainBehaviour(); }

}  // namespace

bool BundleResourceDownloadMan::SaveMoveFileState(bool moving) {
    engine::PlayerPrefs::SetInt(kCopyToBaseStart, moving ? 1 : 0);
    return engine::PlayerPrefs::Save();
}

void BundleResourceDownloadMan::CopyToBase(std::function<void(float)> progress, FinishAction finish) {
    DownloadUtils::Info("拷贝基础资源---->Start");
    auto runner = Runner();
    if (!runner) {
        DownloadUtils::Error("CopyToBase: no main component to run on");
        if (finish) finish(false, "no main component");
        return;
    }
    runner->StartCoroutine(CopyRoutine(this, alive_, std::move(progress), std::move(finish)));
}

void BundleResourceDownloadMan::ReMakeVersion(Vmx::VersionManager::MovedMap moved, FinishAction finish) {
    auto runner = Runner();
    if (!runner) {
        DownloadUtils::Error("ReMakeVersion: no main component to run on");
        if (finish) finish(false, "no main component");
        return;
    }
    runner->StartCoroutine(RebuildRoutine(this, alive_, std::move(moved), std::move(finish)));
}

void BundleResourceDownloadMan::MakeLocalVersionFile(std::shared_ptr<VersionBase> local,
                                                     std::shared_ptr<VersionBase> server,
                                                     std::function<void(const std::string&)> completion) {
    if (!local) {
        if (completion) completion("no local resource list");
        return;
    }
    if (server) {
        local->Version = server->Version;
        local->BranchVersion = server->BranchVersion;
    }
    std::shared_ptr<VersionBase> snapshot = local->CloneList();
    const std::string path = VersionManager::LocalSrc() + "/Version.bytes";
    // Replaced by temporary file and rename: "Version.bytes" is never absent.
    Vmx::RunFileJob(
        alive_, [snapshot, path] { return Vmx::SaveListChecked(*snapshot, path); },
        [completion](const std::string& error) {
            if (completion) completion(error);
        });
}

void BundleResourceDownloadMan::CleanLocalResData(const std::vector<std::string>& names) {
    if (names.empty() || !m_VersionManager) return;
    auto list = m_VersionManager->m_LocalVersionBase ? m_VersionManager->m_LocalVersionBase
                                                     : std::make_shared<VersionBase>();
    list->Clear();
    const std::string root = VersionManager::LocalSrc();
    const std::string path = root + "/Version.bytes";
    if (FileExists(path)) list->Load(path, false);
    if (list->GetResCount() == 0) return;
    for (const std::string& name : names) {
        const std::string file = DownloadUtils::JoinUnderRoot(root, name);
        if (file.empty() || !list->m_LocalResourceInfos.count(name) || !FileExists(file)) continue;
        list->m_LocalResourceInfos.erase(name);
        std::error_code ec;
        fs::remove(file, ec);
        DownloadUtils::Info("del " + file);
    }
    std::shared_ptr<VersionBase> snapshot = list->CloneList();
    Vmx::RunFileJob(
        alive_, [snapshot, path] { return Vmx::SaveListChecked(*snapshot, path); },
        [](const std::string& error) {
            if (!error.empty()) DownloadUtils::Error("CleanLocalResData: " + error);
        });
}

}  // namespace angler
