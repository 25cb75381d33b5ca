// VersionBase and VersionUpdateInfo: reading, writing and background work.
#include "version/VersionBase.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/core/AsciiText.h"
#include "engine/core/MainThreadDispatcher.h"
#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/log/Log.h"
#include "foundation/net/WebRequestUtility.h"
#include "patch/PatchVersionInfo.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "version/DownloadUtils.h"

namespace angler {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

template <class T>
T ToNumber(const std::string& text) {
    const std::string t = TrimVersionText(text);
    T value{};
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || p != t.data() + t.size()) return T{};  // not a number: 0, as a blank field
    return value;
}

template <class T>
bool TryNumber(const std::string& text, T* value) {
    const std::string t = TrimVersionText(text);
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), *value);
    return !t.empty() && ec == std::errc() && p == t.data() + t.size();
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

void WriteAtomically(const std::string& path, std::string_view data) {
    std::string error;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    if (!WriteFileAtomically(path, std::span<const uint8_t>(p, data.size()), &error)) throw std::runtime_error(error);
}

std::string EntryLine(const VersionUpdateInfo& e, bool ninth) {
    std::string line = std::to_string(e.m_BranchPackage) + "\t" + std::to_string(e.m_BranchVersion) + "\t" +
                       std::to_string(e.m_Length) + "\t" + e.m_md5 + "\t" + e.m_ResourceName + "\t" +
                       std::to_string(e.m_loadType) + "\t" + std::to_string(e.m_offset) + "\t" + e.m_hashCode;
    if (ninth && e.m_packByApp == 1) line += "\t1";
    return line;
}

}  // namespace

std::string TrimVersionText(std::string_view text) { return std::string(engine::TrimAscii(text)); }

std::vector<std::string> SplitVersionLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// ---- VersionUpdateInfo ----

void VersionUpdateInfo::AnalyzeContent(const std::vector<std::string>& f) {
    if (f.empty()) return;
    const size_t n = f.size();
    if (n > 0) m_BranchPackage = ToNumber<int32_t>(f[0]);
    if (n > 1) m_BranchVersion = ToNumber<int32_t>(f[1]);
    if (n > 2) m_Length = ToNumber<int64_t>(f[2]);
    if (n > 3) m_md5 = f[3];
    if (n > 4) m_ResourceName = f[4];
    if (n > 5) m_loadType = ToNumber<int32_t>(f[5]);
    if (n > 6) m_offset = ToNumber<int32_t>(f[6]);
    if (n > 7) m_hashCode = f[7];
}

std::shared_ptr<VersionUpdateInfo> VersionUpdateInfo::Copy() const {
    auto copy = std::make_shared<VersionUpdateInfo>(*this);
    copy->m_packByApp = 0;
    return copy;
}

VersionUpdateInfo& VersionUpdateInfo::UpdateInfo(const VersionUpdateInfo& other) {
    const int32_t keep = m_packByApp;
    *this = other;
    m_packByApp = keep;
    return *this;
}

// ---- VersionBase ----

VersionBase::VersionBase() = default;
VersionBase::~VersionBase() = default;

bool VersionBase::IsBytesForm(std::string_view path) {
    return path.size() >= DEFAULT_SUFFIX.size() && path.substr(path.size() - DEFAULT_SUFFIX.size()) == DEFAULT_SUFFIX;
}

std::string VersionBase::ToString() const { return std::to_string(Version) + "." + std::to_string(BranchVersion); }

void VersionBase::Clear() {
    Version = 0;
    BranchVersion = 0;
    TotalSize = 0;
    m_LocalResourceInfos.clear();
}

void VersionBase::SetVersionBaseInfo(const std::string& path) {
    if (path.empty()) return;
    const fs::path p(path);
    FileName = p.stem().string();
    FullName = p.filename().string();
    Suffix = p.extension().string();
    FilePath = path;
    DownloadUtils::Info("加载版本信息:FileName: " + FileName + "\nFilePath: " + path + "\nFullName: " + FullName +
                        "\nSuffix: " + Suffix);
}

bool VersionBase::Load(const std::string& path, bool inner) {
    SetVersionBaseInfo(path);
    return IsBytesForm(path) ? LoadBytesVersion(path, inner) : LoadTextVersion(path, inner);
}

