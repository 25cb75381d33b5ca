// PackedLuaFolder: source discovery, safe names, loose-module writing.
#include "shell/script/PackedLuaFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "foundation/crypto/Envelope.h"
#include "foundation/util/AtomicFile.h"

namespace fs = std::filesystem;

namespace angler {

namespace {

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    if (AtomicFile::Error e = AtomicFile::Write(p.string(), bytes)) throw std::runtime_error(*e);
}

struct Source {
    std::string name;
    fs::path path;
};

std::vector<Source> FindSources(const std::string& dir) {
    if (!fs::is_directory(dir)) throw std::runtime_error("not a folder: " + dir);
    std::vector<Source> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string rel = fs::relative(e.path(), dir).generic_string();
        std::string stem;
        if (EndsWith(rel, ".lua.txt")) stem = rel.substr(0, rel.size() - 8);
        else if (EndsWith(rel, ".lua")) stem = rel.substr(0, rel.size() - 4);
        else continue;
        if (stem.find('.') != std::string::npos) {
            throw std::runtime_error("a point in a source path makes its module name ambiguous: " + rel);
        }
        std::string name = stem;
        std::replace(name.begin(), name.end(), '/', '.');
        PackedLuaFolder::SlashForm(name);  // validates
        out.push_back({name, e.path()});
    }
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i].name == out[i - 1].name) {
            throw std::runtime_error("two sources give the module name " + out[i].name + ": " +
                                     out[i - 1].path.string() + " and " + out[i].path.string());
        }
    }
    return out;
}

}  // namespace

std::string PackedLuaFolder::SlashForm(const std::string& name) {
    if (name.empty()) throw std::runtime_error("empty module name");
    std::string out;
    size_t start = 0;
    while (true) {
        size_t dot = name.find('.', start);
        std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.find_first_of("/\\:") != std::string::npos || part.find('\0') != std::string::npos) {
            throw std::runtime_error("unsafe module name: " + name);
        }
        if (!out.empty()) out += '/';
        out += part;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

std::string PackedLuaFolder::LooseKeyName(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::vector<PackedLuaFile::Record> PackedLuaFolder::ReadSources(const std::string& dir) {
    std::vector<PackedLuaFile::Record> records;
    for (const auto& s : FindSources(dir)) records.push_back({s.name, ReadAll(s.path)});
    return records;
}

void PackedLuaFolder::WriteSources(const std::vector<PackedLuaFile::Record>& records, const std::string& dir) {
    for (const auto& r : records) WriteAll(fs::path(dir) / (SlashForm(r.name) + ".lua"), r.content);
}

size_t PackedLuaFolder::WriteLooseModules(const std::string& srcDir, const std::string& outDir) {
    size_t n = 0;
    for (const auto& s : FindSources(srcDir)) {
        auto bytes = ReadAll(s.path);
        WriteAll(fs::path(outDir) / (SlashForm(s.name) + ".luac.bytes"), Envelope::Seal(bytes, LooseKeyName(s.name), true));
        ++n;
    }
    return n;
}

}  // namespace angler
