// respack: the resource packer. Makes and reads the system's resource files from the command line
// with the same code the game's readers use. Each subcommand is a file of its own beside this one;
// this file only lists and dispatches them. Every failure is one line on stderr (control bytes and
// bytes that are not UTF-8 escaped, so a damaged input cannot garble the terminal) and a non-zero
// exit: 1 bad input, 2 wrong usage.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/respack/Command.h"

namespace {

void PrintOverview() {
    std::printf("usage: respack COMMAND [ARGS...]\n\nCommands:\n");
    for (const auto& c : angler::tools::Commands()) std::printf("  %-10s %s\n", c.name, c.summary);
    std::printf("\n'respack COMMAND --help' describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace angler::tools;
    if (argc < 2) {
        std::fputs("respack: a command is needed (usage: respack COMMAND [ARGS...]; 'respack --help' lists the commands)\n",
                   stderr);
        return kExitUsage;
    }
    if (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        PrintOverview();
        return kExitOk;
    }
    const std::string name = argv[1];
    Args args(argv + 2, argv + argc);
    for (const auto& c : Commands()) {
        if (name != c.name) continue;
        try {
            return c.run(args);
        } catch (const CommandError& e) {
            std::string line = Printable(e.what());
            if (e.exitCode == kExitUsage) line += std::string(" (try 'respack ") + c.name + " --help')";
            std::fprintf(stderr, "respack %s: %s\n", c.name, line.c_str());
            return e.exitCode;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "respack %s: %s\n", c.name, Printable(e.what()).c_str());
            return kExitBadInput;
        }
    }
    std::fprintf(stderr, "respack: unknown command '%s' ('respack --help' lists the commands)\n",
                 Printable(name).c_str());
    return kExitUsage;
}
