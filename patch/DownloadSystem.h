// DownloadSystem: the registry of running file downloads of the patch system. It owns one downloader
// per resource name while the file is fetched, ticks them once per frame, remembers which files were
// downloaded and verified since its last Clear, and checks finished files against their list entry
// (size, MD5, and CRC-32 at level High).
//
// Keys are resource names (two entries with equal or empty hashes are still two files). A verified
// file is remembered with the size and MD5 it was checked against, so a later entry of the same name
// but other content is fetched again.
// Downloaders are shared: every BeginDownload is one watch, ended by ReleaseDownloader; a pooled
// downloader goes back to the pool only when it has left the registry and nobody watches it.
// The tunables (resume size, time-out, per-frame starts, retries) are the facade's DovAsset settings.
// Main thread only, except CheckContentIntegrity (any thread). Does not: decide what to download
// (the update mode does), count batches (DownloaderOperation does).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "patch/PatchVersionInfo.h"

namespace angler {

class DownloaderBase;

enum class EVerifyLevel : int32_t { Low = 0, High = 1 };

// What a finished file is checked against (a copy, so worker threads can use it).
struct ContentExpectation {
    int64_t size = 0;
    std::string md5;     // the list's MD5 text (V0); empty in V1/V2
    int32_t intMd5 = 0;  // StringHash of the MD5 text (V1/V2)
    std::string crc;     // CRC-32 as 8 hex digits (level High)
    static ContentExpectation Of(const BundleInfo& info);
};

struct ContentCheckResult {
    bool ok = false;
    std::string message;
};

class DownloadSystem {
public:
    static std::string ServerBaseUrl;
    static std::string ServerVersion;
    static int32_t Major;
    static bool IsAddNowTick;

    static void Initialize(int32_t breakpointResumeFileSize, EVerifyLevel verifyLevel);
    static bool IsInitialized();
    static int32_t BreakpointResumeFileSize();
    static EVerifyLevel VerifyLevel();

    static void SetServerUrl(const std::string& url, const std::string& version);

    // The running downloader of the entry's file (shared), a finished TempDownloader for a verified
    // file, or a new pooled downloader. Each call is one watch: pair it with ReleaseDownloader.
    static std::shared_ptr<DownloaderBase> BeginDownload(const BundleInfoPtr& bundleInfo,
                                                         int32_t failedTryAgain, int32_t timeout);
    // Ends one watch; the downloader returns to the pool once it is out of the registry and unwatched.
    static void ReleaseDownloader(const std::shared_ptr<DownloaderBase>& downloader);

    static bool ContainsVerifyFile(const BundleInfo& bundleInfo);
    static void CacheVerifyFile(const BundleInfo& bundleInfo);
    static void ClearCache();
    // Files verified this session (the cache above).
    static size_t VerifiedCount();

    // Size, then MD5, then (level High) CRC-32 of the file at `filePath`. `knownMd5` is the file's
    // MD5 (hex, either case) when the caller digested the bytes as it wrote them; else the file is read.
    static ContentCheckResult CheckContentIntegrity(EVerifyLevel level, const std::string& filePath,
                                                    const ContentExpectation& expected,
                                                    const std::string* knownMd5 = nullptr);
    static ContentCheckResult CheckContentIntegrity(const std::string& filePath, const ContentExpectation& expected,
                                                    const std::string* knownMd5 = nullptr) {
        return CheckContentIntegrity(VerifyLevel(), filePath, expected, knownMd5);
    }

    static void Update();
    // Aborts every downloader, empties the registry and the verified cache.
    static void Clear();
    static void DestroyAll();
    static int32_t GetDownloaderTotalCount();
    static std::shared_ptr<DownloaderBase> FindDownloader(const std::string& resourceName);

    // "{base}{major}.{branch}/{name}" with the name percent-encoded per segment ('/' kept, "#" as
    // "%23"), "?{ticks}" appended when IsAddNowTick.
    static std::string BuildDownloadUrl(const BundleInfo& info);
    static std::string EncodeResourceName(std::string_view name);
    // The sibling file a download is written to before it is checked and renamed over the target.
    static std::string TempPathOf(const std::string& targetPath) { return targetPath + ".download"; }
};

// Current UTC time in 100-nanosecond ticks since 0001-01-01.
int64_t NowTick();

}  // namespace angler
