// DownloadSystem: registry, verified cache, content check and download addresses (see the header).
#include "patch/DownloadSystem.h"

#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/asset/AssetBundleFormat.h"
#include "engine/core/AsciiText.h"
#include "foundation/log/Log.h"
#include "foundation/pool/ReferencePool.h"
#include "foundation/util/MD5Helper.h"
#include "foundation/util/StringUtils.h"
#include "patch/DovAsset.h"
#include "patch/DownloaderBase.h"
#include "patch/FileDownloader.h"
#include "patch/HttpDownloader.h"
#include "patch/TempDownloader.h"

namespace angler {
namespace fs = std::filesystem;

namespace {

struct VerifiedFile {
    ContentExpectation expected;
};

bool g_initialized = false;
int32_t g_resumeSize = std::numeric_limits<int32_t>::max();
EVerifyLevel g_level = EVerifyLevel::Low;
std::map<std::string, std::shared_ptr<DownloaderBase>> g_registry;
std::vector<std::string> g_removeList;
std::map<std::string, VerifiedFile> g_verified;

bool SameContent(const ContentExpectation& a, const ContentExpectation& b) {
    return a.size == b.size && a.md5 == b.md5 && a.intMd5 == b.intMd5 && a.crc == b.crc;
}

void ReturnToPool(const std::shared_ptr<DownloaderBase>& d) {
    if (d && d->IsPooled()) ReferencePool::Release(d);
}

}  // namespace

ContentExpectation ContentExpectation::Of(const BundleInfo& info) {
    return ContentExpectation{info.SizeBytes, info.Md5, info.IntMd5, info.CRC};
}

std::string DownloadSystem::ServerBaseUrl;
std::string DownloadSystem::ServerVersion;
int32_t DownloadSystem::Major = 0;
bool DownloadSystem::IsAddNowTick = false;

void DownloadSystem::Initialize(int32_t breakpointResumeFileSize, EVerifyLevel verifyLevel) {
    g_initialized = true;
    g_resumeSize = breakpointResumeFileSize;
    g_level = verifyLevel;
}

bool DownloadSystem::IsInitialized() {
    return g_initialized;
}
int32_t DownloadSystem::BreakpointResumeFileSize() {
    return g_resumeSize;
}
EVerifyLevel DownloadSystem::VerifyLevel() {
    return g_level;
}

void DownloadSystem::SetServerUrl(const std::string& url, const std::string& version) {
    ServerBaseUrl = url;
    ServerVersion = version;
    Log::Debug("{0}", Log::Lazy([&] {
                   return "服务器更新地址：" + Vmx::StringUtils::RedactUrl(url) + "\t 版本:" + version;
               }));
}

std::shared_ptr<DownloaderBase> DownloadSystem::BeginDownload(const BundleInfoPtr& bundleInfo,
                                                              int32_t failedTryAgain, int32_t timeout) {
    if (!bundleInfo) return nullptr;
    const std::string& key = bundleInfo->ResourceName;
    if (auto it = g_registry.find(key); it != g_registry.end()) {
        ++it->second->watchers_;
        return it->second;
    }
    if (ContainsVerifyFile(*bundleInfo)) {
        auto temp = std::make_shared<TempDownloader>(bundleInfo);
        temp->watchers_ = 1;
        return temp;
    }
    Log::Info("{0}", Log::Lazy([&] {
                  return "Beginning to download file : " + key +
                         " URL : " + Vmx::StringUtils::RedactUrl(BuildDownloadUrl(*bundleInfo));
              }));
    std::error_code ec;
    fs::create_directories(fs::path(bundleInfo->GetCacheLoadPath()).parent_path(), ec);
    bundleInfo->IsDone = false;

    std::shared_ptr<DownloaderBase> downloader;
    if (bundleInfo->SizeBytes < DovAsset::BreakpointResumeFileSize)
        downloader = ReferencePool::Acquire<FileDownloader>();
    else
        downloader = ReferencePool::Acquire<HttpDownloader>();
    downloader->SetBundleInfo(bundleInfo);
    if (downloader->_steps == DownloaderBase::ESteps::None) downloader->SendRequest(failedTryAgain, timeout);
    downloader->watchers_ = 1;
    downloader->inRegistry_ = true;
    g_registry[key] = downloader;
    return downloader;
}

void DownloadSystem::ReleaseDownloader(const std::shared_ptr<DownloaderBase>& downloader) {
    if (!downloader || downloader->watchers_ <= 0) return;
    if (--downloader->watchers_ > 0 || downloader->inRegistry_) return;
    ReturnToPool(downloader);
}

bool DownloadSystem::ContainsVerifyFile(const BundleInfo& bundleInfo) {
    auto it = g_verified.find(bundleInfo.ResourceName);
    if (it == g_verified.end()) return false;
    // A file verified against other content (a newer list entry of the same name) does not count.
    if (!SameContent(it->second.expected, ContentExpectation::Of(bundleInfo))) return false;
    std::error_code ec;
    if (fs::is_regular_file(bundleInfo.GetCacheLoadPath(), ec)) return true;
    g_verified.erase(it);
    Log::Error("{0}", Log::Lazy([&] { return "Cache file is missing : " + bundleInfo.ResourceName; }));
    return false;
}

void DownloadSystem::CacheVerifyFile(const BundleInfo& bundleInfo) {
    auto [it, added] = g_verified.try_emplace(bundleInfo.ResourceName);
    if (added) Log::Info("{0}", Log::Lazy([&] { return "Cache verify file : " + bundleInfo.ResourceName; }));
    it->second.expected = ContentExpectation::Of(bundleInfo);
}

void DownloadSystem::ClearCache() {
    g_verified.clear();
}

size_t DownloadSystem::VerifiedCount() {
    return g_verified.size();
}

ContentCheckResult DownloadSystem::CheckContentIntegrity(EVerifyLevel level, const std::string& filePath,
                                                         const ContentExpectation& expected,
                                                         const std::string* knownMd5) {
    try {
        std::error_code ec;
        if (!fs::is_regular_file(filePath, ec)) return {false, "File not exists!"};
        auto length = static_cast<int64_t>(fs::file_size(filePath, ec));
        if (ec) return {false, ec.message()};
        if (length != expected.size)
            return {false, "File size not match!(fileSize:" + std::to_string(length) +
                               ",checkSize:" + std::to_string(expected.size) + ")"};
        std::string md5 = knownMd5 ? *knownMd5 : MD5Helper::ComputeFileMD5(filePath);
        if (md5.empty()) return {false, "File MD5 could not be computed!"};
        for (char& c : md5) c = engine::ToUpperAscii(c);
        bool md5Ok;
        std::string shownExpected;
        if (!expected.md5.empty()) {
            md5Ok = engine::EqualsIgnoreCaseAscii(md5, expected.md5);
            shownExpected = expected.md5;
        } else {
            // V1 and V2 lists carry only the hash of the MD5 text; its case is the list writer's.
            const std::string lower = engine::ToLowerAscii(md5);
            md5Ok = StringHash(md5) == expected.intMd5 || StringHash(lower) == expected.intMd5;
            shownExpected = std::to_string(expected.intMd5);
        }
        if (!md5Ok) return {false, "File MD5 not match!(fileMD5:" + md5 + ",checkMD5:" + shownExpected + ")"};
        if (level == EVerifyLevel::High) {
            std::ifstream in(filePath, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            char text[16];
            std::snprintf(text, sizeof(text), "%08x", engine::AssetBundleFormat::Crc32(bytes));
            if (!engine::EqualsIgnoreCaseAscii(text, expected.crc))
                return {false, std::string("File CRC not match!(fileCRC:") + text +
                                   ",checkCRC:" + expected.crc + ")"};
        }
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

void DownloadSystem::Update() {
    g_removeList.clear();
    // A downloader's Update may not touch the registry, so walking it directly is safe.
    for (auto& [key, downloader] : g_registry) {
        downloader->Update();
        if (downloader->IsDone()) g_removeList.push_back(key);
    }
    for (const auto& key : g_removeList) {
        auto it = g_registry.find(key);
        if (it == g_registry.end()) continue;
        auto downloader = it->second;
        g_registry.erase(it);
        downloader->inRegistry_ = false;
        if (downloader->watchers_ <= 0) ReturnToPool(downloader);
    }
}

void DownloadSystem::Clear() {
    auto all = std::move(g_registry);
    g_registry.clear();
    for (auto& [key, downloader] : all) {
        downloader->Abort();
        downloader->inRegistry_ = false;
        if (downloader->watchers_ <= 0) ReturnToPool(downloader);
    }
    g_removeList.clear();
    ClearCache();
}

void DownloadSystem::DestroyAll() {
    Clear();
    g_resumeSize = std::numeric_limits<int32_t>::max();
    g_initialized = false;
}

int32_t DownloadSystem::GetDownloaderTotalCount() {
    return static_cast<int32_t>(g_registry.size());
}

std::shared_ptr<DownloaderBase> DownloadSystem::FindDownloader(const std::string& resourceName) {
    auto it = g_registry.find(resourceName);
    return it == g_registry.end() ? nullptr : it->second;
}

std::string DownloadSystem::EncodeResourceName(std::string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string DownloadSystem::BuildDownloadUrl(const BundleInfo& info) {
    std::string url = ServerBaseUrl + std::to_string(Major) + "." + std::to_string(info.BranchVersion) + "/" +
                      EncodeResourceName(info.ResourceName);
    if (IsAddNowTick) url += "?" + std::to_string(NowTick());
    return url;
}

int64_t NowTick() {
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return kUnixEpochTicks + ns / 100;
}

}  // namespace angler
