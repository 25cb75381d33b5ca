// angler_test_child: the small program the process tests start as a child (built with the tests,
// into the build's testing/ folder). Modes, by the first argument:
//   args ARG...          writes each ARG on a line of its own to standard output, exits 0
//   exit CODE            exits with CODE
//   streams OUT ERRBYTES CODE
//                        writes OUT to standard output, ERRBYTES bytes ('e') to standard error in
//                        small writes (so a parent that does not drain it stalls the child), then
//                        exits with CODE
//   pwd                  writes the working folder to standard output
// Anything else: a usage line on standard error, exit 2.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "args") == 0) {
        for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "streams") == 0) {
        std::fputs(argv[2], stdout);
        std::fflush(stdout);
        long left = std::atol(argv[3]);
        std::string chunk(1000, 'e');
        while (left > 0) {
            const long n = left < 1000 ? left : 1000;
            if (::write(STDERR_FILENO, chunk.data(), static_cast<size_t>(n)) != n) return 3;
            left -= n;
        }
        return std::atoi(argv[4]);
    }
    if (argc == 2 && std::strcmp(argv[1], "pwd") == 0) {
        char buf[4096];
        if (!::getcwd(buf, sizeof buf)) return 3;
        std::printf("%s", buf);
        return 0;
    }
    std::fputs("usage: angler_test_child args ARG... | exit CODE | streams OUT ERRBYTES CODE | pwd\n", stderr);
    return 2;
}
