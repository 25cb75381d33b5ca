// respack lua: the Lua forms of the resource tree, over the same code the game's readers use
// (PackedLuaFile, PackedLuaFolder, Envelope): a folder's packed Lua file "config.bytes", its
// unpacking, loose modules as ".luac.bytes", and the startup script's bare ciphertext.
#include <cstdio>
#include <filesystem>

#include "foundation/crypto/Envelope.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/PackedLuaFolder.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack lua pack SRC_DIR OUT\n"
    "       respack lua packtree RES_ROOT OUT_ROOT\n"
    "       respack lua unpack IN OUT_DIR\n"
    "       respack lua modules SRC_DIR OUT_DIR\n"
    "       respack lua startup --name NAME IN OUT\n"
    "\n"
    "pack     packs every .lua / .lua.txt below SRC_DIR (one top-level resource folder) into its\n"
    "         packed Lua file: records named by the path relative to SRC_DIR with '/' as '.',\n"
    "         in name order, in the LZMA container, in the envelope.\n"
    "packtree packs each top-level folder of RES_ROOT that holds sources into\n"
    "         OUT_ROOT/<folder>/config.bytes.\n"
    "unpack   writes each record of a packed Lua file as OUT_DIR/<name as path>.lua; a damaged or\n"
    "         wrongly keyed file is refused with exit code 1.\n"
    "modules  writes each source below SRC_DIR as OUT_DIR/<path>.luac.bytes, enveloped under the\n"
    "         last part of its module name (the loose-module form).\n"
    "startup  enciphers the startup script IN under the key of logical name NAME, with no header.\n";

int Run(const Args& args) {
    ParsedArgs p(args, {"--name"}, {});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    const auto& pos = p.positional();
    if (pos.size() != 3) UsageError("expected an action and two paths");
    const std::string& action = pos[0];
    try {
        if (action == "pack") {
            auto records = PackedLuaFolder::ReadSources(pos[1]);
            WriteWholeFile(pos[2], PackedLuaFile::Pack(records));
            std::printf("%zu modules\n", records.size());
            return kExitOk;
        }
        if (action == "packtree") {
            size_t folders = 0;
            for (const auto& e : std::filesystem::directory_iterator(pos[1])) {
                if (!e.is_directory()) continue;
                auto records = PackedLuaFolder::ReadSources(e.path().string());
                if (records.empty()) continue;
                std::filesystem::path out = std::filesystem::path(pos[2]) / e.path().filename() / PackedLuaFile::kFileName;
                std::filesystem::create_directories(out.parent_path());
                WriteWholeFile(out.string(), PackedLuaFile::Pack(records));
                std::printf("%s: %zu modules\n", e.path().filename().string().c_str(), records.size());
                ++folders;
            }
            std::printf("%zu folders\n", folders);
            return kExitOk;
        }
        if (action == "unpack") {
            std::string error;
            auto data = PackedLuaFile::Unpack(ReadWholeFile(pos[1]), &error);
            if (!data) InputError(pos[1] + ": " + error);
            std::vector<PackedLuaFile::Record> records;
            auto result = PackedLuaFile::ParseRecords(*data, [&](std::string_view name, std::span<const uint8_t> c) {
                records.push_back({std::string(name), std::vector<uint8_t>(c.begin(), c.end())});
                return true;
            });
            if (result.status == PackedLuaFile::ParseStatus::Truncated) {
                InputError(pos[1] + ": truncated record at byte " + std::to_string(result.offset));
            }
            PackedLuaFolder::WriteSources(records, pos[2]);
            std::printf("%zu modules\n", records.size());
            return kExitOk;
        }
        if (action == "modules") {
            std::printf("%zu modules\n", PackedLuaFolder::WriteLooseModules(pos[1], pos[2]));
            return kExitOk;
        }
        if (action == "startup") {
            auto name = p.Value("--name");
            if (!name || name->empty()) UsageError("--name NAME is required (the startup script's logical name)");
            WriteWholeFile(pos[2], Envelope::Seal(ReadWholeFile(pos[1]), *name, false));
            return kExitOk;
        }
    } catch (const CommandError&) {
        throw;
    } catch (const std::exception& e) {
        InputError(e.what());
    }
    UsageError("unknown action '" + action + "'");
}

}  // namespace

RESPACK_COMMAND(lua, "lua", "pack, unpack and encipher Lua sources", kHelp, Run);

}  // namespace angler::tools
