// ResServer: folder serving with byte ranges, built-in echo, caller routes, fault rules and counters
// over cpp-httplib (see ResServer.h). The library's own range handling is switched off (it answers
// ranges past the end with a bogus length); ranges are answered here.
#include "tools/resserve/ResServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/core/AsciiText.h"

namespace angler::tools {

namespace fs = std::filesystem;

namespace {

std::string ContentTypeOf(const fs::path& p) {
    std::string ext = engine::ToLowerAscii(p.extension().string());
    if (ext == ".txt" || ext == ".lua") return "text/plain";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".html") return "text/html";
    return "application/octet-stream";
}

// One byte range of a file of `size` bytes: "bytes=a-b", "bytes=a-" or "bytes=-n".
enum class RangeAnswer { None, Partial, Unsatisfiable };

RangeAnswer ParseRange(const std::string& header, uint64_t size, uint64_t* first, uint64_t* last) {
    std::string v = header;
    v.erase(std::remove_if(v.begin(), v.end(), engine::IsAsciiSpace), v.end());
    if (!engine::StartsWithIgnoreCaseAscii(v, "bytes=")) return RangeAnswer::None;
    v = v.substr(6);
    if (v.find(',') != std::string::npos) return RangeAnswer::None;  // several ranges: whole file
    size_t dash = v.find('-');
    if (dash == std::string::npos) return RangeAnswer::None;
    std::string a = v.substr(0, dash), b = v.substr(dash + 1);
    auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 19 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    if (a.empty()) {
        if (!digits(b)) return RangeAnswer::None;
        uint64_t n = std::stoull(b);
        if (n == 0 || size == 0) return RangeAnswer::Unsatisfiable;
        *first = n >= size ? 0 : size - n;
        *last = size - 1;
        return RangeAnswer::Partial;
    }
    if (!digits(a) || (!b.empty() && !digits(b))) return RangeAnswer::None;
    *first = std::stoull(a);
    if (*first >= size) return RangeAnswer::Unsatisfiable;
    *last = b.empty() ? size - 1 : std::min<uint64_t>(std::stoull(b), size - 1);
    if (*last < *first) return RangeAnswer::None;
    return RangeAnswer::Partial;
}

// Calls fn(fd) for every socket of this process whose local end is `port` and that has a peer: the
// server's accepted connections.
template <class Fn>
void ForEachAcceptedSocket(int port, Fn fn) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_storage addr{};
        socklen_t len = sizeof(addr);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
        int local = 0;
        if (addr.ss_family == AF_INET) {
            local = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            local = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
        } else {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t peerLen = sizeof(peer);
        if (local == port && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0) fn(fd);
    }
}

// The library waits out its keep-alive time-out on idle connections even after stop(); shutting
// the accepted sockets down ends those waits at once so that Stop returns promptly.
void ShutdownAcceptedSockets(int port) {
    ForEachAcceptedSocket(port, [](int fd) { ::shutdown(fd, SHUT_RDWR); });
}

// The library's pool, counting the connections it was handed: each task is one accepted connection,
// served until its socket is closed. (Counting sockets through /proc on every request cost
// milliseconds per request once a process held a few hundred sockets.)
class CountingPool final : public httplib::ThreadPool {
public:
    CountingPool(size_t threads, std::function<void(int)> changed)
        : httplib::ThreadPool(threads), changed_(std::move(changed)) {}
    void enqueue(std::function<void()> fn) override {
        changed_(+1);
        httplib::ThreadPool::enqueue([fn = std::move(fn), changed = changed_] {
            struct Closed {
                const std::function<void(int)>& changed;
                ~Closed() { changed(-1); }
            } closed{changed};
            fn();
        });
    }

private:
    std::function<void(int)> changed_;
};

struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string ResRequest::Header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (engine::EqualsIgnoreCaseAscii(k, name)) return v;
    }
    return {};
}

struct ResServer::Impl {
    ResServerOptions options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<int> port{-1};
    std::atomic<bool> stopping{false};
    std::mutex waitMutex;
    std::condition_variable waitCv;

