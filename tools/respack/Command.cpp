// respack's shared helpers: the command registry, option parsing, whole-file reads and writes, the
// printable form of error texts.
#include "tools/respack/Command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/util/AtomicFile.h"

namespace angler::tools {

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

bool RegisterCommand(const Command& command) {
    Commands().push_back(command);
    return true;
}

void UsageError(const std::string& message) { throw CommandError(kExitUsage, message); }
void InputError(const std::string& message) { throw CommandError(kExitBadInput, message); }

ParsedArgs::ParsedArgs(const Args& args, const std::vector<std::string>& valueOptions,
                       const std::vector<std::string>& flags) {
    auto in = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help_ = true;
        } else if (in(valueOptions, a)) {
            if (i + 1 >= args.size()) UsageError(a + " needs a value");
            values_.emplace_back(a, args[++i]);
        } else if (in(flags, a)) {
            flags_.push_back(a);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            UsageError("unknown option " + a);
        } else {
            positional_.push_back(a);
        }
    }
}

bool ParsedArgs::Has(const std::string& flag) const {
    return std::find(flags_.begin(), flags_.end(), flag) != flags_.end();
}

std::optional<std::string> ParsedArgs::Value(const std::string& option) const {
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->first == option) return it->second;
    return std::nullopt;
}

std::string Printable(std::string_view text) {
    std::string out;
    auto hex = [&out](unsigned char c) {
        static const char* digits = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            hex(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence (shortest form, no surrogates, up to U+10FFFF) is kept.
        size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        bool whole = n > 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (whole && n >= 3) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 >= 0xa0) || (c == 0xf0 && c1 < 0x90) ||
                (c == 0xf4 && c1 >= 0x90))
                whole = false;
        }
        if (!whole) {
            hex(c);
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::array<uint8_t, 4> ParseHexKey(const std::optional<std::string>& hex, const std::array<uint8_t, 4>& fallback) {
    if (!hex) return fallback;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<uint8_t, 4> key{};
    if (hex->size() != 8) UsageError("--key takes 8 hex digits");
    for (size_t i = 0; i < 4; ++i) {
        const int hi = value((*hex)[i * 2]), lo = value((*hex)[i * 2 + 1]);
        if (hi < 0 || lo < 0) UsageError("--key takes 8 hex digits");
        key[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::error_code dirError;
    if (std::filesystem::is_directory(path, dirError)) InputError("cannot read " + path + ": it is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) InputError("cannot read " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) InputError("cannot read " + path);
    return bytes;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, WholeFile::Cap cap) {
    auto read = WholeFile::Read(path, cap);
    if (!read) InputError(read.error);
    return std::move(*read.bytes);
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (AtomicFile::Error e = AtomicFile::Write(path, bytes, AtomicFile::Folders::MustExist))
        throw CommandError(kExitBadInput, *e);
}

}  // namespace angler::tools
