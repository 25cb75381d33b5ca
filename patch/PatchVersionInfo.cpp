// PatchVersionInfo: the V0, V1 and V2 readers and writers, StringHash and the major-version refresh.
#include "patch/PatchVersionInfo.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "engine/core/AsciiText.h"
#include "engine/core/PlayerPrefs.h"
#include "foundation/binary/LzmaContainer.h"
#include "foundation/binary/Random.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/log/Log.h"
#include "foundation/util/AtomicFile.h"
#include "foundation/util/PathUtility.h"
#include "patch/DownloadSystem.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/config/VersionFileFormat.h"

namespace angler {

namespace {

// Reads and writes the patch file list in three forms. V0 is tab-separated text, length-prefixed,
// LZMA-packed and sealed with Envelope; V1 and V2 are binary records of seven-bit integers, where
// V2 adds a resource type and a key that masks the names. The parsers pass their entries to
// AddParsed, which fills BundleInfoDict, a slot vector with an index by name. Saving goes through
// WriteWith, which obeys the dirty flag, or SnapshotFor, which lets a worker finish the V0 text.
// StringHash links the forms by turning V0's text digests into the integers the binary forms
// store.
constexpr uint64_t kMaxListTextBytes = uint64_t{64} << 20;
constexpr const char* kSaved = PatchVersionInfo::kSavedLine;
constexpr const char* kSaveFailed = PatchVersionInfo::kSaveFailedLine;
// Covers every exception ParseBinary catches, a truncated span as well as a duplicate name; the
// placeholder takes the exception's text.
constexpr const char* kBinaryFailed = "[PatchVersionInfo.ParseBytes] Decompress error:{0}!!!";

// ---- UTF-8 to UTF-16 code units, as the hash sees the text ----
template <class Fn>
void ForEachUtf16Unit(std::string_view s, Fn&& fn) {
    // fn gets one unit at a time and returns false to stop the walk. A byte that starts no valid
    // sequence yields U+FFFD and advances by one, so the loop ends on malformed text too.
    size_t i = 0;
    const size_t n = s.size();
    // Checks the bound before it reads, so a sequence cut off at the end of the text counts as
    // malformed.
    auto cont = [&](size_t k) { return k < n && (static_cast<uint8_t>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(i + 1)) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9. The lead bytes C0 and C1 are excluded above,
            // since they could only encode ASCII in two bytes.
            cp = ((b & 0x1Fu) << 6) | (static_cast<uint8_t>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            uint32_t c = ((b & 0x0Fu) << 12) | ((static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 6) |
                         (static_cast<uint8_t>(s[i + 2]) & 0x3Fu);
            // Rejects overlong forms and lone surrogates. The length then stays 1, so the two
            // continuation bytes are visited on their own: ED A0 80 (0xD800) yields U+FFFD three
            // times.
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                cp = c;
                len = 3;
            }
        } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            uint32_t c = ((b & 0x07u) << 18) | ((static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 12) |
                         ((static_cast<uint8_t>(s[i + 2]) & 0x3Fu) << 6) |
                         (static_cast<uint8_t>(s[i + 3]) & 0x3Fu);
            // The same for four bytes: below 0x10000 is overlong, above 0x10FFFF is outside
            // Unicode, and both fall back to a single-byte step.
            if (c >= 0x10000 && c <= 0x10FFFF) {
                cp = c;
                len = 4;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits
            // give D83D and lower ten bits DE00. The hash therefore counts such a character as two
            // units.
            cp -= 0x10000;
            if (!fn(static_cast<uint16_t>(0xD800 + (cp >> 10)))) return;
            if (!fn(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)))) return;
        } else {
            if (!fn(static_cast<uint16_t>(cp))) return;
        }
    }
}

// ---- bounded reader over a byte span ----
struct Cursor {
    // A view only; the caller's bytes must outlive the cursor and the spans Take returns.
    std::span<const uint8_t> data;
    // Never passes data.size(), because Byte and Take check before they advance; otherwise the
    // subtraction in remaining() would wrap.
    size_t pos = 0;

