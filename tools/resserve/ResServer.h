// ResServer: a small HTTP(S) server for tests, demos and trying the update paths locally. It serves
// one folder on a loopback address (GET and HEAD, with single byte ranges answered 206 with
// Content-Range, or 416 when they start past the end), echoes POST bodies on "/echo", takes extra
// routes from the caller, and can be told to misbehave per path and per request number (status
// codes, late answers, a reset after N body bytes, headers then silence, a slow drip, Range ignored,
// a wrong Content-Range, a body shorter or longer than the file, wrong bytes in the body).
// It counts requests per path (and notes when each arrived), requests in flight (and their peak),
// client connections seen and client connections open at once (and their peak), for tests to read.
// The server core is used in-process by the test fixtures and by the `resserve` program.
// Thread rule: Start, Stop and Run from the owning thread; routes, fault rules and counters may be
// set and read from any thread (routes run on the server's workers).
// Does not list folders, follow links out of its root, compress, or serve anything but files below
// its root and the routes it is given.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace angler::tools {

struct ResServerOptions {
    std::string root;                // folder served at "/"
    std::string host = "127.0.0.1";
    int port = 0;                    // 0: a free port; outside 0..65535 Start fails
    int threads = 64;                // worker threads (each open connection holds one)
    int keepAliveMaxCount = 1000;    // requests per connection
    int keepAliveTimeoutSeconds = 5;
    std::string certFile;            // both set: HTTPS
    std::string keyFile;
    bool logRequests = false;        // one line per request on stderr
};

// What a rule makes the server do instead of (or on top of) its normal answer. Fields combine:
// the delay comes first, then the status or the body with its faults.
struct ResFault {
    int status = 0;                  // answer with this status and a short text body
    int delayMs = 0;                 // wait before answering at all
    int64_t resetAfterBytes = -1;    // close the connection after this many body bytes
    bool silenceAfterHeaders = false;  // send the headers, then nothing (until the server stops)
    size_t dripBytes = 0;            // with dripIntervalMs: send the body this many bytes at a time
    int dripIntervalMs = 0;
    bool ignoreRange = false;        // answer a ranged request with the whole file and 200
    int64_t contentRangeShift = 0;   // a 206 names a range starting this many bytes off (body as asked)
    // The body (and its Content-Length) is this many bytes shorter (< 0) or longer (> 0) than what
    // was asked for; extra bytes are 'X'. The reply itself is complete and well formed.
    int64_t bodySizeDelta = 0;
    int64_t wrongByteAt = -1;        // the body byte at this offset is inverted (same length)
};

struct ResRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names as sent
    std::map<std::string, std::string> query;    // decoded query parameters (the last of a repeated name)
    std::string body;
    std::string Header(const std::string& name) const;  // case-insensitive
};

struct ResReply {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using ResRoute = std::function<ResReply(const ResRequest&)>;

class ResServer {
public:
    explicit ResServer(ResServerOptions options);
    ~ResServer();
    ResServer(const ResServer&) = delete;
    ResServer& operator=(const ResServer&) = delete;

    // Binds and starts serving on a background thread; false with *error set when it cannot.
    bool Start(std::string* error = nullptr);
    // Ends every pending delay and silence, closes the socket, joins the workers.
    void Stop();
    // Serves on the calling thread until Stop is called from elsewhere (the command-line program).
    bool Run(std::string* error = nullptr);

    bool running() const;
    int port() const;
    bool https() const;
    // "http://127.0.0.1:PORT" (no trailing slash).
    std::string baseUrl() const;

    // Extra routes (exact path), checked before the folder. "POST /echo" is built in.
    void SetRoute(const std::string& method, const std::string& path, ResRoute route);

    // Misbehaves for requests to `path` (exact, "*" for every path) whose per-path number (from 1)
    // lies in [firstRequest, firstRequest + count); count < 0: every later one. Later rules win.
    void AddFault(const std::string& path, ResFault fault, int firstRequest = 1, int count = -1);
    void ClearFaults();

    // Counters.
    uint64_t RequestCount(const std::string& path) const;
    // When each request to `path` arrived (steady clock), oldest first; at most the first 1000.
    std::vector<std::chrono::steady_clock::time_point> RequestTimes(const std::string& path) const;
    uint64_t TotalRequests() const;
    int InFlight() const;
    int PeakInFlight() const;
    uint64_t ConnectionCount() const;  // distinct client connections seen
    // Client connections open right now (accepted and not yet closed, idle keep-alive ones too), and
    // the most seen open at once, sampled as each connection is accepted and each request arrives.
    int OpenConnections() const;
    int PeakOpenConnections() const;
    // The headers of the latest request to `path` (empty when none came).
    std::map<std::string, std::string> LastRequestHeaders(const std::string& path) const;
    void ResetCounters();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace angler::tools
