// PlayerPrefs: the in-memory set and its file. File layout (little-endian):
//   "APRF" magic, u32 version 1, u32 entry count,
//   entries: u8 type (1 int, 2 float, 3 string), u32 key length, key bytes,
//            value (i32 | f32 bits | u32 length + bytes),
//   u64 FNV-1a of every byte before it.
// Anything short, long or failing the checksum is damaged and reads as empty.
#include "engine/core/PlayerPrefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace engine {
namespace {

using Value = std::variant<int32_t, float, std::string>;

struct Prefs {
    std::mutex mutex;
    bool loaded = false;
    bool dirty = false;
    std::string loadedPath;
    std::map<std::string, Value> values;
};

Prefs& P() {
    static Prefs p;
    return p;
}

constexpr char kFileName[] = "playerprefs.dat";
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxLength = 64u << 20;

uint64_t Fnv1a(const std::string& data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

struct Reader {
    const std::string& data;
    size_t pos = 0;
    size_t end;
    bool ok = true;
    bool Take(size_t n) {
        if (!ok || end - pos < n) return ok = false;
        return true;
    }
    uint32_t U32() {
        if (!Take(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(data[pos + i])) << (8 * i);
        pos += 4;
        return v;
    }
    uint8_t U8() {
        if (!Take(1)) return 0;
        return static_cast<uint8_t>(data[pos++]);
    }
    std::string Bytes(size_t n) {
        if (n > kMaxLength || !Take(n)) {
            ok = false;
            return {};
        }
        std::string s = data.substr(pos, n);
        pos += n;
        return s;
    }
};

std::string Encode(const std::map<std::string, Value>& values) {
    std::string out = "APRF";
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        out.push_back(static_cast<char>(value.index() + 1));
        PutU32(out, static_cast<uint32_t>(key.size()));
        out += key;
        if (auto* i = std::get_if<int32_t>(&value)) {
            PutU32(out, static_cast<uint32_t>(*i));
        } else if (auto* f = std::get_if<float>(&value)) {
            uint32_t bits;
            std::memcpy(&bits, f, 4);
            PutU32(out, bits);
        } else {
            const auto& s = std::get<std::string>(value);
            PutU32(out, static_cast<uint32_t>(s.size()));
            out += s;
        }
    }
    PutU64(out, Fnv1a(out, out.size()));
    return out;
}

// False when damaged.
bool Decode(const std::string& data, std::map<std::string, Value>& out) {
    if (data.size() < 4 + 4 + 4 + 8 || data.compare(0, 4, "APRF") != 0) return false;
    size_t body = data.size() - 8;
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= uint64_t(static_cast<unsigned char>(data[body + i])) << (8 * i);
    if (stored != Fnv1a(data, body)) return false;
    Reader r{data, 4, body};
    if (r.U32() != kVersion) return false;
    uint32_t count = r.U32();
    std::map<std::string, Value> values;
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        uint8_t type = r.U8();
        std::string key = r.Bytes(r.U32());
        if (!r.ok) break;
        switch (type) {
            case 1: values[key] = static_cast<int32_t>(r.U32()); break;
            case 2: {
                uint32_t bits = r.U32();
                float f;
                std::memcpy(&f, &bits, 4);
                values[key] = f;
                break;
            }
            case 3: values[key] = r.Bytes(r.U32()); break;
            default: return false;
        }
    }
    if (!r.ok || r.pos != body) return false;
    out = std::move(values);
    return true;
}

std::string PathNow() {
    return (std::filesystem::path(Application::persistentDataPath()) / kFileName).string();
}

// With the lock held: makes sure the set read from the current folder is in memory.
void EnsureLoaded(Prefs& p) {
    std::string path = PathNow();
    if (p.loaded && p.loadedPath == path) return;
    p.loaded = true;
    p.dirty = false;
    p.loadedPath = path;
    p.values.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // no file yet: empty
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!Decode(ss.str(), p.values)) {
        p.values.clear();
        Debug::LogError("PlayerPrefs: the file '" + path + "' is damaged; starting with empty preferences");
    }
}

// The engine sits below the foundation, so it keeps this writer of its own instead of AtomicFile.
bool WriteAtomically(const std::string& path, const std::string& data) {
    std::error_code ec;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

template <class T>
void Set(const std::string& key, T value) {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    EnsureLoaded(p);
    p.values[key] = std::move(value);
    p.dirty = true;
}

template <class T>
T Get(const std::string& key, const T& def) {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    EnsureLoaded(p);
    auto it = p.values.find(key);
    if (it == p.values.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int32_t value) { Set<int32_t>(key, value); }
int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) { return Get<int32_t>(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set<float>(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Get<float>(key, defaultValue); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set<std::string>(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    EnsureLoaded(p);
    return p.values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    EnsureLoaded(p);
    p.dirty |= p.values.erase(key) != 0;
}

void PlayerPrefs::DeleteAll() {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    EnsureLoaded(p);
    p.dirty |= !p.values.empty();
    p.values.clear();
}

bool PlayerPrefs::Save() {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    EnsureLoaded(p);
    if (!WriteAtomically(p.loadedPath, Encode(p.values))) {
        Debug::LogError("PlayerPrefs: could not write '" + p.loadedPath + "': " + std::strerror(errno));
        return false;
    }
    p.dirty = false;
    return true;
}

bool PlayerPrefs::HasUnsavedChanges() {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    return p.loaded && p.dirty && p.loadedPath == PathNow();
}

void PlayerPrefs::Reload() {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    p.loaded = false;
    p.dirty = false;
    p.values.clear();
}

std::string PlayerPrefs::FilePath() { return PathNow(); }

}  // namespace engine