    size_t remaining() const { return data.size() - pos; }
    uint8_t Byte() {
        if (pos >= data.size()) throw std::runtime_error("Unable to read beyond the end of the stream.");
        return data[pos++];
    }
    // Seven bits per byte, lowest group first, with the high bit meaning that another byte
    // follows: AC 02 reads as 0x2C + (2 << 7) = 300. A fifth byte that still has the high bit set
    // is an error.
    uint32_t U32() {
        uint32_t v = 0;
        for (int k = 0; k < 5; ++k) {
            uint8_t b = Byte();
            v |= static_cast<uint32_t>(b & 0x7F) << (7 * k);
            if (!(b & 0x80)) return v;
        }
        throw std::runtime_error("The 7 bit encoded integer is too large.");
    }
    // Negative numbers travel as their unsigned bit pattern, so -1 takes five bytes and the cast
    // brings it back.
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Ten groups of seven bits are needed to cover 64 bits; the I32 reader would refuse a long
    // value after five.
    int64_t I64() {
        uint64_t v = 0;
        for (int k = 0; k < 10; ++k) {
            uint8_t b = Byte();
            v |= static_cast<uint64_t>(b & 0x7F) << (7 * k);
            if (!(b & 0x80)) return static_cast<int64_t>(v);
        }
        throw std::runtime_error("The 7 bit encoded integer is too large.");
    }
    std::span<const uint8_t> Take(size_t n) {
        // Compares with what is left instead of adding n to pos, so a huge n cannot overflow the
        // check.
        if (n > remaining()) throw std::runtime_error("Unable to read beyond the end of the stream.");
        auto s = data.subspan(pos, n);
        pos += n;
        return s;
    }
    std::string String() {
        const int32_t len = I32();
        // Checked before the cast to size_t, which would turn a negative length into an enormous
        // one and hide the real value from the error text.
        if (len < 0) throw std::runtime_error("Invalid string length " + std::to_string(len));
        auto s = Take(static_cast<size_t>(len));
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
};

// ---- writer ----
struct Out {
    std::vector<uint8_t> bytes;
    // Mirror of Cursor::U32: 300 goes out as AC 02. Zero still writes one byte, which the smallest
    // entry size in ParseBinary relies on.
    void U32(uint32_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(v));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // Shifts an unsigned copy: a right shift of a negative signed value would keep its sign and
    // never reach zero. Negative numbers take ten bytes.
    void I64(int64_t v) {
        uint64_t u = static_cast<uint64_t>(v);
        while (u >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(u | 0x80));
            u >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(u));
    }
    void String(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// Succeeds only when the whole trimmed text is one number that fits T: "12" passes, while "12a",
// an empty field or an overflow fails. A leading plus is removed by hand because from_chars does
// not accept it.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    text = TrimView(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Keeps empty fields, since the list reader addresses its columns by position; two tabs in a row
// yield an empty column. The results are views into line.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t t = line.find('\t', start);
        if (t == std::string_view::npos) {
            parts.push_back(line.substr(start));
            break;
        }
        parts.push_back(line.substr(start, t - start));
        start = t + 1;
    }
    return parts;
}

// Splits at "\r\n", "\n" or "\r".
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            // Takes the line feed along with its carriage return; otherwise each "\r\n" would add
            // an empty line and shift the line numbers in the error messages.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // The rest after the last break always counts as a line, even an empty one, so an empty text
    // gives one empty line.
    if (start <= text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::string_view TrimView(std::string_view text) { return engine::TrimAscii(text); }

// Two running hashes, one over the units at even positions and one over the odd ones, joined at
// the end; the unsigned arithmetic wraps on purpose. For "a" the first becomes (5381 * 33) ^ 97 =
// 177604. Binary lists store the results, so a change here would break comparison with lists
// already written.
int32_t StringHash(std::string_view utf8) {
    uint32_t h1 = 5381, h2 = 5381;
    size_t index = 0;
    ForEachUtf16Unit(utf8, [&](uint16_t unit) {
        // A zero unit ends the text, so whatever follows it has no influence on the hash.
        if (unit == 0) return false;
        if ((index & 1) == 0)
            h1 = (h1 * 33u) ^ unit;
        else
            h2 = (h2 * 33u) ^ unit;
        ++index;
        return true;
    });
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

// ---- BundleInfo ----

std::string BundleInfo::ResourceDownloadUrl() const {
    // Uses the entry's own BranchVersion, not the list's: with Major 3 and an entry at 12 the
    // folder is "3.12". No separator is added after ServerBaseUrl, so it has to end with one.
    std::string url = DownloadSystem::ServerBaseUrl + std::to_string(DownloadSystem::Major) + "." +
                      std::to_string(BranchVersion) + "/" + ResourceName;
    if (DownloadSystem::IsAddNowTick) url += "?" + std::to_string(NowTick());
    return url;
}

const std::string& BundleInfo::GetStreamingLoadPath() const {
    // Built on the first call and kept: a later change of the root or of ResourceName is not seen.
    // The first call writes to the entry although the method is const, so two threads must not
    // make it at the same time.
    if (!streamingPath_) streamingPath_ = ResourceLoaderConfig::StreamingSrcPath() + "/" + ResourceName;
    return *streamingPath_;
}

const std::string& BundleInfo::GetCacheLoadPath() const {
    if (!cachePath_) cachePath_ = ResourceLoaderConfig::LocalSrcPath() + "/" + ResourceName;
    return *cachePath_;
}

// ---- BundleInfoMap ----

void BundleInfoMap::Touch() {
    // One counter for every map (lists are parsed on workers too), so no two changes share a stamp.
    static std::atomic<uint64_t> counter{0};
    // Takes the value of the increment itself; reading the counter again afterwards could return a
    // number another thread has just drawn.
    stamp_ = ++counter;
}

// The returned handle shares ownership, so the entry stays usable after it is removed from the
// map; null means the key is absent.
BundleInfoPtr BundleInfoMap::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : slots_[it->second].second;
}

// Skips the reference count of Find, but the pointer lasts only as long as the map or somebody
// else holds the entry.
const BundleInfo* BundleInfoMap::Peek(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : slots_[it->second].second.get();
}

bool BundleInfoMap::TryAdd(const std::string& key, BundleInfoPtr info) {
    if (index_.count(key)) return false;
    // The position is noted before the append, when slots_.size() is still the index of the slot
    // about to be filled.
    index_.emplace(key, slots_.size());
    slots_.emplace_back(key, std::move(info));
    ++count_;
    Touch();
    return true;
}

void BundleInfoMap::Set(const std::string& key, BundleInfoPtr info) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        // Replaces the entry in its slot, so the order of iteration stays the same; an unknown key
        // is appended at the end instead.
        slots_[it->second].second = std::move(info);
        Touch();
        return;
    }
    TryAdd(key, std::move(info));
}

