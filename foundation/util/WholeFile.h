// WholeFile: the one whole-file read for files that are configuration or lists (launcher fields,
// built-in assets, channel configuration, folder lists, cache records, version and resource lists,
// catalogues, journals, tool recipes). Each read names a cap and the file's size is checked against
// it before a byte is read, so a huge or sparse file is refused at once instead of filling memory;
// the refusal names the file, its size and the cap. Two caps are settings: kConfig (16 MiB by
// default) for configuration, kList (256 MiB) for lists; a reader with a cap of its own passes it.
// Any thread (the caps are atomics; set them before the readers start).
// Does not: follow addresses (web requests check a local address through CheckSize), strip a
// byte-order mark, or decide what a missing file means (the caller does; Missing() tells it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class WholeFile {
public:
    enum class Cap { Config, List };
    static constexpr uint64_t kDefaultConfigCap = uint64_t{16} << 20;
    static constexpr uint64_t kDefaultListCap = uint64_t{256} << 20;

    static uint64_t CapBytes(Cap cap);
    static void SetCapBytes(Cap cap, uint64_t bytes);
    static void ResetCaps();

    struct Result {
        std::optional<std::vector<uint8_t>> bytes;  // set on success
        std::string error;                          // why not, naming the file
        bool missing = false;                       // no such file (error says so too)
        explicit operator bool() const { return bytes.has_value(); }
    };
    static Result Read(std::string_view path, uint64_t capBytes);
    static Result Read(std::string_view path, Cap cap) { return Read(path, CapBytes(cap)); }
    // The same read as text (the bytes unchanged).
    static std::optional<std::string> ReadText(std::string_view path, uint64_t capBytes, std::string* error,
                                               bool* missing = nullptr);
    static std::optional<std::string> ReadText(std::string_view path, Cap cap, std::string* error,
                                               bool* missing = nullptr) {
        return ReadText(path, CapBytes(cap), error, missing);
    }

    // The refusal text when a regular file at path is larger than capBytes; none otherwise (a
    // missing or unreadable file is left to the read that follows).
    static std::optional<std::string> CheckSize(std::string_view path, uint64_t capBytes);
    static std::string TooLargeText(std::string_view path, uint64_t size, uint64_t capBytes);
};

}  // namespace angler
