// PackedLuaFile: the packed Lua file "config.bytes" of one top-level resource folder, shared by the
// reader (LuaCache) and the writer (respack lua pack). From the outside in: the encrypted-file
// envelope under kKeyName, the LZMA container, then records back to back until the data ends:
//   name     7-bit encoded UTF-8 byte length (low group first), then the UTF-8 bytes; the module's
//            dotted name relative to the folder (folder/a/b is stored as "a.b")
//   length   int32 little-endian, the content's byte count
//   content  the module's chunk, unchanged
// Parsing is bounds-checked: a record that runs past the end, a negative length or an overlong
// 7-bit integer stops the parse with Truncated. Does not read files or log.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class PackedLuaFile {
public:
    // The logical name every packed Lua file is enveloped under (one for all of them).
    static constexpr std::string_view kKeyName = "lua_config";
    static constexpr std::string_view kFileName = "config.bytes";

    struct Record {
        std::string name;
        std::vector<uint8_t> content;
    };

    enum class ParseStatus { Complete, Stopped, Truncated };
    struct ParseResult {
        ParseStatus status = ParseStatus::Complete;
        size_t offset = 0;  // where parsing ended (the bad record's start when truncated)
        size_t records = 0;
    };
    // Calls onRecord for each record in order; a false answer stops the parse (Stopped).
    using RecordFn = std::function<bool(std::string_view name, std::span<const uint8_t> content)>;
    static ParseResult ParseRecords(std::span<const uint8_t> data, const RecordFn& onRecord);

    // The records back to back (no container, no envelope).
    static std::vector<uint8_t> WriteRecords(const std::vector<Record>& records);
    // The whole file: records, LZMA container, envelope.
    static std::vector<uint8_t> Pack(const std::vector<Record>& records);
    // Opens the envelope and the container; none when either fails (message in *error).
    static std::optional<std::vector<uint8_t>> Unpack(std::span<const uint8_t> file, std::string* error = nullptr);
};

}  // namespace angler