    struct Rule {
        std::string path;
        ResFault fault;
        int first;
        int count;
    };

    mutable std::mutex mutex;  // everything below
    std::map<std::pair<std::string, std::string>, ResRoute> routes;
    std::vector<Rule> rules;
    std::map<std::string, uint64_t> perPath;
    std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> arrivals;
    std::map<std::string, std::map<std::string, std::string>> lastHeaders;
    std::set<std::pair<std::string, int>> connections;
    uint64_t total = 0;
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    std::atomic<int> peakOpen{0};
    fs::path root;

    // Sleeps up to ms, or less when the server stops; false once stopping.
    bool Wait(int ms) {
        std::unique_lock lock(waitMutex);
        return !waitCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
    }

    void Enter() {
        int now = ++inFlight;
        int p = peak.load();
        while (now > p && !peak.compare_exchange_weak(p, now)) {
        }
    }
    void Leave() { --inFlight; }

    std::atomic<int> openConnections{0};

    void SampleOpenConnections() {
        int now = openConnections.load();
        int p = peakOpen.load();
        while (now > p && !peakOpen.compare_exchange_weak(p, now)) {
        }
    }

    // Counts the request and finds the fault that applies to it.
    ResFault Admit(const httplib::Request& req, ResRequest* out) {
        out->method = req.method;
        out->path = req.path;
        for (const auto& [k, v] : req.headers) out->headers[k] = v;
        for (const auto& [k, v] : req.params) out->query[k] = v;
        out->body = req.body;
        std::lock_guard lock(mutex);
        int number = static_cast<int>(++perPath[req.path]);
        auto& times = arrivals[req.path];
        if (times.size() < 1000) times.push_back(std::chrono::steady_clock::now());
        ++total;
        lastHeaders[req.path] = out->headers;
        ResFault fault;
        for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
            if (it->path != "*" && it->path != req.path) continue;
            if (number < it->first) continue;
            if (it->count >= 0 && number >= it->first + it->count) continue;
            fault = it->fault;
            break;
        }
        return fault;
    }

    // The file under the root that `urlPath` names, or empty when there is none (or it escapes).
    fs::path Resolve(const std::string& urlPath) const {
        if (root.empty() || urlPath.empty() || urlPath[0] != '/' || urlPath.find('\0') != std::string::npos)
            return {};
        fs::path rel = fs::path(urlPath.substr(1)).lexically_normal();
        for (const auto& part : rel) {
            if (part == "..") return {};
        }
        std::error_code ec;
        fs::path full = fs::weakly_canonical(root / rel, ec);
        if (ec) return {};
        std::string r = root.string(), f = full.string();
        if (f.size() <= r.size() || f.compare(0, r.size(), r) != 0 || f[r.size()] != '/') return {};
        if (!fs::is_regular_file(full, ec)) return {};
        return full;
    }

    // A request goes through three steps, each the one place for its kind of fault:
    //   Admit   counts it and finds the fault rule that applies (above);
    //   Answer  decides status and headers: the delay, a status fault, routes, the echo, the file
    //           and its range (Range ignored, a shifted Content-Range, a shorter or longer length);
    //           when the body comes from a file it hands back what Body is to send;
    //   Body    sends a file body under the body faults (silence, a reset, a drip, a wrong byte,
    //           the filler of a long body).
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Enter();
        SampleOpenConnections();
        // Leaves here unless the body is handed to the library, which then calls Leave when done.
        struct LeaveGuard {
            Impl* impl;
            bool handed = false;
            ~LeaveGuard() {
                if (!handed) impl->Leave();
            }
        } guard{this};
        ResRequest request;
        ResFault fault = Admit(req, &request);
        if (options.logRequests) std::fprintf(stderr, "resserve: %s %s\n", req.method.c_str(), req.path.c_str());
        std::optional<FileBody> body = Answer(req, request, fault, res);
        if (!body) return;
        guard.handed = true;
        const uint64_t length = body->length;
        std::string type = body->contentType;
        res.set_content_provider(static_cast<size_t>(length), type, Body{this, std::move(*body), fault},
                                 [this](bool) { Leave(); });
    }

    // The part of a file a reply's body carries.
    struct FileBody {
        std::shared_ptr<FileHandle> handle;
        uint64_t first = 0;   // file offset of the body's first byte
        uint64_t length = 0;  // body length (the fault's size delta included), > 0
        std::string contentType;
    };

    // Sets the reply's status, headers and (except for a file body) content; a file body to send
    // comes back instead of being set.
    std::optional<FileBody> Answer(const httplib::Request& req, const ResRequest& request, const ResFault& fault,
                                   httplib::Response& res) {
        if (fault.delayMs > 0 && !Wait(fault.delayMs)) {
            res.status = 503;
            return std::nullopt;
        }
        if (fault.status > 0) {
            res.status = fault.status;
            res.set_content("status " + std::to_string(fault.status) + "\n", "text/plain");
            return std::nullopt;
        }
        ResRoute route;
        {
            std::lock_guard lock(mutex);
            auto it = routes.find({req.method, req.path});
            if (it == routes.end() && req.method == "HEAD") it = routes.find({"GET", req.path});
            if (it != routes.end()) route = it->second;
        }
        if (route) {
            ResReply reply = route(request);
            res.status = reply.status;
            for (const auto& [k, v] : reply.headers) res.set_header(k, v);
            res.set_content(reply.body, reply.contentType);
            return std::nullopt;
        }
        if (req.method == "POST" && req.path == "/echo") {
            std::string type = req.get_header_value("Content-Type");
            res.status = 200;
            res.set_content(req.body, type.empty() ? "application/octet-stream" : type);
            return std::nullopt;
        }
        if (req.method != "GET" && req.method != "HEAD") {
            res.status = 405;
            res.set_content("method not allowed\n", "text/plain");
            return std::nullopt;
        }
        fs::path file = Resolve(req.path);
        auto handle = std::make_shared<FileHandle>();
        if (!file.empty()) handle->fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle->fd < 0) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return std::nullopt;
        }
        std::error_code ec;
        uint64_t size = fs::file_size(file, ec);
        uint64_t first = 0, last = size == 0 ? 0 : size - 1;
        RangeAnswer range = RangeAnswer::None;
        std::string rangeHeader = req.get_header_value("Range");
        if (!rangeHeader.empty() && !fault.ignoreRange) range = ParseRange(rangeHeader, size, &first, &last);
        if (range == RangeAnswer::Unsatisfiable) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            res.set_content("range not satisfiable\n", "text/plain");
            return std::nullopt;
        }
        uint64_t length = size;
        if (range == RangeAnswer::Partial) {
            res.status = 206;
            int64_t shift = fault.contentRangeShift;
            uint64_t shownFirst = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(first) + shift));
            uint64_t shownLast = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(last) + shift));
            res.set_header("Content-Range", "bytes " + std::to_string(shownFirst) + "-" + std::to_string(shownLast) + "/" +
                                                std::to_string(size));
            length = last - first + 1;
        } else {
            res.status = 200;
            first = 0;
        }
        length = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(length) + fault.bodySizeDelta));
        res.set_header("Accept-Ranges", "bytes");
        if (length == 0) {
            res.set_content("", ContentTypeOf(file));
            return std::nullopt;
        }
        return FileBody{std::move(handle), first, length, ContentTypeOf(file)};
    }

    // The library's content provider for a file body: called with the offset and length still to
    // send, it writes the next chunk; false ends the reply (and, mid-body, closes the connection).
    struct Body {
        Impl* impl;
        FileBody file;
        ResFault fault;
        std::shared_ptr<uint64_t> sent = std::make_shared<uint64_t>(0);  // the provider is copied

        bool operator()(size_t offset, size_t len, httplib::DataSink& sink) const {
            if (fault.silenceAfterHeaders) {
                while (impl->Wait(50)) {
                }
                return false;
            }
            size_t chunk = std::min<size_t>(len, 64 * 1024);
            if (fault.dripBytes > 0) chunk = std::min(chunk, fault.dripBytes);
            if (fault.resetAfterBytes >= 0) {
                uint64_t limit = static_cast<uint64_t>(fault.resetAfterBytes);
                if (*sent >= limit) return false;  // the connection is closed mid-body
                chunk = static_cast<size_t>(std::min<uint64_t>(chunk, limit - *sent));
            }
            std::vector<char> buffer(chunk, 'X');
            ssize_t got = ::pread(file.handle->fd, buffer.data(), chunk, static_cast<off_t>(file.first + offset));
            if (got < 0) return false;
            if (got == 0 && fault.bodySizeDelta <= 0) return false;
            // A long body goes on past the file's end with the 'X' filler.
            if (fault.bodySizeDelta > 0) got = static_cast<ssize_t>(chunk);
            if (fault.wrongByteAt >= 0 && static_cast<uint64_t>(fault.wrongByteAt) >= offset &&
                static_cast<uint64_t>(fault.wrongByteAt) < offset + static_cast<uint64_t>(got))
                buffer[static_cast<size_t>(fault.wrongByteAt) - offset] ^= static_cast<char>(0xFF);
            if (!sink.write(buffer.data(), static_cast<size_t>(got))) return false;
            *sent += static_cast<uint64_t>(got);
            if (fault.dripBytes > 0 && fault.dripIntervalMs > 0 && !impl->Wait(fault.dripIntervalMs)) return false;
            return true;
        }
    };
};

