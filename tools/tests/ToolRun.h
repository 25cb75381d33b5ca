// Runs a tool program (respack, resserve) from the tools' tests: its exit code, and its standard
// output and standard error apart, so a test can say what each stream holds. Builds on the merged
// runner of the program tests (testing/ProcessRun.h); standard error goes through a file in a
// folder of its own, removed when the run ends.
// Thread rule: any thread; each run owns its folder.
// Does not: time a run out, feed standard input, or find the programs (the build gives their paths:
// ANGLER_RESPACK, ANGLER_RESSERVE).
#pragma once

#include <string>

#include "testing/ProcessRun.h"
#include "testing/TempDir.h"

namespace angler::test {

struct ToolRun {
    int code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// `text` as one shell word.
inline std::string ShellWord(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `commandLine` (a shell command line: quote paths with ShellWord).
inline ToolRun RunTool(const std::string& commandLine) {
    TempDir scratch("angler-toolrun");
    const std::string errFile = scratch.Join("stderr");
    // Exec sends standard error to the pipe after the whole line; the inner group's own redirection
    // holds for the command.
    ProcessRun merged = Exec("{ { " + commandLine + " ; } 2>" + ShellWord(errFile) + " ; }");
    ToolRun r;
    r.code = merged.code;
    r.out = merged.output;
    r.err = scratch.Exists("stderr") ? scratch.ReadFile("stderr") : std::string();
    return r;
}

// The number of lines in `text` (a last line without a newline counts).
inline size_t LineCount(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n + (!text.empty() && text.back() != '\n');
}

}  // namespace angler::test
