// ProcessRun: runs a command line (a program of ours: angler, respack, resserve) through /bin/sh and
// collects its exit code and its standard output and error merged in the order written, for the
// tests that drive the programs themselves. Started with posix_spawn, so nothing of this process but
// the standard streams reaches the child (no fork of a process whose threads hold locks, no
// inherited sockets or files): standard input is the test's, output and error go to one pipe.
// Thread rule: any thread; the call blocks until the child has ended.
// Does not time the child out, pass it input, or keep output and error apart. Header-only (see
// TempDir.h).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace angler::test {

struct ProcessRun {
    int code = -1;       // the exit code; -1 when the child did not exit normally or did not start
    std::string output;  // standard output and error; why it did not start when it did not
};

inline ProcessRun Exec(const std::string& cmd) {
    ProcessRun r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        r.output = std::string("pipe failed: ") + std::strerror(errno);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::string shell = "/bin/sh", flag = "-c", line = cmd;
    char* argv[] = {shell.data(), flag.data(), line.data(), nullptr};
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        r.output = std::string("posix_spawn failed: ") + std::strerror(failed);
        return r;
    }
    std::array<char, 4096> buf{};
    for (;;) {
        const ssize_t n = ::read(fds[0], buf.data(), buf.size());
        if (n > 0) r.output.append(buf.data(), static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(fds[0]);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
    return r;
}

}  // namespace angler::test
