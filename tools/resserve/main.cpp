// resserve: serves a folder on a loopback address for tests, the demo and local update trials.
//   resserve --root DIR [--host 127.0.0.1] [--port 0] [--cert FILE --key FILE] [--threads N] [--log]
// Prints "listening on HOST:PORT" once it accepts connections (port 0 picks a free one) and serves
// until SIGINT or SIGTERM. Fault modes are set by the programs that embed the server core.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/resserve/ResServer.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: resserve --root DIR [--host ADDR] [--port N] [--cert FILE --key FILE] [--threads N] [--log]\n");
}

}  // namespace

int main(int argc, char** argv) {
    angler::tools::ResServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "resserve: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--root") {
            options.root = value("--root");
        } else if (a == "--host") {
            options.host = value("--host");
        } else if (a == "--port") {
            options.port = std::atoi(value("--port"));
        } else if (a == "--cert") {
            options.certFile = value("--cert");
        } else if (a == "--key") {
            options.keyFile = value("--key");
        } else if (a == "--threads") {
            options.threads = std::atoi(value("--threads"));
        } else if (a == "--log") {
            options.logRequests = true;
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "resserve: unknown argument %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    if (options.root.empty()) {
        Usage();
        return 2;
    }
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
