// Runs a command line (the angler or respack program) and collects its exit code and its merged
// standard output and error, for the tests that drive the programs themselves.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace angler::test {

struct ProcessRun {
    int code = -1;
    std::string output;
};

inline ProcessRun Exec(const std::string& cmd) {
    ProcessRun r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace angler::test
