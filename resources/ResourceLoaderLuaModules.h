// ResourceLoaderLuaModules: where the stages' module loaders find a Lua module's bytes.
//   Bundle form (bundle mode, every player): the packed Lua cache of the module's top folder and the
//   loose "<name as path>.luac.bytes", in the order UseLuaCache picks (cache first by default). A
//   loose file comes from the persistent copy (LocalSrcPath) when it is there, else from the package
//   copy (StreamingSrcPath) through a web request waited for on the spot; it opens with the
//   encrypted-file envelope under the last part of its path. No load type is asked for loose files.
//   Plain form (bundle mode off, the editor only): RootPath + "/a/b.lua.txt" as plain source, else
//   "/a/b.luac.bytes" enveloped; the caller's name is rewritten to the slash form.
// Install() hands these readers to the asset loaders (GetLuaModuleReaders) that the two facades own.
// Loose files above MaxLooseModuleSize() are refused with a warning rather than read.
// Main thread only. Does not: run chunks, cache loose files, or choose the stage's loader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace angler {

class ResourceLoaderLuaModules {
public:
    using Bytes = std::vector<uint8_t>;

    // Where the loose-file warning goes: the log facade (game stage) or the engine console (updater).
    enum class WarnTo { LogFacade, EngineConsole };

    // Bundle form. fileName is the dotted require name and stays unchanged.
    static std::optional<Bytes> BundleLoad(const std::string& fileName, WarnTo warnTo);
    // The persistent loose file exists, or the packed cache already holds the dotted name.
    static bool BundleExists(const std::string& fileName);
    // Plain form; fileName is rewritten with every '.' turned into '/'.
    static std::optional<Bytes> PlainLoad(std::string& fileName);
    static bool PlainExists(std::string& fileName);

    // Pieces of the search, public for the tests.
    static std::string SlashForm(const std::string& fileName);  // '.' -> '/'
    static std::string DotForm(const std::string& fileName);    // '/' -> '.'
    static std::string KeyPart(const std::string& slashForm);   // after the last '/' ('\' counts as '/')
    static std::optional<Bytes> FromPackedCache(const std::string& fileName);
    static std::optional<Bytes> FromLooseFile(const std::string& fileName, WarnTo warnTo);

    static constexpr uint64_t kDefaultMaxLooseModuleSize = uint64_t{64} << 20;
    static uint64_t MaxLooseModuleSize();
    static void SetMaxLooseModuleSize(uint64_t bytes);

    // Fills GetLuaModuleReaders() (the asset loaders' module readers) with the forms above. The
    // updater-stage facade marks its calls so that its warnings go to the engine console.
    static void Install();
    // Set while the updater-stage facade is reading a module.
    static WarnTo CurrentWarnTo();
    class ScopedWarnTo {
    public:
        explicit ScopedWarnTo(WarnTo to);
        ~ScopedWarnTo();
        ScopedWarnTo(const ScopedWarnTo&) = delete;
        ScopedWarnTo& operator=(const ScopedWarnTo&) = delete;

    private:
        WarnTo previous_;
    };
};

}  // namespace angler
