// respack: the resource packer. Makes and reads the system's resource files from the command line
// with the same code the game's readers use. Each subcommand is a file of its own beside this one;
// this file only lists and dispatches them.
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
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        PrintOverview();
        return argc < 2 ? kExitUsage : kExitOk;
    }
    const std::string name = argv[1];
    Args args(argv + 2, argv + argc);
    for (const auto& c : Commands()) {
        if (name != c.name) continue;
        try {
            return c.run(args);
        } catch (const CommandError& e) {
            std::fprintf(stderr, "respack %s: %s\n", c.name, e.what());
            if (e.exitCode == kExitUsage) std::fprintf(stderr, "try 'respack %s --help'\n", c.name);
            return e.exitCode;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "respack %s: %s\n", c.name, e.what());
            return kExitBadInput;
        }
    }
    std::fprintf(stderr, "respack: unknown command '%s'\n", name.c_str());
    PrintOverview();
    return kExitUsage;
}