bool BundleInfoMap::Remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    // Leaves a hole rather than erasing from the vector, which would shift all later slots and
    // make their positions in index_ wrong.
    slots_[it->second].second.reset();
    index_.erase(it);
    --count_;
    Touch();
    // Compact once the holes outweigh the entries, so iteration stays proportional to the size.
    // In place, re-pointing the index: no name is copied or hashed into a new table (a list of
    // 10,000 entries compacts while its files finish, in one frame).
    if (slots_.size() > 64 && count_ * 2 < slots_.size()) {
        // With 100 slots this starts when 49 entries remain, since 50 * 2 is not below 100.
        // Entries slide towards the front in their old order.
        size_t to = 0;
        for (size_t from = 0; from < slots_.size(); ++from) {
            if (!slots_[from].second) continue;
            // A slot already in place is left alone, because moving a string onto itself may lose
            // its text.
            if (to != from) {
                slots_[to] = std::move(slots_[from]);
                // Looks the name up in its new slot, since the move above has emptied the old one.
                index_.find(std::string_view(slots_[to].first))->second = to;
            }
            ++to;
        }
        // Cuts off the holes and moved-from slots behind the last live entry.
        slots_.resize(to);
    }
    return true;
}

void BundleInfoMap::Reserve(size_t entries) {
    index_.reserve(entries);
    slots_.reserve(entries);
}

void BundleInfoMap::Clear() {
    slots_.clear();
    index_.clear();
    count_ = 0;
    Touch();
}

// Returns copies of the names, so a caller can remove entries while it walks the result.
std::vector<std::string> BundleInfoMap::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(count_);
    ForEach([&](const std::string& k, const BundleInfoPtr&) { keys.push_back(k); });
    return keys;
}

// ---- PatchVersionInfo ----

std::string PatchVersionInfo::ToString() const {
    return std::to_string(Version) + "." + std::to_string(BranchVersion);
}

// False means a duplicate name, which makes the whole parse fail. A name that IsSafeResourceName
// refuses is only logged and left out, and true lets the caller go on with the next entry.
bool PatchVersionInfo::AddParsed(BundleInfoPtr info, std::string* error) {
    // The map key is the trimmed name, copied before info is moved away; ResourceName itself keeps
    // its text as read.
    std::string key(TrimView(info->ResourceName));
    if (!PathUtility::IsSafeResourceName(key)) {
        Log::Error("[PatchVersionInfo.ParseBytes] unsafe resource name skipped: \"{0}\"", key);
        return true;
    }
    if (!BundleInfoDict.TryAdd(key, std::move(info))) {
        *error = "An item with the same key has already been added. Key: " + key;
        return false;
    }
    return true;
}

bool PatchVersionInfo::ParseBytes(std::span<const uint8_t> bytes, int forceVerNo) {
    // -1 asks the configuration for the form. Any other number than 1 or 2 ends up at V0.
    if (forceVerNo == -1) {
        switch (GetVersionFileFormat()) {
            case VersionFileType::V2:
                forceVerNo = 2;
                break;
            case VersionFileType::V1:
                forceVerNo = 1;
                break;
            default:
                forceVerNo = 0;
                break;
        }
    }
    if (forceVerNo == 2) return ParseBytes_V2(bytes);
    if (forceVerNo == 1) return ParseBytes_V1(bytes);
    return ParseBytes_V0(bytes);
}