bool VersionBase::ParseVersionInfo(const std::vector<std::string>& lines, const std::string& path) {
    const std::vector<std::string> header = SplitTabs(TrimVersionText(lines.front()));
    int32_t version = 0;
    if (header.empty() || header[0].empty() || !TryNumber(header[0], &version)) {
        DownloadUtils::Error(path + "  version code error!!!! ");
        return false;
    }
    Version = version;
    if (header.size() > 1) BranchVersion = ToNumber<int32_t>(header[1]);
    if (header.size() > 2) TotalSize = ToNumber<int64_t>(header[2]);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitTabs(TrimVersionText(lines[i]));
        // Lines without a name column are not entries.
        if (fields.size() < 5) continue;
        auto entry = std::make_shared<VersionUpdateInfo>();
        entry->AnalyzeContent(fields);
        const std::string key = TrimVersionText(entry->m_ResourceName);
        if (!DownloadUtils::IsSafeRelativeName(key)) {
            DownloadUtils::Error("unsafe resource name skipped: \"" + key + "\" in " + path);
            continue;
        }
        entry->m_ResourceDownloadUrl =
            UrlRootPath + std::to_string(Version) + "." + std::to_string(entry->m_BranchVersion) + "/" + entry->m_ResourceName;
        entry->m_ResourcePath = ResourceRootPath + "/" + entry->m_ResourceName;
        entry->m_MaxDownloadCount = MaxDownLoadCount;
        m_LocalResourceInfos[key] = std::move(entry);  // a name listed twice: the last line wins
    }
    return true;
}

bool VersionBase::LoadBytesVersion(const std::string& path, bool inner) {
    Clear();
    std::optional<std::vector<uint8_t>> bytes;
    if (inner) {
        auto result = WebRequestUtility::GetBytes(path);
        if (!result.error && result.bytes) bytes = std::move(result.bytes);
    }
    if (!bytes && fs::is_regular_file(path)) bytes = ReadWholeFile(path);
    if (!bytes || bytes->empty()) return false;
    return ParseBytes(*bytes, path);
}

bool VersionBase::ParseBytes(std::span<const uint8_t> bytes, const std::string& path) {
    if (bytes.empty()) return false;
    const size_t afterHeader = bytes.size() > 24 ? bytes.size() - 24 : bytes.size();
    std::optional<std::vector<uint8_t>> plain = Envelope::Open(bytes, VERSION_PASS);
    if (!plain || plain->empty()) {
        DownloadUtils::Warn("读取内容为空 allFileBytes: " + std::to_string(afterHeader) + "\n scriptBytes: " +
                            (plain ? std::to_string(plain->size()) : std::string()) + ": FileName: " + FileName +
                            "\nFilePath: " + path + "\nFullName: " + FullName + "\nSuffix: " + Suffix);
        return false;
    }
    std::vector<uint8_t> unpacked;
    unpacked.reserve(plain->size() * 10);
    bool ok = false;
    try {
        ok = Utility::Decompress(*plain, unpacked);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        DownloadUtils::Error("version 文件解密有问题 Decompress " + path + " error!!!");
        return false;
    }
    size_t pos = 0;
    while (pos < unpacked.size()) {
        if (unpacked.size() - pos < 4) {
            DownloadUtils::Error("[LoadBytesVersion] --Error Msg: Unable to read beyond the end of the stream.");
            return false;
        }
        const uint32_t n = uint32_t(unpacked[pos]) | uint32_t(unpacked[pos + 1]) << 8 | uint32_t(unpacked[pos + 2]) << 16 |
                           uint32_t(unpacked[pos + 3]) << 24;
        pos += 4;
        const size_t take = std::min<size_t>(n, unpacked.size() - pos);
        const std::string_view text(reinterpret_cast<const char*>(unpacked.data() + pos), take);
        pos += take;
        const std::vector<std::string> lines = SplitVersionLines(text);
        if (lines.empty()) {
            DownloadUtils::Error("内容读取失败,重试一下. 0");
            return false;
        }
        if (!ParseVersionInfo(lines, path)) return false;
    }
    return true;
}

bool VersionBase::LoadTextVersion(const std::string& path, bool inner) {
    Clear();
    std::optional<std::string> text;
    if (inner) {
        auto result = WebRequestUtility::GetSync(path);
        if (!result.error && result.text) text = std::move(result.text);
    }
    if (!text) {
        if (!fs::is_regular_file(path)) return false;
        auto bytes = ReadWholeFile(path);
        if (!bytes) return false;
        text = std::string(bytes->begin(), bytes->end());
    }
    return ParseText(*text, path);
}

bool VersionBase::ParseText(std::string_view text, const std::string& path) {
    const std::vector<std::string> lines = SplitVersionLines(text);
    if (lines.empty()) return false;
    return ParseVersionInfo(lines, path);
}

std::string VersionBase::GetUpdateInfoDicToWriteString() const {
    if (m_LocalResourceInfos.empty()) return {};
    std::string text = std::to_string(Version) + "\t" + std::to_string(BranchVersion) + "\t" + std::to_string(TotalSize) +
                       "\t" + std::to_string(SoVersion) + "\n";
    for (const auto& [name, entry] : m_LocalResourceInfos)
        if (entry) text += EntryLine(*entry, true) + "\n";
    return TrimVersionText(text);
}

