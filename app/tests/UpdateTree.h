// Shared pieces of the program-level update tests: a package and server tree made by
// testing/make-update-tree (and the second update path's pair, when asked for), the player's command line with an AppConfig JSON, a player child
// process that can be waited for with a bound or killed, and the installed-set check (every
// persistent entry of the saved local list is on disk with its listed size and MD5).
// Does not start servers (testing/Resserve.h does) or judge a pass's log (the tests do).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/util/MD5Helper.h"
#include "foundation/util/StringUtils.h"
#include "patch/PatchVersionInfo.h"
#include "testing/Files.h"
#include "testing/ProcessRun.h"

namespace angler::test {

struct GeneratedFile {
    std::string name;
    int64_t size = 0;
    int module = 0;
};

struct UpdateTree {
    std::string root;     // the folder make-update-tree wrote
    std::string package;  // root/pkg
    std::string server;   // root/server (the served root; the list is "0.1/Version.bytes")
    std::vector<GeneratedFile> files;
    // Made with --bundle-path: the second update path's package and served root (else empty).
    std::string bundlePackage;  // root/pkg-bundle
    std::string bundleServer;   // root/server-bundle (its list "0.1/Version.bytes" in that path's form)
    // The Windows player's persistent resource folder of the package (where the local list lives).
    std::string LocalSrc() const { return package + "/windows_ab/src"; }
    std::string LocalList() const { return LocalSrc() + "/ResourceList.bytes"; }
};

// Runs make-update-tree with `options` ("--files 200 --modules 2", ...). Throws when it fails.
inline UpdateTree MakeUpdateTree(const std::string& root, const std::string& options) {
    ProcessRun run = Exec(std::string(ANGLER_SOURCE_DIR) + "/testing/make-update-tree " + ANGLER_RESPACK + " " +
                          root + " " + options);
    if (run.code != 0) throw std::runtime_error("make-update-tree failed:\n" + run.output);
    UpdateTree t{root, root + "/pkg", root + "/server", {}, {}, {}};
    if (std::filesystem::is_directory(root + "/pkg-bundle")) {
        t.bundlePackage = root + "/pkg-bundle";
        t.bundleServer = root + "/server-bundle";
    }
    std::ifstream in(root + "/files.txt");
    GeneratedFile f;
    while (in >> f.name >> f.size >> f.module) t.files.push_back(f);
    return t;
}

// The Windows player's command line for `package` with the AppConfig JSON `json`
// ("AppConfig:" + Base64 + one trailing character).
inline std::string PlayerCommand(const std::string& package, const std::string& json) {
    return std::string(ANGLER_PLAYER) + " --package " + package + " --platform windows --fps 60 'AppConfig:" +
           Vmx::StringUtils::StringToBase64(json) + "\"'";
}

// A child process running a shell command with its output in a file; killed on destruction.
// Started with posix_spawn: the loopback servers' threads in this process allocate all the time,
// and a forked child that allocates before exec can hang on an allocator lock one of them holds.
// It inherits only its standard streams (no copies of the servers' sockets, so a connection a
// server closes does close).
class PlayerProcess {
public:
    PlayerProcess(const std::string& command, const std::string& outputFile) : outputFile_(outputFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        const std::string line = "exec " + command;
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()), nullptr};
        const int failed = posix_spawn(&pid_, "/bin/sh", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) throw std::runtime_error("posix_spawn failed");
    }
    ~PlayerProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool Running() {
        if (reaped_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            Reaped(status);
            return false;
        }
        return true;
    }
    // Waits up to `seconds`; the exit code, or -1 when it did not end (then it is killed).
    int Wait(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Running()) {
            if (std::chrono::steady_clock::now() > until) {
                Kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return code_;
    }
    void Kill() {
        if (reaped_) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        Reaped(status);
    }
    std::string Output() const {
        std::ifstream in(outputFile_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    void Reaped(int status) {
        reaped_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string outputFile_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int code_ = -1;
};

// Reads a saved list (format V0); null when it is missing or does not parse.
inline std::shared_ptr<PatchVersionInfo> ReadSavedList(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) return nullptr;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    auto list = std::make_shared<PatchVersionInfo>();
    return list->ParseBytes(bytes, 0) ? list : nullptr;
}

// Problems with the installed set: every entry of the saved local list with a persistent load type
// (not 0) that is done (an entry being replaced is marked not done and read from the package after
// a restart) must be a file under LocalSrc with its listed size and MD5. Empty when consistent.
inline std::vector<std::string> InstalledSetProblems(const UpdateTree& tree) {
    std::vector<std::string> problems;
    auto list = ReadSavedList(tree.LocalList());
    if (!list) return {"the local list " + tree.LocalList() + " is missing or does not parse"};
    list->BundleInfoDict.ForEach([&](const std::string& name, const BundleInfoPtr& e) {
        if (e->LoadType == 0 || !e->IsDone) return;
        const std::string path = tree.LocalSrc() + "/" + name;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) {
            problems.push_back(name + ": listed as installed but missing");
        } else if (static_cast<int64_t>(size) != e->SizeBytes) {
            problems.push_back(name + ": size " + std::to_string(size) + ", listed " + std::to_string(e->SizeBytes));
        } else if (MD5Helper::ComputeFileMD5(path, true) != e->Md5) {
            problems.push_back(name + ": MD5 differs from the list");
        }
    });
    return problems;
}

}  // namespace angler::test