bool PatchVersionInfo::ParseBytes_V0(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        Log::Warn("bytes 内容为空");
        return false;
    }
    // The layers come off in the reverse order of SealText_V0: first the envelope, then the LZMA
    // container, then the length prefix.
    std::optional<std::vector<uint8_t>> plain = Envelope::Open(bytes, VERSION_PASS);
    if (!plain || plain->empty()) {
        Log::Error("version 文件解密有问题");
        return false;
    }
    std::vector<uint8_t> unpacked;
    try {
        // A list's text is a few MiB at most; refuse a container that declares more before unpacking.
        if (plain->size() < Utility::kLzmaHeaderSize) throw std::runtime_error("short container");
        uint64_t declared = 0;
        // In the LZMA header the unpacked size is the eight little-endian bytes behind five bytes
        // of properties, so 00 00 10 00 and four more zeros declare 1048576 bytes. The length
        // check above keeps these reads inside the buffer.
        for (int i = 0; i < 8; ++i) declared |= static_cast<uint64_t>((*plain)[5 + i]) << (8 * i);
        // Exactly 64 MiB, 67108864 bytes, still passes. The all-ones value that LZMA uses for an
        // unknown size is refused here as well.
        if (declared > kMaxListTextBytes) {
            Log::Warn("[PatchVersionInfo.ParseBytes] the list declares {0} bytes of text, more than the {1} "
                      "a list may hold",
                      declared, kMaxListTextBytes);
            throw std::runtime_error("declared size too large");
        }
        if (!Utility::Decompress(*plain, unpacked)) throw std::runtime_error("empty");
    } catch (const std::exception&) {
        Log::Warn("[PatchVersionInfo.ParseBytes] Decompress error!!!");
        return false;
    }
    // Only now are the old entries dropped, so input that cannot be opened or unpacked leaves them
    // in place. A failure further down leaves the map empty or partly filled, so the return value
    // must be checked.
    BundleInfoDict.Clear();
    if (unpacked.size() < 4) {
        Log::Error("读取失败，内容为空");
        return false;
    }
    const uint32_t n = static_cast<uint32_t>(unpacked[0]) | (static_cast<uint32_t>(unpacked[1]) << 8) |
                       (static_cast<uint32_t>(unpacked[2]) << 16) |
                       (static_cast<uint32_t>(unpacked[3]) << 24);
    // The subtraction cannot wrap, because at least four bytes are known to be there. Bytes behind
    // the declared text are ignored.
    if (n > 0x7FFFFFFFu || n > unpacked.size() - 4) {
        Log::Error("[PatchVersionInfo.ParseBytes] text length {0} exceeds the {1} bytes left",
                   static_cast<int64_t>(n), static_cast<int64_t>(unpacked.size() - 4));
        return false;
    }
    // A view into unpacked, as are the lines and columns cut from it; whatever an entry keeps is
    // copied into its own strings below.
    std::string_view text(reinterpret_cast<const char*>(unpacked.data() + 4), n);
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty() || text.empty()) {
        Log::Error("读取失败，内容为空");
        return false;
    }
    auto head = SplitTabs(TrimView(lines[0]));
    if (head.size() < 3) {
        Log::Error("数据头不对，少于3个");
        return false;
    }
    int32_t ver = 0, branch = 0, so = 0;
    int64_t total = 0;
    // Parsed into locals first, so a bad header does not change the version fields. The fourth
    // column is optional and counts as zero when absent.
    if (!ParseNumber(head[0], ver) || !ParseNumber(head[1], branch) || !ParseNumber(head[2], total) ||
        (head.size() > 3 && !ParseNumber(head[3], so))) {
        Log::Error("[PatchVersionInfo.ParseBytes] header is not numbers: {0}",
                   std::string(TrimView(lines[0])));
        return false;
    }
    Version = ver;
    BranchVersion = branch;
    TotalSize = total;
    SoVersion = head.size() > 3 ? so : 0;
    for (size_t li = 1; li < lines.size(); ++li) {
        auto cols = SplitTabs(TrimView(lines[li]));
        // Blank lines and lines with one or two columns are passed over; a line with three to
        // seven columns makes the parse fail further down.
        if (cols.size() < 3) continue;
        auto info = std::make_shared<BundleInfo>();
        bool ok = ParseNumber(cols[0], info->BranchPackage) && ParseNumber(cols[1], info->BranchVersion) &&
                  ParseNumber(cols[2], info->SizeBytes);
        // This check and the next read a column only if the line has it, so a shorter line keeps
        // the member's default.
        if (ok && cols.size() > 5) ok = ParseNumber(cols[5], info->LoadType);
        if (ok && cols.size() > 8) ok = ParseNumber(cols[8], info->PackByApp);
        if (!ok) {
            Log::Error("[PatchVersionInfo.ParseBytes] line {0} holds a field that is not a number",
                       static_cast<int64_t>(li + 1));
            return false;
        }
        if (cols.size() < 8) {
            Log::Error("[PatchVersionInfo.ParseBytes] line {0} lacks its MD5, name or hash column",
                       static_cast<int64_t>(li + 1));
            return false;
        }
        info->Md5 = std::string(cols[3]);
        info->ResourceName = std::string(cols[4]);
        info->Hash = std::string(cols[7]);
        // A line without the tenth column counts as done; if the column is there, only "1" does.
        info->IsDone = cols.size() > 9 ? cols[9] == "1" : true;
        // The text form carries digests only as text, so the integers that the binary forms store
        // are derived here and both kinds of list can be compared.
        info->IntMd5 = StringHash(info->Md5);
        info->IntHash = StringHash(info->Hash);
        std::string error;
        if (!AddParsed(std::move(info), &error)) {
            Log::Error("[PatchVersionInfo.ParseBytes] {0}", error);
            return false;
        }
    }
    return true;
}

