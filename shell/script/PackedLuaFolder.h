// PackedLuaFolder: between a folder of Lua sources and the resource forms the readers use
// (respack's lua subcommand runs on it). Sources are files ending ".lua" or ".lua.txt"; a source's
// module name is its path relative to the folder with '/' turned into '.' and the extension dropped
// (ui/panel.lua -> "ui.panel"). Records are written in name order, so packing is reproducible.
// Names from a packed file are checked before they become paths: no separators, no empty parts,
// nothing outside the output folder. Errors throw std::runtime_error with the offending name.
#pragma once

#include <string>
#include <vector>

#include "shell/script/PackedLuaFile.h"

namespace angler {

class PackedLuaFolder {
public:
    // Every source below dir, as records in name order.
    static std::vector<PackedLuaFile::Record> ReadSources(const std::string& dir);
    // Writes each record as dir/<name with '.' as '/'>.lua (folders created).
    static void WriteSources(const std::vector<PackedLuaFile::Record>& records, const std::string& dir);
    // Writes each source below srcDir as outDir/<path>.luac.bytes, enveloped under the last part
    // of its module name (the loose-module form). Answers how many files were written.
    static size_t WriteLooseModules(const std::string& srcDir, const std::string& outDir);
    // "ui.panel" -> "ui/panel"; throws for a name that is not a safe relative module name.
    static std::string SlashForm(const std::string& name);
    // The logical name a loose module is enveloped under: its last dotted part ("ui.panel" -> "panel").
    static std::string LooseKeyName(const std::string& name);
};

}  // namespace angler
