// respack's subcommand registry and the small helpers every subcommand shares (argument parsing,
// whole-file reads, atomic writes, error exits). Each subcommand lives in its own file and
// registers itself with RESPACK_COMMAND; main.cpp only dispatches. Exit codes: 0 done, 1 bad input
// (damaged file, wrong key, a folder where a file belongs), 2 wrong usage.
// Thread rule: the program's one thread (registration runs before main).
// Does not print: failures are thrown as CommandError and main.cpp prints them, one line each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/WholeFile.h"

namespace angler::tools {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* summary;  // one line for `respack --help`
    const char* help;     // the full text for `respack NAME --help`
    int (*run)(const Args& args);  // args after the command name
};

std::vector<Command>& Commands();
bool RegisterCommand(const Command& command);

#define RESPACK_COMMAND(id, ...) \
    static const bool respack_registered_##id = ::angler::tools::RegisterCommand(::angler::tools::Command{__VA_ARGS__})

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

// Thrown by helpers; main prints "respack: <message>" and exits with the code.
struct CommandError : std::runtime_error {
    CommandError(int code, const std::string& message) : std::runtime_error(message), exitCode(code) {}
    int exitCode;
};

[[noreturn]] void UsageError(const std::string& message);
[[noreturn]] void InputError(const std::string& message);

// Options of the form --flag or --name VALUE, in any position; the rest stay positional.
class ParsedArgs {
public:
    ParsedArgs(const Args& args, const std::vector<std::string>& valueOptions, const std::vector<std::string>& flags);
    bool Has(const std::string& flag) const;
    std::optional<std::string> Value(const std::string& option) const;
    const Args& positional() const { return positional_; }
    bool help() const { return help_; }

private:
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> flags_;
    Args positional_;
    bool help_ = false;
};

// `text` fit for one line on a terminal: control bytes and bytes that are not part of valid UTF-8
// become \xHH (UTF-8 text, Chinese included, stays as it is).
std::string Printable(std::string_view text);

// The 4-byte key of `--key HEX` (exactly 8 hex digits); absent: `fallback`. Anything else is a
// usage error.
std::array<uint8_t, 4> ParseHexKey(const std::optional<std::string>& hex, const std::array<uint8_t, 4>& fallback);

// A folder, or a file that cannot be read, is an input error naming the path.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// For inputs that are lists, recipes or configuration: refused (InputError naming the file, its size
// and the cap) by the file's size before it is read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, WholeFile::Cap cap);
// Writes through AtomicFile (temporary file beside the target, flush, rename), so a failed run
// never leaves a half-written output.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace angler::tools