bool PatchVersionInfo::ParseBytes_V1(std::span<const uint8_t> bytes) {
    return ParseBinary(bytes, false);
}
bool PatchVersionInfo::ParseBytes_V2(std::span<const uint8_t> bytes) {
    return ParseBinary(bytes, true);
}

bool PatchVersionInfo::ParseBinary(std::span<const uint8_t> bytes, bool v2) {
    if (bytes.empty()) {
        Log::Warn("bytes 内容为空");
        return false;
    }
    // Unlike V0, the old entries go before anything is read, and the header fields are set as they
    // arrive. After a failure the list is therefore a mixture and must not be used.
    BundleInfoDict.Clear();
    Cursor c{bytes};
    try {
        std::array<uint8_t, KeyLength> key{};
        if (v2) {
            const int32_t format = c.I32();
            // Both reads finish before the members are assigned, so a span that ends inside the
            // key changes neither the format number nor the stored key.
            auto k = c.Take(KeyLength);
            std::memcpy(key.data(), k.data(), KeyLength);
            VersionFileFormat = format;
            // Kept, so that a later V2 save of this list masks the names with the same key.
            keyBytes_ = key;
        } else {
            VersionFileFormat = 0;
        }
        Version = c.I32();
        BranchVersion = c.I32();
        TotalSize = c.I64();
        SoVersion = c.I32();
        const int32_t count = c.I32();
        // Smallest entry: nine one-byte fields in V1, ten in V2 (the resource type).
        const size_t minEntry = v2 ? 10 : 9;
        // Dividing the bytes left avoids an overflowing product and stops a false count before the
        // loop: with 100 bytes left, V2 allows 10 entries and V1 allows 11.
        if (count < 0 || static_cast<size_t>(count) > c.remaining() / minEntry)
            throw std::runtime_error("entry count " + std::to_string(count) + " does not fit in the " +
                                     std::to_string(c.remaining()) + " bytes left");
        for (int32_t i = 0; i < count; ++i) {
            auto info = std::make_shared<BundleInfo>();
            info->BranchPackage = c.I32();
            info->BranchVersion = c.I32();
            info->SizeBytes = c.I64();
            info->IntMd5 = c.I32();
            if (v2) {
                const uint8_t len = c.Byte();
                auto raw = c.Take(len);
                std::string name(len, '\0');
                // Each byte is XORed with the key, which starts again for every name and repeats
                // when the name is longer; the same operation in ToBytesBinary masks it.
                for (size_t j = 0; j < len; ++j) name[j] = static_cast<char>(raw[j] ^ key[j % KeyLength]);
                info->ResourceName = std::move(name);
            } else {
                info->ResourceName = c.String();
            }
            info->LoadType = c.I32();
            info->IntHash = c.I32();
            info->PackByApp = c.I32();
            info->IsDone = c.Byte() != 0;
            if (v2) info->ResourceType = c.I32();
            std::string error;
            // Comes after the last field of the entry, so a name that is left out does not put the
            // cursor out of step. A duplicate turns into an exception and ends the parse.
            if (!AddParsed(std::move(info), &error)) throw std::runtime_error(error);
        }
    } catch (const std::exception& e) {
        Log::Error(kBinaryFailed, std::string(e.what()));
        return false;
    }
    return true;
}

