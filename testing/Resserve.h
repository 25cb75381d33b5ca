// Resserve: the loopback resource server for tests, in two forms.
//  - Resserve: the server core in this process on a free 127.0.0.1 port, serving a folder; tests set
//    fault rules and routes on server() and read its counters. Stopped when the object goes.
//  - ResserveProcess: the `resserve` program as a child process (for end-to-end runs), started with
//    --port 0; its "listening on" line is read within a bounded wait; killed by its pid on destruction.
// TestCertificates makes a throw-away CA and a server certificate for 127.0.0.1 with the openssl
// command (for the HTTPS tests).
// Thread rule: each object belongs to the test thread that made it (the server core's own rules
// apply to server()).
// Does not send anything anywhere but 127.0.0.1.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "testing/TempDir.h"
#include "tools/resserve/ResServer.h"

namespace angler::test {

class Resserve {
public:
    // Serves `root`; https when certFile and keyFile are given. Throws std::runtime_error when it
    // cannot start.
    explicit Resserve(const std::string& root, const std::string& certFile = {}, const std::string& keyFile = {});
    ~Resserve();
    Resserve(const Resserve&) = delete;
    Resserve& operator=(const Resserve&) = delete;

    tools::ResServer& server() { return *server_; }
    int port() const { return server_->port(); }
    // base URL + path ("/a.txt" -> "http://127.0.0.1:PORT/a.txt").
    std::string Url(const std::string& path) const;

private:
    std::unique_ptr<tools::ResServer> server_;
};

class ResserveProcess {
public:
    // `program` is the resserve executable (ANGLER_RESSERVE in the tools' tests). Throws
    // std::runtime_error when it does not announce itself within `startSeconds`.
    ResserveProcess(const std::string& program, const std::string& root, double startSeconds = 10.0);
    ~ResserveProcess();
    ResserveProcess(const ResserveProcess&) = delete;
    ResserveProcess& operator=(const ResserveProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string Url(const std::string& path) const;
    // Sends SIGTERM and reaps the child (bounded; SIGKILL after 5 s). Returns its exit status.
    int Stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
};

struct TestCertificates {
    std::string caFile;    // the CA certificate (PEM) a client trusts
    std::string certFile;  // the server's certificate for 127.0.0.1 / localhost, signed by the CA
    std::string keyFile;   // the server's key
};

// Writes the files into `folder`; throws std::runtime_error when openssl fails.
TestCertificates MakeTestCertificates(const TempDir& folder);

}  // namespace angler::test
