// Shared by the update-pass benchmarks: a generated update tree (package, served roots and the
// listing of its generated files, made by testing/make-update-tree with the options given) under the
// system's temporary folder, served by a `resserve` child from one of its roots, and removed again
// when it goes. The tools are found from ANGLER_RESPACK / ANGLER_RESSERVE in the environment, then
// the paths the build gave, then the build's tools/ folder.
// Set up once per benchmark program, from its main thread. Does not: time anything, install anything.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchNet.h"

#ifndef ANGLER_RESPACK
#define ANGLER_RESPACK ""
#endif
#ifndef ANGLER_RESSERVE
#define ANGLER_RESSERVE ""
#endif

namespace angler::bench {

inline constexpr const char* kTreeVersion = "0.1";  // make-update-tree's default version and branch

inline std::string Program(const char* envName, const char* built, const char* name) {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv(envName); env != nullptr && *env != '\0') return env;
    if (*built != '\0') return built;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / name).string();
}

struct GeneratedFile {
    std::string name;
    int64_t size = 0;
};

struct UpdateTree {
    std::filesystem::path root;
    std::vector<GeneratedFile> files;
    ResserveChild server;
    std::string error;  // empty when the tree was made and its server runs

    // The tree goes to "angler-bench-<name>-<pid>"; `served` is the root the server serves.
    UpdateTree(const std::string& name, const std::string& options, const std::string& served) {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / ("angler-bench-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const std::string cmd = std::string(ANGLER_SOURCE_DIR) + "/testing/make-update-tree '" +
                                Program("ANGLER_RESPACK", ANGLER_RESPACK, "respack") + "' '" + root.string() +
                                "' " + options + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            error = "make-update-tree failed: " + cmd;
            return;
        }
        std::ifstream in(root / "files.txt");
        GeneratedFile f;
        int module = 0;
        while (in >> f.name >> f.size >> module) files.push_back(f);
        server.Start(Program("ANGLER_RESSERVE", ANGLER_RESSERVE, "resserve"), (root / served).string(), 96);
        if (server.port() == 0) error = "resserve did not start";
    }
    ~UpdateTree() {
        server.Stop();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    UpdateTree(const UpdateTree&) = delete;
    UpdateTree& operator=(const UpdateTree&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/"; }
    std::string FileUrl(const std::string& name) const { return BaseUrl() + kTreeVersion + "/" + name; }
    // Every generated file under `folder` with its listed size; empty when so, else the first problem.
    std::string Missing(const std::filesystem::path& folder) const {
        for (const auto& f : files) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(folder / f.name, ec);
            if (ec) return f.name + " missing";
            if (static_cast<int64_t>(size) != f.size) return f.name + " has the wrong size";
        }
        return {};
    }
};

}  // namespace angler::bench
