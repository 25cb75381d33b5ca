// Process: runs a program as a real child process and waits for it, the way the desktop host's
// command helpers need it: the program and its arguments as a vector (never one shell string, so an
// argument cannot change what runs), looked up on PATH when the name has no '/', a working folder,
// standard input closed at once (the child reads end-of-file), standard output and standard error
// on two pipes that are both drained until the child closes them (a child that writes much to
// either cannot stall), then the exit is awaited. Started with posix_spawn: nothing of this process
// but the standard streams reaches the child.
// Any thread; the call blocks until the child has ended. Does not: time the child out, run a
// shell, pass input, or open a window (there is none to open).
#pragma once

#include <string>
#include <vector>

namespace engine {

struct ProcessStartInfo {
    std::string fileName;
    std::vector<std::string> arguments;
    std::string workingDirectory;  // empty: the current folder
};

struct ProcessResult {
    bool started = false;
    std::string error;  // why it did not start or could not be waited for (empty otherwise)
    int exitCode = -1;  // the exit code; 128 + the signal number when a signal ended it
    std::string standardOutput;
    std::string standardError;
};

class Process {
public:
    static ProcessResult Run(const ProcessStartInfo& info);
};

}  // namespace engine
