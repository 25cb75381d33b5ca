// Windows shell fake: records operations, moves recycled files aside.
#include "engine/win32/Shell.h"

#include <filesystem>
#include <mutex>

namespace engine::win32 {

namespace {
namespace fs = std::filesystem;

struct State {
    std::mutex m;
    std::vector<ShellFake::Call> calls;
    std::vector<std::string> recycled;
    std::string bin;
    uint64_t counter = 0;
};
State& S() {
    static State s;
    return s;
}

std::vector<std::string> SplitZeros(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\0', start);
        if (end == std::string::npos) end = list.size();
        if (end == start) break;  // the double zero ends the list
        out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string BinFolder(State& s) {
    if (s.bin.empty()) return (fs::temp_directory_path() / "angler_recycle_bin").string();
    return s.bin;
}
}  // namespace

int SHFileOperation(SHFILEOPSTRUCT& op) {
    State& s = S();
    std::lock_guard lock(s.m);
    ShellFake::Call call{op.wFunc, op.fFlags, SplitZeros(op.pFrom), 0};
    if (op.wFunc != FO_DELETE) {
        call.result = 0x78;
        s.calls.push_back(call);
        return call.result;
    }
    for (const auto& path : call.from) {
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            call.result = 2;
            continue;
        }
        if ((op.fFlags & FOF_ALLOWUNDO) != 0) {
            fs::path bin = BinFolder(s);
            fs::create_directories(bin, ec);
            fs::path target = bin / (std::to_string(++s.counter) + "_" + fs::path(path).filename().string());
            fs::rename(path, target, ec);
            if (ec) {
                fs::copy_file(path, target, fs::copy_options::overwrite_existing, ec);
                if (!ec) fs::remove(path, ec);
            }
            if (ec) {
                call.result = 5;
                continue;
            }
            s.recycled.push_back(path);
        } else {
            fs::remove_all(path, ec);
            if (ec) call.result = 5;
        }
    }
    op.fAnyOperationsAborted = false;
    s.calls.push_back(call);
    return call.result;
}

std::vector<ShellFake::Call> ShellFake::Calls() {
    std::lock_guard lock(S().m);
    return S().calls;
}

std::vector<std::string> ShellFake::Recycled() {
    std::lock_guard lock(S().m);
    return S().recycled;
}

std::string ShellFake::RecycleBinFolder() {
    std::lock_guard lock(S().m);
    return BinFolder(S());
}

void ShellFake::SetRecycleBinFolder(std::string folder) {
    std::lock_guard lock(S().m);
    S().bin = std::move(folder);
}

void ShellFake::Reset() {
    std::lock_guard lock(S().m);
    S().calls.clear();
    S().recycled.clear();
    S().bin.clear();
    S().counter = 0;
}

}  // namespace engine::win32
