// Lua module readers of the two stages (see ResourceLoaderLuaModules.h).
#include "resources/ResourceLoaderLuaModules.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Debug.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/log/Log.h"
#include "foundation/net/WebRequestUtility.h"
#include "resources/AssetLoader.h"
#include "resources/ResourceLoaderConfig.h"
#include "shell/script/LuaCache.h"

namespace angler {

namespace {

uint64_t& MaxLoose() {
    static uint64_t bytes = ResourceLoaderLuaModules::kDefaultMaxLooseModuleSize;
    return bytes;
}

ResourceLoaderLuaModules::WarnTo& CurrentWarn() {
    static ResourceLoaderLuaModules::WarnTo to = ResourceLoaderLuaModules::WarnTo::LogFacade;
    return to;
}

void Warn(ResourceLoaderLuaModules::WarnTo to, const std::string& text) {
    if (to == ResourceLoaderLuaModules::WarnTo::LogFacade)
        Log::Warn(text);
    else
        engine::Debug::LogWarning(text);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Whole file, refusing anything above the size limit. Empty optional with *error on a failure.
std::optional<std::vector<uint8_t>> ReadLocalFile(const std::string& path, std::string* error) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        *error = ec.message();
        return std::nullopt;
    }
    if (size > MaxLoose()) {
        *error = "file of " + std::to_string(size) + " bytes is above the module size limit";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))) {
        *error = "cannot read the file";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> OpenModule(const std::vector<uint8_t>& file, const std::string& slashForm,
                                               const std::string& address, ResourceLoaderLuaModules::WarnTo to) {
    auto plain = Envelope::Open(file, ResourceLoaderLuaModules::KeyPart(slashForm));
    if (!plain) {
        // A damaged or wrongly keyed module is no module: the next source (or require's error) follows.
        Warn(to, "load assetname error:" + address + "   the file does not decipher");
        return std::nullopt;
    }
    return plain;
}

}  // namespace

std::string ResourceLoaderLuaModules::SlashForm(const std::string& fileName) {
    std::string s = fileName;
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

std::string ResourceLoaderLuaModules::DotForm(const std::string& fileName) {
    std::string s = fileName;
    for (char& c : s)
        if (c == '/') c = '.';
    return s;
}

std::string ResourceLoaderLuaModules::KeyPart(const std::string& slashForm) {
    std::string s = slashForm;
    for (char& c : s)
        if (c == '\\') c = '/';
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

uint64_t ResourceLoaderLuaModules::MaxLooseModuleSize() { return MaxLoose(); }
void ResourceLoaderLuaModules::SetMaxLooseModuleSize(uint64_t bytes) { MaxLoose() = bytes; }

std::optional<ResourceLoaderLuaModules::Bytes> ResourceLoaderLuaModules::FromPackedCache(const std::string& fileName) {
    const std::vector<uint8_t>* bytes = LuaCache::Get(DotForm(fileName));
    if (!bytes) return std::nullopt;
    return *bytes;
}

std::optional<ResourceLoaderLuaModules::Bytes> ResourceLoaderLuaModules::FromLooseFile(const std::string& fileName,
                                                                                        WarnTo warnTo) {
    const std::string slash = SlashForm(fileName);
    const std::string local = ResourceLoaderConfig::LocalSrcPath() + "/" + slash + ".luac.bytes";
    if (IsRegularFile(local)) {
        std::string error;
        auto file = ReadLocalFile(local, &error);
        if (!file) {
            Warn(warnTo, "load assetname error:" + local + "   " + error);
            return std::nullopt;
        }
        return OpenModule(*file, slash, local, warnTo);
    }
    const std::string address = ResourceLoaderConfig::StreamingSrcPath() + "/" + slash + ".luac.bytes";
    WebRequestUtility::BytesResult r = WebRequestUtility::GetBytes(address);
    if (r.error && !r.error->empty()) {
        Warn(warnTo, "load assetname error:" + address + "   " + *r.error);
        return std::nullopt;
    }
    if (!r.bytes) return std::nullopt;
    if (r.bytes->size() > MaxLoose()) {
        Warn(warnTo, "load assetname error:" + address + "   file of " + std::to_string(r.bytes->size()) +
                         " bytes is above the module size limit");
        return std::nullopt;
    }
    return OpenModule(*r.bytes, slash, address, warnTo);
}

std::optional<ResourceLoaderLuaModules::Bytes> ResourceLoaderLuaModules::BundleLoad(const std::string& fileName,
                                                                                     WarnTo warnTo) {
    if (ResourceLoaderConfig::UseLuaCache()) {
        if (auto b = FromPackedCache(fileName)) return b;
        return FromLooseFile(fileName, warnTo);
    }
    if (auto b = FromLooseFile(fileName, warnTo)) return b;
    return FromPackedCache(fileName);
}

bool ResourceLoaderLuaModules::BundleExists(const std::string& fileName) {
    const std::string local = ResourceLoaderConfig::LocalSrcPath() + "/" + SlashForm(fileName) + ".luac.bytes";
    if (IsRegularFile(local)) return true;
    return LuaCache::ContainsKey(DotForm(fileName));
}

std::optional<ResourceLoaderLuaModules::Bytes> ResourceLoaderLuaModules::PlainLoad(std::string& fileName) {
    fileName = SlashForm(fileName);
    const std::string source = ResourceLoaderConfig::RootPath() + "/" + fileName + ".lua.txt";
    std::string error;
    if (IsRegularFile(source)) {
        auto text = ReadLocalFile(source, &error);
        if (!text) engine::Debug::LogWarning("load assetname error:" + source + "   " + error);
        return text;
    }
    const std::string packed = ResourceLoaderConfig::RootPath() + "/" + fileName + ".luac.bytes";
    if (!IsRegularFile(packed)) {
        engine::Debug::Log("can't find " + packed);
        return std::nullopt;
    }
    auto file = ReadLocalFile(packed, &error);
    if (!file) {
        engine::Debug::LogWarning("load assetname error:" + packed + "   " + error);
        return std::nullopt;
    }
    return OpenModule(*file, fileName, packed, WarnTo::EngineConsole);
}

bool ResourceLoaderLuaModules::PlainExists(std::string& fileName) {
    fileName = SlashForm(fileName);
    const std::string base = ResourceLoaderConfig::RootPath() + "/" + fileName;
    return IsRegularFile(base + ".lua.txt") || IsRegularFile(base + ".luac.bytes");
}

ResourceLoaderLuaModules::WarnTo ResourceLoaderLuaModules::CurrentWarnTo() { return CurrentWarn(); }

ResourceLoaderLuaModules::ScopedWarnTo::ScopedWarnTo(WarnTo to) : previous_(CurrentWarn()) { CurrentWarn() = to; }
ResourceLoaderLuaModules::ScopedWarnTo::~ScopedWarnTo() { CurrentWarn() = previous_; }

void ResourceLoaderLuaModules::Install() {
    LuaModuleReaders& r = GetLuaModuleReaders();
    r.bundleLoad = [](std::string& name) { return BundleLoad(name, CurrentWarnTo()); };
    r.bundleExists = [](std::string& name) { return BundleExists(name); };
    r.plainLoad = [](std::string& name) { return PlainLoad(name); };
    r.plainExists = [](std::string& name) { return PlainExists(name); };
}

}  // namespace angler