std::string VersionBase::GetTextFormString() const {
    std::string text;
    if (m_LocalResourceInfos.empty()) return text;
    text = std::to_string(Version) + "\t" + std::to_string(BranchVersion) + "\t" + std::to_string(TotalSize) + "\n";
    for (const auto& [name, entry] : m_LocalResourceInfos)
        if (entry) text += EntryLine(*entry, false) + "\n";
    return text;
}

void VersionBase::MakeVersion(const std::string& path) {
    if (IsBytesForm(path))
        MakeBytesVersion(path);
    else
        MakeTextVersion(path);
}

void VersionBase::MakeBytesVersion(const std::string& path) {
    try {
        const std::string text = GetUpdateInfoDicToWriteString();
        std::vector<uint8_t> plain;
        plain.reserve(4 + text.size());
        const uint32_t n = static_cast<uint32_t>(text.size());
        for (int i = 0; i < 4; ++i) plain.push_back(static_cast<uint8_t>(n >> (8 * i)));
        plain.insert(plain.end(), text.begin(), text.end());
        std::vector<uint8_t> packed;
        packed.reserve(plain.size());
        if (!Utility::Compress(plain, packed)) {
            Log::Error("{0}", Log::Lazy([&] { return "文件" + path + "压缩失败？？？？"; }));
            return;
        }
        const std::vector<uint8_t> sealed = Envelope::Seal(packed, VERSION_PASS);
        WriteAtomically(path, std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
    } catch (const std::exception& e) {
        DownloadUtils::Error(std::string("MakeBytesVersion: ") + e.what());
    }
}

void VersionBase::MakeTextVersion(const std::string& path) {
    try {
        WriteAtomically(path, GetTextFormString());
    } catch (const std::exception& e) {
        DownloadUtils::Error(std::string("MakeTextVersion: ") + e.what());
    }
}

int64_t VersionBase::GetAllDataSize() const {
    int64_t sum = 0;
    for (const auto& [name, entry] : m_LocalResourceInfos)
        if (entry) sum += entry->m_Length;
    return sum;
}

bool VersionBase::EqualsVersion(const VersionBase* other) const {
    if (other == nullptr) return false;
    return Version > other->Version || (Version == other->Version && BranchVersion > other->BranchVersion);
}

bool VersionBase::SetFileAttributes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & S_IWUSR) != 0) return false;
    return ::chmod(path.c_str(), st.st_mode | S_IWUSR) == 0;
}

std::unique_ptr<VersionBase> VersionBase::CloneList() const {
    auto copy = std::make_unique<VersionBase>();
    copy->Version = Version;
    copy->BranchVersion = BranchVersion;
    copy->SoVersion = SoVersion;
    copy->TotalSize = TotalSize;
    copy->UrlRootPath = UrlRootPath;
    copy->ResourceRootPath = ResourceRootPath;
    copy->MaxDownLoadCount = MaxDownLoadCount;
    copy->FileName = FileName;
    copy->FullName = FullName;
    copy->Suffix = Suffix;
    copy->FilePath = FilePath;
    for (const auto& [name, entry] : m_LocalResourceInfos)
        if (entry) copy->m_LocalResourceInfos[name] = std::make_shared<VersionUpdateInfo>(*entry);
    return copy;
}

void VersionBase::TakeFrom(VersionBase& other) {
    Version = other.Version;
    BranchVersion = other.BranchVersion;
    TotalSize = other.TotalSize;
    FileName = other.FileName;
    FullName = other.FullName;
    Suffix = other.Suffix;
    FilePath = other.FilePath;
    m_LocalResourceInfos.swap(other.m_LocalResourceInfos);
}

void VersionBase::Load(const std::string& path, Callback callback, bool inner) {
    if (ResourceLoaderConfig::EnabledDevelopment()) {
        Load(path, inner);
        if (callback) callback();
        return;
    }
    // The worker fills a fresh list with this list's settings; the main thread swaps it in.
    std::shared_ptr<VersionBase> fresh = CloneList();
    fresh->m_LocalResourceInfos.clear();
    std::weak_ptr<int> alive = alive_;
    std::thread([this, fresh, path, inner, alive, callback = std::move(callback)] {
        fresh->Load(path, inner);
        engine::MainThreadDispatcher::Send([this, fresh, alive, &callback] {
            if (!alive.lock()) return;
            TakeFrom(*fresh);
            if (callback) callback();
        });
    }).detach();
}

void VersionBase::MakeVersion(const std::string& path, Callback callback) {
    if (ResourceLoaderConfig::EnabledDevelopment()) {
        MakeVersion(path);
        if (callback) callback();
        return;
    }
    std::shared_ptr<VersionBase> snapshot = CloneList();
    std::weak_ptr<int> alive = alive_;
    std::thread([snapshot, path, alive, callback = std::move(callback)] {
        snapshot->MakeVersion(path);
        engine::MainThreadDispatcher::Send([alive, &callback] {
            if (alive.lock() && callback) callback();
        });
    }).detach();
}

}  // namespace angler
