// Shared by the download benchmarks: the `resserve` program as a child process on 127.0.0.1 (its
// port read from its first line), the calling thread's CPU time (a frame's own work, without the
// time the scheduler took away), and a curl config file fetching URLs to files, for
// `curl --parallel -K FILE` runs against the same server.
// Does not time anything itself.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace angler::bench {

class ResserveChild {
public:
    ResserveChild() = default;
    ~ResserveChild() { Stop(); }
    ResserveChild(const ResserveChild&) = delete;
    ResserveChild& operator=(const ResserveChild&) = delete;

    // Serves `root` with `threads` workers; port() stays 0 when it did not start.
    void Start(const std::string& program, const std::string& root, int threads) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string threadArg = std::to_string(threads);
            ::execl(program.c_str(), "resserve", "--root", root.c_str(), "--port", "0", "--threads",
                    threadArg.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* in = ::fdopen(out[0], "r");
        char line[256];
        if (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
            const char* colon = std::strrchr(line, ':');
            if (colon != nullptr) port_ = std::atoi(colon + 1);
        }
        if (in != nullptr) std::fclose(in);
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

inline double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// (url, output path) pairs as a curl config file.
inline void WriteCurlConfig(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fetches) {
    std::ofstream cfg(path);
    for (const auto& [url, output] : fetches) cfg << "url = \"" << url << "\"\noutput = \"" << output << "\"\n";
}

}  // namespace angler::bench