namespace {

// The numbers of a V0 line, and the entry whose texts it quotes.
struct V0Row {
    // Not owned: whoever holds the row must keep the entry alive, as SnapshotFor does with its
    // handles.
    const BundleInfo* entry = nullptr;
    int32_t branchPackage = 0, branchVersion = 0, loadType = 0, packByApp = 0;
    int64_t sizeBytes = 0;
    bool isDone = true;
};

V0Row RowOf(const BundleInfo& b) {
    // Filled by position, so the order must match the members of V0Row; a swap among the four
    // int32_t fields would compile without complaint.
    return V0Row{&b, b.BranchPackage, b.BranchVersion, b.LoadType, b.PackByApp, b.SizeBytes, b.IsDone};
}

// Built in place with to_chars: the header line, then one line per row, the last line break trimmed.
template <class Rows>
std::string V0Text(int32_t version, int32_t branchVersion, int64_t totalSize, int32_t soVersion, size_t count,
                   Rows&& forEachRow) {
    std::string text;
    // Only an estimate to avoid regrowth; longer names still fit, since the string grows when
    // needed.
    text.reserve(64 + count * 112);
    // The longest int64_t takes 20 characters with its sign, so to_chars always has room and its
    // error code needs no check.
    char buf[24];
    const auto num = [&](auto v) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        text.append(buf, r.ptr);
    };
    num(version);
    text += '\t';
    num(branchVersion);
    text += '\t';
    num(totalSize);
    // Left out when zero, which the reader takes for a missing fourth column.
    if (soVersion != 0) {
        text += '\t';
        num(soVersion);
    }
    text += '\n';
    forEachRow([&](const V0Row& row) {
        const BundleInfo& b = *row.entry;
        num(row.branchPackage);
        text += '\t';
        num(row.branchVersion);
        text += '\t';
        num(row.sizeBytes);
        text += '\t';
        text += b.Md5;
        text += '\t';
        text += b.ResourceName;
        text += '\t';
        num(row.loadType);
        // The fixed zero fills the seventh column, which the reader does not look at; without it
        // the hash would move to the wrong position.
        text += "\t0\t";
        text += b.Hash;
        text += '\t';
        num(row.packByApp);
        text += '\t';
        text += row.isDone ? '1' : '0';
        text += '\n';
    });
    const std::string_view trimmed = TrimView(text);
    if (trimmed.data() == text.data()) {  // the usual case: only the last line break goes
        // Shortens the string in place; nothing was cut at the front, so no second copy of the
        // whole text is needed.
        text.resize(trimmed.size());
        return text;
    }
    return std::string(trimmed);
}

}  // namespace

std::string PatchVersionInfo::ToText_V0() const {
    return V0Text(Version, BranchVersion, TotalSize, SoVersion, BundleInfoDict.size(), [&](auto&& line) {
        BundleInfoDict.ForEach([&](const std::string&, const BundleInfoPtr& b) { line(RowOf(*b)); });
    });
}

std::vector<uint8_t> PatchVersionInfo::ToBytes_V0() const {
    return SealText_V0(ToText_V0());
}

// Uses no member of a list, so the worker function from SnapshotFor can call it too. It throws
// when Compress reports failure; WriteWith turns that into an error text.
std::vector<uint8_t> PatchVersionInfo::SealText_V0(std::string_view text) {
    std::vector<uint8_t> inner(4 + text.size());
    // Length prefix, lowest byte first, as ParseBytes_V0 reads it: 300 characters give 2C 01 00
    // 00.
    const uint32_t n = static_cast<uint32_t>(text.size());
    inner[0] = static_cast<uint8_t>(n);
    inner[1] = static_cast<uint8_t>(n >> 8);
    inner[2] = static_cast<uint8_t>(n >> 16);
    inner[3] = static_cast<uint8_t>(n >> 24);
    std::memcpy(inner.data() + 4, text.data(), text.size());
    std::vector<uint8_t> packed;
    if (!Utility::Compress(inner, packed)) throw std::runtime_error("Compress error: nothing to pack");
    return Envelope::Seal(packed, VERSION_PASS);
}

