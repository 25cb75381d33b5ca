#include "tools/respack/Command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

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

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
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
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path tmp = target;
    tmp += ".respack-tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw CommandError(kExitBadInput, "cannot write " + tmp.string() + ": " + std::strerror(errno));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw CommandError(kExitBadInput, "cannot write " + tmp.string());
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw CommandError(kExitBadInput, "cannot replace " + path + ": " + ec.message());
    }
}

}  // namespace angler::tools
