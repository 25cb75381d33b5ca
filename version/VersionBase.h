// VersionBase: one resource list of the bundle version manager (version numbers and the entries
// keyed by resource name) with its two file forms:
//   ".bytes" names  envelope (VERSION_PASS) > LZMA container > chunks of (32-bit LE count, UTF-8 text)
//   other names     plain tab-separated UTF-8 text
// One test (the name ends ".bytes") picks the form for reading and writing. Entries whose name is
// not a safe relative path are skipped when read, so no local path built from a list leaves its root.
// Files are replaced through AtomicFile (temporary file, flush, rename), so a failed save keeps the
// old list.
// Background Load/MakeVersion run the work on a worker thread: a load fills a fresh list that is
// swapped in on the main thread just before the callback runs (the worker waits for that), so the
// list is never seen half filled; a save writes a snapshot taken on the main thread. With the
// development flag both run synchronously.
// VersionUpdateInfo: one entry. Main thread, except the worker jobs described.
// Does not: compare lists or download (the version manager does).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

struct VersionUpdateInfo {
    int64_t m_Length = 0;
    std::string m_hashCode;
    std::string m_md5;
    std::string m_ResourceName;
    std::string m_ResourceDownloadUrl;
    std::string m_ResourcePath;
    int32_t m_BranchVersion = 0;
    int32_t m_BranchPackage = 0;
    int32_t m_MaxDownloadCount = 0;
    int32_t m_loadType = 0;
    int32_t m_packByApp = 0;
    int32_t m_offset = 0;

    void AnalyzeContent(const std::vector<std::string>& fields);
    std::shared_ptr<VersionUpdateInfo> Copy() const;
    VersionUpdateInfo& UpdateInfo(const VersionUpdateInfo& other);
    void SetUpdateInfoLoadType() { m_loadType = 1; }
    static bool IsMobilePlatform() { return true; }
};

using VersionUpdateInfoPtr = std::shared_ptr<VersionUpdateInfo>;

class VersionBase {
public:
    static constexpr std::string_view VERSION_PASS = "verlist";
    static constexpr std::string_view DEFAULT_SUFFIX = ".bytes";
    static constexpr uint32_t FILE_VERSION = 1;
    using Callback = std::function<void()>;

    int32_t Version = 0;
    int32_t BranchVersion = 0;
    int32_t SoVersion = 0;
    int64_t TotalSize = 0;
    std::string UrlRootPath;
    std::string ResourceRootPath;
    int32_t MaxDownLoadCount = 0;
    std::string FileName, FullName, Suffix, FilePath;
    std::map<std::string, VersionUpdateInfoPtr> m_LocalResourceInfos;

    // A plain class, no subclasses and no virtual members: a program that only parses and writes
    // lists (respack) then links none of the loading code.
    VersionBase();
    ~VersionBase();
    VersionBase(const VersionBase&) = delete;
    VersionBase& operator=(const VersionBase&) = delete;

    std::string ToString() const;
    void Clear();
    bool Load(const std::string& path, bool inner);
    void Load(const std::string& path, Callback callback, bool inner);
    std::string GetUpdateInfoDicToWriteString() const;

    // The reason of a failed save (also logged), none when written.
    std::optional<std::string> MakeVersion(const std::string& path);
    void MakeVersion(const std::string& path, Callback callback);

    bool LoadBytesVersion(const std::string& path, bool inner);
    bool LoadTextVersion(const std::string& path, bool inner);
    std::optional<std::string> MakeBytesVersion(const std::string& path);
    std::optional<std::string> MakeTextVersion(const std::string& path);
    std::string GetTextFormString() const;
    // The readers' byte and text layers (after Clear by their callers), for in-memory data.
    bool ParseBytes(std::span<const uint8_t> bytes, const std::string& path);
    bool ParseText(std::string_view text, const std::string& path);  // the text form's whole file

    std::map<std::string, VersionUpdateInfoPtr>& GetVersionUpdateInfos() { return m_LocalResourceInfos; }
    int32_t GetResCount() const { return static_cast<int32_t>(m_LocalResourceInfos.size()); }
    int64_t GetAllDataSize() const;
    bool EqualsVersion(const VersionBase* other) const;
    void* GetModuleLstVersionInfo(const std::vector<int32_t>&) const { return nullptr; }
    static bool SetFileAttributes(const std::string& path);

    // The one form test: the .bytes form for names ending ".bytes".
    static bool IsBytesForm(std::string_view path);
    // A parsed copy (entries copied) for background work.
    std::unique_ptr<VersionBase> CloneList() const;

private:
    void SetVersionBaseInfo(const std::string& path);
    bool ParseVersionInfo(const std::vector<std::string>& lines, const std::string& path);
    void TakeFrom(VersionBase& other);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Splits at "\n", "\r\n" or "\r"; a final line break gives no empty line.
std::vector<std::string> SplitVersionLines(std::string_view text);
std::string TrimVersionText(std::string_view text);

}  // namespace angler
