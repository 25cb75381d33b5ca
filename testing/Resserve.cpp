// Resserve fixtures and throw-away test certificates (see Resserve.h).
#include "testing/Resserve.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace angler::test {

Resserve::Resserve(const std::string& root, const std::string& certFile, const std::string& keyFile) {
    tools::ResServerOptions options;
    options.root = root;
    options.certFile = certFile;
    options.keyFile = keyFile;
    server_ = std::make_unique<tools::ResServer>(options);
    std::string error;
    if (!server_->Start(&error)) throw std::runtime_error("resserve: " + error);
}

Resserve::~Resserve() { server_->Stop(); }

std::string Resserve::Url(const std::string& path) const { return server_->baseUrl() + path; }

ResserveProcess::ResserveProcess(const std::string& program, const std::string& root, double startSeconds) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("resserve: pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("resserve: fork failed");
    }
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "--root", root.c_str(), "--port", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(startSeconds);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        ssize_t n = ::read(fds[0], buf, sizeof(buf));
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    size_t at = out.find(prefix);
    if (at != std::string::npos) port_ = std::atoi(out.c_str() + at + prefix.size());
    if (port_ <= 0) {
        Stop();
        throw std::runtime_error("resserve did not start: " + out);
    }
}

ResserveProcess::~ResserveProcess() { Stop(); }

std::string ResserveProcess::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ResserveProcess::Stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (true) {
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (r < 0) break;
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

namespace {

void Run(const std::string& command) {
    std::string full = command + " >/dev/null 2>&1";
    if (std::system(full.c_str()) != 0) throw std::runtime_error("test certificates: failed: " + command);
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TestCertificates MakeTestCertificates(const TempDir& folder) {
    TestCertificates c;
    c.caFile = folder.Join("ca.pem");
    c.certFile = folder.Join("server.pem");
    c.keyFile = folder.Join("server.key");
    std::string caKey = folder.Join("ca.key"), csr = folder.Join("server.csr"), ext = folder.Join("server.ext");
    folder.WriteFile("server.ext",
                     "basicConstraints=CA:FALSE\n"
                     "keyUsage=digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    Run("openssl req -x509 " + ec + " -keyout " + Quote(caKey) + " -out " + Quote(c.caFile) +
        " -days 2 -subj '/CN=angler test CA' -addext 'basicConstraints=critical,CA:TRUE'"
        " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
    Run("openssl req " + ec + " -keyout " + Quote(c.keyFile) + " -out " + Quote(csr) + " -subj '/CN=127.0.0.1'");
    Run("openssl x509 -req -in " + Quote(csr) + " -CA " + Quote(c.caFile) + " -CAkey " + Quote(caKey) +
        " -CAcreateserial -out " + Quote(c.certFile) + " -days 2 -extfile " + Quote(ext));
    return c;
}

}  // namespace angler::test