ResServer::ResServer(ResServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    if (!impl_->options.root.empty()) {
        std::error_code ec;
        impl_->root = fs::weakly_canonical(impl_->options.root, ec);
    }
}

ResServer::~ResServer() { Stop(); }

namespace {

bool Bind(ResServer::Impl& impl, std::string* error) {
    const ResServerOptions& o = impl.options;
    if (!o.certFile.empty() || !o.keyFile.empty()) {
        auto ssl = std::make_unique<httplib::SSLServer>(o.certFile.c_str(), o.keyFile.c_str());
        if (!ssl->is_valid()) {
            if (error) *error = "cannot load the certificate " + o.certFile + " or key " + o.keyFile;
            return false;
        }
        impl.server = std::move(ssl);
    } else {
        impl.server = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *impl.server;
    int threads = std::max(o.threads, 2);
    s.new_task_queue = [threads, &impl] {
        return new CountingPool(static_cast<size_t>(threads), [&impl](int delta) {
            impl.openConnections += delta;
            if (delta > 0) impl.SampleOpenConnections();
        });
    };
    // Headers and body go out in separate writes; without this each reply waits on a delayed ACK.
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(static_cast<size_t>(std::max(o.keepAliveMaxCount, 1)));
    s.set_keep_alive_timeout(std::max(o.keepAliveTimeoutSeconds, 1));
    s.set_pre_routing_handler([&impl](const httplib::Request& req, httplib::Response&) {
        // The library would answer ranges itself (wrongly past the end); Handle does it instead.
        // The request object is the library's own non-const one, handed over as const.
        const_cast<httplib::Request&>(req).ranges.clear();
        std::lock_guard lock(impl.mutex);
        impl.connections.insert({req.remote_addr, req.remote_port});
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [&impl](const httplib::Request& req, httplib::Response& res) { impl.Handle(req, res); };
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Delete(".*", handler);
    s.Options(".*", handler);
    // The library listens with a backlog of 5: twenty clients connecting at once would see SYNs
    // dropped and retried a second later. The listening socket is noted here and given a real
    // backlog once bound (a second listen() only changes the backlog).
    auto listenFd = std::make_shared<int>(-1);
    s.set_socket_options([listenFd](socket_t sock) {
        httplib::default_socket_options(sock);
        *listenFd = sock;
    });
    if (o.port < 0 || o.port > 65535) {
        if (error) *error = "port " + std::to_string(o.port) + " is not a TCP port (0 to 65535)";
        impl.server.reset();
        return false;
    }
    int port = o.port;
    if (port == 0) {
        port = s.bind_to_any_port(o.host);
    } else if (!s.bind_to_port(o.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        if (error) *error = "cannot listen on " + o.host + ":" + std::to_string(o.port);
        impl.server.reset();
        return false;
    }
    if (*listenFd >= 0) {
        ::listen(*listenFd, SOMAXCONN);
        // The port reported is the one the socket is bound to, whatever was asked for.
        sockaddr_storage addr{};
        socklen_t len = sizeof(addr);
        if (::getsockname(*listenFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            if (addr.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
            if (addr.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
        }
    }
    impl.port = port;
    return true;
}

}  // namespace

bool ResServer::Start(std::string* error) {
    if (impl_->server) return true;
    // A client that hangs up mid-body must not end the embedding process.
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    impl_->stopping = false;
    if (!Bind(*impl_, error)) return false;
    httplib::Server* s = impl_->server.get();
    impl_->thread = std::thread([s] { s->listen_after_bind(); });
    // stop() only takes effect once the loop runs; wait for it (bounded).
    for (int i = 0; i < 5000 && !s->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!s->is_running()) {
        if (error) *error = "the server did not start";
        Stop();
        return false;
    }
    return true;
}

bool ResServer::Run(std::string* error) {
    if (impl_->server) return false;
    impl_->stopping = false;
    if (!Bind(*impl_, error)) return false;
    return impl_->server->listen_after_bind();
}

void ResServer::Stop() {
    if (!impl_->server) return;
    {
        std::lock_guard lock(impl_->waitMutex);
        impl_->stopping = true;
    }
    impl_->waitCv.notify_all();
    // Start waited for the loop to run, so stop() takes effect (it does nothing before that).
    impl_->server->stop();
    ShutdownAcceptedSockets(impl_->port);
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->server.reset();
    impl_->port = -1;
}

bool ResServer::running() const { return impl_->server && impl_->server->is_running(); }
int ResServer::port() const { return impl_->port; }
bool ResServer::https() const { return !impl_->options.certFile.empty(); }

std::string ResServer::baseUrl() const {
    std::string host = impl_->options.host == "0.0.0.0" ? "127.0.0.1" : impl_->options.host;
    return std::string(https() ? "https://" : "http://") + host + ":" + std::to_string(port());
}

void ResServer::SetRoute(const std::string& method, const std::string& path, ResRoute route) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{method, path}] = std::move(route);
}

void ResServer::AddFault(const std::string& path, ResFault fault, int firstRequest, int count) {
    std::lock_guard lock(impl_->mutex);
    impl_->rules.push_back({path, fault, firstRequest, count});
}

void ResServer::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->rules.clear();
}

uint64_t ResServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->perPath.find(path);
    return it == impl_->perPath.end() ? 0 : it->second;
}

uint64_t ResServer::TotalRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->total;
}

int ResServer::InFlight() const { return impl_->inFlight.load(); }
int ResServer::OpenConnections() const { return impl_->openConnections.load(); }
int ResServer::PeakOpenConnections() const { return impl_->peakOpen.load(); }
int ResServer::PeakInFlight() const { return impl_->peak.load(); }

uint64_t ResServer::ConnectionCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connections.size();
}

std::vector<std::chrono::steady_clock::time_point> ResServer::RequestTimes(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->arrivals.find(path);
    return it == impl_->arrivals.end() ? std::vector<std::chrono::steady_clock::time_point>{} : it->second;
}

std::map<std::string, std::string> ResServer::LastRequestHeaders(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->lastHeaders.find(path);
    return it == impl_->lastHeaders.end() ? std::map<std::string, std::string>{} : it->second;
}

void ResServer::ResetCounters() {
    std::lock_guard lock(impl_->mutex);
    impl_->perPath.clear();
    impl_->arrivals.clear();
    impl_->lastHeaders.clear();
    impl_->connections.clear();
    impl_->total = 0;
    impl_->peak = impl_->inFlight.load();
    impl_->peakOpen = 0;
}

}  // namespace angler::tools