// key may be null only for V1; V2 dereferences it for the header and for each name. The order of
// the fields must stay the same as in ParseBinary, because the data carries no tags.
std::vector<uint8_t> PatchVersionInfo::ToBytesBinary(bool v2,
                                                     const std::array<uint8_t, KeyLength>* key) const {
    Out o;
    size_t estimate = 32;
    BundleInfoDict.ForEach(
        [&](const std::string&, const BundleInfoPtr& b) { estimate += b->ResourceName.size() + 40; });
    o.bytes.reserve(estimate);
    if (v2) {
        o.I32(VersionFileFormat);
        o.bytes.insert(o.bytes.end(), key->begin(), key->end());
    }
    o.I32(Version);
    o.I32(BranchVersion);
    o.I64(TotalSize);
    o.I32(SoVersion);
    o.I32(static_cast<int32_t>(BundleInfoDict.size()));
    BundleInfoDict.ForEach([&](const std::string&, const BundleInfoPtr& b) {
        o.I32(b->BranchPackage);
        o.I32(b->BranchVersion);
        o.I64(b->SizeBytes);
        o.I32(b->IntMd5);
        if (v2) {
            const std::string& name = b->ResourceName;
            // V2 stores the length of a name in one byte, so 255 is the longest it can express; V1
            // writes a seven-bit integer and has no such limit.
            if (name.size() > 255)
                throw std::runtime_error("The string is too long.(" + std::to_string(name.size()) + ")");
            o.bytes.push_back(static_cast<uint8_t>(name.size()));
            const size_t at = o.bytes.size();
            o.bytes.resize(at + name.size());
            // Fetched after the resize, which may move the buffer and would leave an earlier
            // pointer dangling.
            uint8_t* dst = o.bytes.data() + at;
            const char* src = name.data();
            const std::array<uint8_t, KeyLength> k = *key;  // a local copy: the stores below cannot alias it
            // The mask picks the same key byte as the reader's remainder only while KeyLength is a
            // power of two.
            for (size_t j = 0; j < name.size(); ++j)
                dst[j] = static_cast<uint8_t>(static_cast<uint8_t>(src[j]) ^ k[j & (KeyLength - 1)]);
        } else {
            o.String(b->ResourceName);
        }
        o.I32(b->LoadType);
        o.I32(b->IntHash);
        o.I32(b->PackByApp);
        o.bytes.push_back(b->IsDone ? 1 : 0);
        if (v2) o.I32(b->ResourceType);
    });
    // A member of a local object is not moved by itself on return; without std::move the whole
    // buffer would be copied.
    return std::move(o.bytes);
}

std::vector<uint8_t> PatchVersionInfo::ToBytes_V1() const {
    return ToBytesBinary(false, nullptr);
}

std::vector<uint8_t> PatchVersionInfo::ToBytes_V2() {
    // A list without a key draws one on its first V2 write and keeps it, so saving the same
    // content again gives the same bytes. That is why this method is not const.
    if (!keyBytes_) {
        std::array<uint8_t, KeyLength> key{};
        GameEngine::Utility::Random::GetRandomBytes(key);
        keyBytes_ = key;
    }
    return ToBytesBinary(true, &*keyBytes_);
}

std::optional<std::string> PatchVersionInfo::WriteWith(const std::string& savePath, int form) {
    // No value means no error. A clean list is not written at all, not even to another path or in
    // another form.
    if (!dirty_) return std::nullopt;
    std::optional<std::string> error;
    try {
        std::vector<uint8_t> bytes = form == 2 ? ToBytes_V2() : form == 1 ? ToBytes_V1() : ToBytes_V0();
        error = AtomicFile::Write(savePath, bytes);
    } catch (const std::exception& e) {
        // Failures while encoding, such as a name too long for V2, end up in the same error text
        // as a failed write; in that case the file has not been touched.
        error = e.what();
    }
    if (error) {
        Log::Error("{0}{1}", kSaveFailed, *error);
        return error;
    }
    Log::Info(kSaved);
    // Cleared only after the write succeeded, so a failed save stays dirty and the next call tries
    // again.
    dirty_ = false;
    return std::nullopt;
}

// Returns a function that produces the file bytes later, possibly on another thread. The call
// itself belongs to the thread that changes the list. The dirty flag is neither read nor cleared
// here.
std::function<std::vector<uint8_t>()> PatchVersionInfo::SnapshotFor(int versionFileType) {
    if (versionFileType == 2 || versionFileType == 1) {
        // The binary forms are encoded at once. The shared pointer means that copying the returned
        // function does not copy the bytes.
        auto bytes = std::make_shared<const std::vector<uint8_t>>(versionFileType == 2 ? ToBytes_V2() : ToBytes_V1());
        return [bytes] { return *bytes; };
    }
    // The copy is each entry's handle and the numbers the main thread may still change (load type,
    // done mark, branch numbers); the names and digests are never changed once an entry is listed,
    // so the worker reads them through the handle. Writing the text and packing it run there.
    struct Copy {
        int32_t version, branchVersion, soVersion;
        int64_t totalSize;
        // Holds the entries that rows points to, so one removed from the list before the worker
        // runs stays alive.
        std::vector<BundleInfoPtr> keep;
        std::vector<V0Row> rows;
    };
    auto copy = std::make_shared<Copy>();
    copy->version = Version;
    copy->branchVersion = BranchVersion;
    copy->soVersion = SoVersion;
    copy->totalSize = TotalSize;
    std::vector<const BundleInfoPtr*> slots;
    slots.reserve(BundleInfoDict.size());
    // Addresses of the map's own handles, valid because the map does not change before the loop
    // below has copied them.
    BundleInfoDict.ForEach([&](const std::string&, const BundleInfoPtr& b) { slots.push_back(&b); });
    copy->keep.reserve(slots.size());
    copy->rows.resize(slots.size());
    // The entries lie apart in memory: fetching a few ahead keeps this from waiting on each one.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < slots.size(); ++i) {
        // The last eight entries have nothing ahead to fetch: with 10 slots only the first two
        // rounds prefetch, slots 8 and 9.
        if (i + kAhead < slots.size()) {
            const BundleInfo* ahead = slots[i + kAhead]->get();
            __builtin_prefetch(ahead);
            // A second address within the same entry, as its fields may spread over more than one
            // cache line. Both calls are hints and do not affect the result.
            __builtin_prefetch(&ahead->BranchVersion);
        }
        copy->keep.push_back(*slots[i]);
        copy->rows[i] = RowOf(**slots[i]);
    }
    // Captures only the shared copy and not this, so the function may run after the list has
    // changed or is gone.
    return [copy] {
        const Copy& c = *copy;
        return SealText_V0(V0Text(c.version, c.branchVersion, c.totalSize, c.soVersion, c.rows.size(),
                                  [&](auto&& line) {
                                      for (const V0Row& row : c.rows) line(row);
                                  }));
    };
}

