// CacheData and SandboxHelper.
#include "patch/CacheData.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "foundation/log/Log.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/WholeFile.h"
#include "patch/ListSaveWorker.h"
#include "patch/PatchVersionInfo.h"
#include "shell/ApplicationHelper.h"

namespace angler {

std::string SandboxHelper::GetSandboxPath() {
    return engine::Application::persistentDataPath() + "/" + SandboxFolderName;
}
std::string SandboxHelper::GetCacheFolderPath() {
    return GetSandboxPath() + "/" + CacheFolderName;
}
std::string SandboxHelper::MakeCacheFilePath(const std::string& fileName) {
    return GetSandboxPath() + "/" + CacheFolderName + "/" + fileName;
}
void SandboxHelper::DeleteCacheFolder() {
    std::error_code ec;
    if (std::filesystem::exists(GetCacheFolderPath(), ec))
        std::filesystem::remove_all(GetCacheFolderPath(), ec);
}
void SandboxHelper::DeleteSandbox() {
    std::error_code ec;
    if (std::filesystem::exists(GetSandboxPath(), ec)) std::filesystem::remove_all(GetSandboxPath(), ec);
}

std::string CacheData::GetCacheDataFilePath() {
    return SandboxHelper::GetSandboxPath() + "/CacheData.bytes";
}

CacheData CacheData::LoadCache() {
    const std::string path = GetCacheDataFilePath();
    // A write still on the worker is what the record is now.
    ListSaveWorker::Get().WaitPath(path);
    std::string error;
    bool missing = false;
    auto text = WholeFile::ReadText(path, WholeFile::Cap::Config, &error, &missing);
    if (!text && !missing) Log::Error("Load cache data failed: {0}", error);
    if (text) {
        try {
            auto j = nlohmann::json::parse(*text);
            if (j.is_object()) {
                CacheData record;
                auto it = j.find("CacheAppVersion");
                if (it != j.end() && it->is_number_integer()) {
                    const int64_t v = it->get<int64_t>();
                    if (v >= INT32_MIN && v <= INT32_MAX) record.CacheAppVersion = static_cast<int32_t>(v);
                }
                Log::Info("Load cache data : {0}", record.CacheAppVersion);
                return record;
            }
        } catch (const std::exception&) {
        }
    }
    Log::Info("Create cache data : {0}", ApplicationHelper::GetAppVersionCode());
    return CacheData{};
}

namespace {
std::string RecordText(int32_t appVersion) {
    return "{\"CacheAppVersion\":" + std::to_string(appVersion) + "}";
}
}  // namespace

std::optional<std::string> CacheData::UpdateCache(int32_t appVersion) {
    Log::Info("Update cache data to disk : {0}", appVersion);
    const std::string path = GetCacheDataFilePath();
    if (!ListSaveWorker::Get().WaitPath(path)) {
        std::string error = "an earlier write of " + path + " did not end within " +
                            std::to_string(ListSaveWorker::kWaitBound.count()) + " ms";
        Log::Error("Update cache data failed: {0}", error);
        return error;
    }
    std::optional<std::string> error = AtomicFile::Write(path, RecordText(appVersion));
    if (error) Log::Error("Update cache data failed: {0}", *error);
    return error;
}

void CacheData::UpdateCacheInBackground(int32_t appVersion) {
    Log::Info("Update cache data to disk : {0}", appVersion);
    const std::string text = RecordText(appVersion);
    ListSaveWorker::Get().Submit(
        GetCacheDataFilePath(), [text] { return std::vector<uint8_t>(text.begin(), text.end()); },
        [](const ListSaveWorker::Error& error) {
            if (error) Log::Error("Update cache data failed: {0}", *error);
        });
}

}  // namespace angler
