// resserve: serves a folder on a loopback address for tests, the demo and local update trials.
//   resserve --root DIR [--host 127.0.0.1] [--port 0] [--cert FILE --key FILE] [--threads N] [--log]
// Prints "listening on HOST:PORT" once it accepts connections (port 0 picks a free one; the port
// printed is the one bound) and serves until SIGINT or SIGTERM. Fault modes are set by the programs
// that embed the server core.
// Every option value is read whole and in range; a bad one, a root that is not a folder, or a
// certificate without its key is one line on stderr and exit 2. A server that cannot start exits 1.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tools/resserve/ResServer.h"

namespace {

constexpr const char* kUsage =
    "usage: resserve --root DIR [--host ADDR] [--port N] [--cert FILE --key FILE] [--threads N] [--log]";

[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "resserve: %s (%s)\n", message.c_str(), kUsage);
    std::exit(2);
}

// A decimal integer in [low, high], the whole text and nothing else (no sign, no spaces).
int Integer(std::string_view option, std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc() || at != end || value < low ||
        value > high)
        UsageError(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not '" + std::string(text) + "'");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    angler::tools::ResServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) UsageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--root") {
            options.root = value();
            if (options.root.empty()) UsageError("--root needs a folder");
        } else if (a == "--host") {
            options.host = value();
            if (options.host.empty()) UsageError("--host needs an address");
        } else if (a == "--port") {
            options.port = Integer(a, value(), 0, 65535);
        } else if (a == "--cert") {
            options.certFile = value();
        } else if (a == "--key") {
            options.keyFile = value();
        } else if (a == "--threads") {
            options.threads = Integer(a, value(), 1, 4096);
        } else if (a == "--log") {
            options.logRequests = true;
        } else if (a == "-h" || a == "--help") {
            std::printf("%s\n", kUsage);
            return 0;
        } else {
            UsageError("unknown argument '" + a + "'");
        }
    }
    if (options.root.empty()) UsageError("--root is required");
    std::error_code ec;
    if (!std::filesystem::is_directory(options.root, ec))
        UsageError("--root " + options.root + " is not a folder" + (ec ? ": " + ec.message() : std::string()));
    if (options.certFile.empty() != options.keyFile.empty()) UsageError("--cert and --key go together");
    // Signals are taken by a watcher thread, which stops the server from outside the handler.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    angler::tools::ResServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "resserve: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", options.host.c_str(), server.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    server.Stop();
    return 0;
}