std::optional<std::string> PatchVersionInfo::SaveFile(const std::string& savePath) {
    return WriteWith(savePath, 0);
}
std::optional<std::string> PatchVersionInfo::SaveFile_V1(const std::string& savePath) {
    return WriteWith(savePath, 1);
}
std::optional<std::string> PatchVersionInfo::SaveFile_V2(const std::string& savePath) {
    return WriteWith(savePath, 2);
}
std::optional<std::string> PatchVersionInfo::SaveFileAs(int versionFileType, const std::string& savePath) {
    // Any value other than 1 or 2 is saved as V0, the same fallback as in ParseBytes.
    return WriteWith(savePath, versionFileType == 2 ? 2 : versionFileType == 1 ? 1 : 0);
}

void PatchVersionInfo::FoundMajorVersionLocalClear(const PatchVersionInfo& serVersionInfo) {
    constexpr const char* kTag = "TAG_MAJOR_VERSION_CLEAR";
    // The version last handled is kept in PlayerPrefs, so this runs once per major version: with 3
    // stored and a server at 4 the entries are marked and 4 is stored, and the next start returns
    // here.
    if (engine::PlayerPrefs::GetInt(kTag, 0) == serVersionInfo.Version) return;
    BundleInfoDict.ForEach([&](const std::string& key, const BundleInfoPtr& local) {
        if (key.find("platform_zkt/config.bytes") != std::string::npos) {
            BundleInfoPtr server = serVersionInfo.BundleInfoDict.Find(key);
            // Without a server entry the file cannot be shown to be unchanged: fetch it again.
            if (server && server->IntHash == local->IntHash &&
                (server->Hash.empty() || server->Hash == local->Hash))
                return;
        }
        // The entry stays in the list; only its branch number becomes one that no longer matches
        // the server's. The return above leaves just the lambda, so it spares that single entry.
        local->BranchVersion = -1;
    });
    // Stored after the loop, so a run that is interrupted earlier is repeated on the next start.
    engine::PlayerPrefs::SetInt(kTag, serVersionInfo.Version);
}

std::string PatchVersionInfo::DumpText() const {
    std::ostringstream o;
    o << "VersionFileFormat\t" << VersionFileFormat << "\n";
    o << "Version\t" << Version << "\nBranchVersion\t" << BranchVersion << "\nTotalSize\t" << TotalSize
      << "\nSoVersion\t" << SoVersion << "\nEntries\t" << BundleInfoDict.size() << "\n";
    if (keyBytes_) {
        char buf[16];
        // Shows just the first four key bytes as eight hex digits, enough to tell two lists apart
        // without printing the whole key.
        std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", (*keyBytes_)[0], (*keyBytes_)[1], (*keyBytes_)[2],
                      (*keyBytes_)[3]);
        o << "Key\t" << buf << "\n";
    }
    o << "# "
         "BranchPackage\tBranchVersion\tSizeBytes\tMd5\tIntMd5\tResourceName\tLoadType\tHash\tIntHash\tPackBy"
         "App\tIsDone"
         "\tResourceType\n";
    // Prints digests both as text and as integers, so lists read from different forms can be
    // compared line by line.
    BundleInfoDict.ForEach([&](const std::string&, const BundleInfoPtr& b) {
        o << b->BranchPackage << '\t' << b->BranchVersion << '\t' << b->SizeBytes << '\t' << b->Md5 << '\t'
          << b->IntMd5 << '\t' << b->ResourceName << '\t' << b->LoadType << '\t' << b->Hash << '\t'
          << b->IntHash << '\t' << b->PackByApp << '\t' << (b->IsDone ? 1 : 0) << '\t' << b->ResourceType
          << '\n';
    });
    return o.str();
}

}  // namespace angler
