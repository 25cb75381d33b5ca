// WebRequest and WebRequestLoop: HTTP transfers on the network thread's libcurl multi handle, file
// reads and every visible state change at the owner's polls (see WebRequest.h). Only the network
// thread calls libcurl; the owner hands it transfers, cancels and resumes through queues and a
// wake-up, and the network thread hands back what happened under each transfer's lock. libcurl is
// never called from inside its own callbacks.
#include "engine/net/WebRequest.h"

#include "engine/core/Application.h"
#include "engine/core/AsciiText.h"
#include "engine/core/Player.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace engine {

namespace {

// Null means the steady clock. WebRequestNow loads the pointer once into a local, so a store on
// another thread cannot turn it null between the test and the call.
std::atomic<WebRequestClock> g_clock{nullptr};
// Guards g_defaultCaFile, which a setter may replace while another thread is sending. Submit
// copies the string under this lock, so a new default reaches later sends and leaves running
// transfers as they are.
std::mutex g_caMutex;
std::string g_defaultCaFile;

// File reads go through a buffer of at most kFileChunk, and one StepFile call takes about
// kFileBytesPerPoll before it returns. That is 64 full pieces of 256 KiB, so a large file is
// spread over several polls and does not hold up the polling thread until its end.
constexpr size_t kFileChunk = 256 * 1024;
constexpr size_t kFileBytesPerPoll = 16 * 1024 * 1024;

// The steady clock never jumps when the system time is set, so a deadline computed from it keeps
// its length.
int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void GlobalInit() {
    // A later restart of the network thread comes through here again; the once flag keeps
    // libcurl's global set-up to a single run per process.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// HTTP's blanks are space and tab, and header lines end in CR LF; a \v or \f belongs to the value.
std::string_view Trim(std::string_view s) { return TrimAscii(s, " \t\r\n"); }

// Gives an empty string, not null, for a code it does not list, so the caller can test the first
// character without a null check.
const char* ReasonPhrase(long code) {
    switch (code) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 416: return "Range Not Satisfiable";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

std::string ProtocolErrorText(long code, const std::string& statusLine) {
    // Keep the server's own status line when it carries a reason; HTTP/2 lines never do.
    std::string_view line = Trim(statusLine);
    // Counted on the trimmed line: a status line that ends in a blank after the code would
    // otherwise pass for one with a reason.
    size_t spaces = std::count(line.begin(), line.end(), ' ');
    if (StartsWithIgnoreCaseAscii(line, "HTTP/") && spaces >= 2) return std::string(line);
    std::string text = "HTTP/1.1 " + std::to_string(code);
    const char* reason = ReasonPhrase(code);
    if (*reason) text += std::string(" ") + reason;
    return text;
}

// Joins a fixed phrase for the class of failure with libcurl's own detail, as in "Request timeout:
// ...". The detail is the transfer's error buffer; when that is empty, libcurl's general text for
// the code takes its place.
std::string CurlErrorText(CURLcode code, const char* detail) {
    const char* base;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: base = "Cannot resolve destination host"; break;
        case CURLE_COULDNT_CONNECT: base = "Cannot connect to destination host"; break;
        case CURLE_OPERATION_TIMEDOUT: base = "Request timeout"; break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM: base = "Unable to complete SSL connection"; break;
        case CURLE_UNSUPPORTED_PROTOCOL: base = "Unsupported protocol"; break;
        case CURLE_TOO_MANY_REDIRECTS: base = "Redirect limit exceeded"; break;
        case CURLE_URL_MALFORMAT: base = "Malformed URL"; break;
        case CURLE_SEND_ERROR: base = "Failed to send data"; break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY: base = "Failed to receive data"; break;
        default: base = "Unknown error"; break;
    }
    std::string text = base;
    std::string d = (detail && *detail) ? std::string(Trim(detail)) : std::string(curl_easy_strerror(code));
    if (!d.empty()) text += ": " + d;
    return text;
}

// Value of one hex digit in either case, or -1, which PercentDecode takes as "not an escape".
int FromHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns %XX escapes into bytes: "%41" becomes 4 * 16 + 1 = 65, the letter A. A percent sign
// without two hex digits after it, as in "%zz" or a trailing "%4", is copied unchanged, so
// decoding cannot fail.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = FromHex(s[i + 1]);
            int lo = FromHex(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

enum class AddressKind { Http, File, Unsupported };

// Sorts an address and, for files, finds the path it names.
AddressKind Classify(const std::string& url, std::string* path) {
    // The order of the tests matters: http, https and file are picked out first, so that the later
    // search for "://" catches just the schemes that are left.
    if (StartsWithIgnoreCaseAscii(url, "http://") || StartsWithIgnoreCaseAscii(url, "https://")) return AddressKind::Http;
    if (StartsWithIgnoreCaseAscii(url, "file://")) {
        std::string_view rest = std::string_view(url).substr(7);
        if (StartsWithIgnoreCaseAscii(rest, "localhost/")) rest.remove_prefix(9);
        // "file://" + a relative path is read relative to the working folder.
        *path = PercentDecode(rest);
        return path->empty() ? AddressKind::Unsupported : AddressKind::File;
    }
    if (url.find("://") != std::string::npos || url.empty()) return AddressKind::Unsupported;
    *path = url;
    return AddressKind::File;
}

// "bytes=N-" or "bytes=N-M" (a single range); false for anything else.
bool ParseRange(std::string_view value, uint64_t* first, uint64_t* last, bool* hasLast) {
    // "bytes=10-19" gives first 10 and last 19; "bytes=10-" gives first 10 with hasLast false and
    // leaves *last untouched. The outputs count only when the result is true, because *first may
    // be written before the second number fails.
    value = Trim(value);
    if (!StartsWithIgnoreCaseAscii(value, "bytes=")) return false;
    value.remove_prefix(6);
    size_t dash = value.find('-');
    // A dash in front is the "last N bytes" form and a comma means several ranges. Both are
    // refused here, and the file reader then serves the whole file as if no range had been asked
    // for.
    if (dash == std::string_view::npos || dash == 0 || value.find(',') != std::string_view::npos) return false;
    auto parse = [](std::string_view t, uint64_t* out) {
        t = Trim(t);
        // Nineteen digits at most: the largest such number is just under 10^19 and fits in 64
        // bits, so the loop below cannot overflow. A twentieth digit could.
        if (t.empty() || t.size() > 19) return false;
        uint64_t v = 0;
        for (char c : t) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        *out = v;
        return true;
    };
    if (!parse(value.substr(0, dash), first)) return false;
    std::string_view tail = Trim(value.substr(dash + 1));
    *hasLast = !tail.empty();
    // An end before the start, as in "bytes=20-10", makes the whole header invalid. This also
    // means last - first + 1 cannot wrap later on.
    if (*hasLast && (!parse(tail, last) || *last < *first)) return false;
    return true;
}

}  // namespace

// The clock is read when a deadline is set and again at each poll that tests it, so changing it
// while requests with a timeout are running compares times from two clocks.
void SetWebRequestClock(WebRequestClock clock) { g_clock.store(clock); }

int64_t WebRequestNow() {
    WebRequestClock c = g_clock.load();
    return c ? c() : SteadyNow();
}

// The one place in this code that sets the handler's two end flags: done_ once its end hook has
// run, stopRequested_ when an abort arrives during one of its own calls.
struct WebRequestImplAccess {
    static void MarkDone(DownloadHandler& h) { h.done_ = true; }
    static void RequestStop(DownloadHandler& h) { h.stopRequested_ = true; }
};

// ---- loop state ---------------------------------------------------------------------------------

struct WebRequestLoop::State {
    // Weak references: the loop does not keep a request alive. One that its owner drops goes away
    // at once, and its destructor takes it off this list.
    std::vector<std::weak_ptr<WebRequest>> active;  // sent and not yet ended (owner thread only)
    int depth = 0;                                  // inside Poll (callbacks may run)

    // The network thread rings here when one of this loop's transfers has news (headers, data for
    // a poll-side handler, its end), so a Poll that waits wakes at once.
    std::mutex m;
    std::condition_variable cv;
    // A count rather than a flag, so that a waiter can tell whether anything has rung since it
    // last looked, and nobody has to reset it.
    uint64_t signals = 0;

    void Notify() {
        {
            // The count goes up under the lock. Raised outside it, the change could fall between a
            // waiter's test and its sleep, and that wake-up would be lost.
            std::lock_guard lock(m);
            ++signals;
        }
        cv.notify_all();
    }
    uint64_t Signals() {
        std::lock_guard lock(m);
        return signals;
    }
    // Waits until the count differs from seen, or ms milliseconds have gone. If a ring came after
    // the caller read seen, the condition already holds and there is no wait at all.
    void WaitPast(uint64_t seen, int ms) {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return signals != seen; });
    }
    void Remove(const WebRequest* r) {
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [r](const std::weak_ptr<WebRequest>& w) {
                                        auto p = w.lock();
                                        // Expired entries go too. A request being destroyed can no
                                        // longer be locked through its weak pointer, so its
                                        // destructor relies on this test rather than on the
                                        // pointer comparison.
                                        return !p || p.get() == r;
                                    }),
                     active.end());
    }
};

// ---- the network thread -------------------------------------------------------------------------

namespace {

// Bytes a poll-side handler may have waiting before the transfer is paused until the poll takes them.
constexpr size_t kQueuedBytesCap = 4 * 1024 * 1024;

// One counter for all transfers. Each end takes the next number, and a poll that finds several
// ended transfers sorts by it.
std::atomic<uint64_t> g_finishSerial{0};

}  // namespace

// One HTTP transfer as the network thread runs it. The request (its owner) keeps one reference, the
// network thread another while the transfer runs; either may go first.
struct NetTransfer {
    // Fixed before submission.
    std::string url;
    std::string method;
    std::vector<std::pair<std::string, std::string>> requestHeaders;
    bool hasUpload = false;
    // libcurl reads the body straight from this vector without copying it, so it must not change
    // or move while the easy handle exists.
    std::vector<uint8_t> upload;
    std::string uploadType;
    std::string caFile;
    // A plain pointer into the request. It stays valid because the request sets cancelled under
    // handlerMutex before it destroys the handler, and the calls made here test cancelled under
    // that same mutex.
    DownloadHandler* handler = nullptr;  // the request's; called here only when handlerOnNet
    bool handlerOnNet = false;
    std::weak_ptr<WebRequestLoop::State> loop;

    // The network thread holds handlerMutex around every call into a network-side handler; the
    // owner sets `cancelled` under it, after which the network thread never touches the handler.
    std::mutex handlerMutex;
    // The callbacks also read it without the lock as a quick way out. For a network-side handler
    // the test that decides is the second one, made with handlerMutex held. Where both locks are
    // needed, handlerMutex is taken before m; the other order could deadlock.
    std::atomic<bool> cancelled{false};

    // What the owner's poll collects (guarded by m).
    std::mutex m;
    bool headersIn = false;
    WebResponseInfo response;
    std::string finalStatusLine;
    long responseCode = 0;
    bool hasContentLength = false;
    uint64_t contentLength = 0;
    uint64_t bytes = 0;  // body bytes a network-side handler took
    std::vector<std::vector<uint8_t>> chunks;  // body for a poll-side handler, not yet taken
    // Sum of the sizes in chunks. Both are changed together under m, and a poll empties both at
    // once.
    size_t queued = 0;
    // Set when OnWrite has turned a piece away. The next poll clears it and asks the network
    // thread to resume, so each pause is answered by one resume.
    bool paused = false;
    bool finished = false;
    uint64_t serial = 0;  // order of the ends, so polls report them as they happened
    WebRequest::Result result = WebRequest::Result::InProgress;
    std::string error;
    bool aborted = false;    // ended by the network's shut-down
    bool hooksRan = false;   // the handler's end hook already ran here

    // Network thread only.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Header block being read now. Redirects and interim replies each bring a block of their own;
    // the one that turns out to be final is copied to response under m.
    WebResponseInfo block;
    std::string blockStatusLine;
    bool responseDelivered = false;
    bool handlerRefused = false;

    ~NetTransfer() { Release(); }
    void Release() {
        // The easy handle goes before the header list, because libcurl keeps using the list for as
        // long as the handle exists. A handle that was added to the multi handle must have been
        // removed from it before this call.
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
    }
    void Ring() {
        // The loop's state may be gone while the transfer is still running; then nobody is waiting
        // and there is nothing to ring.
        if (auto l = loop.lock()) l->Notify();
    }

    // Network-side handler, handlerMutex held.
    bool DeliverResponseOnNet() {
        // Called from the header, data and end paths; the first call does the work and the later
        // ones repeat its answer. An OnData or OnComplete therefore cannot come before OnResponse.
        if (responseDelivered) return !handlerRefused;
        responseDelivered = true;
        if (!handler->OnResponse(response)) {
            handlerRefused = true;
            return false;
        }
        if (hasContentLength) handler->OnContentLength(contentLength);
        return true;
    }

    // libcurl calls this once per header line. A status line starts a new block, name lines fill
    // it, and the blank line closes it; only the block of the final reply is published to the
    // owner. Returning anything but n makes libcurl end the transfer with an error.
    static size_t OnHeader(char* buffer, size_t size, size_t count, void* user) {
        auto* t = static_cast<NetTransfer*>(user);
        size_t n = size * count;
        if (t->cancelled.load(std::memory_order_relaxed)) return 0;
        std::string_view line(buffer, n);
        if (t->headersIn) return n;  // trailers (headersIn is only ever set by this thread)
        if (StartsWithIgnoreCaseAscii(line, "HTTP/")) {
            // Whatever an earlier reply in the chain sent is dropped here, so headers of a
            // redirect do not mix with those of the final reply.
            t->block = WebResponseInfo{};
            t->blockStatusLine = std::string(Trim(line));
            size_t sp = line.find(' ');
            // Takes the three characters after the first space: "HTTP/1.1 200 OK" gives 200. A
            // line without a space gives 0, and EndWith then asks libcurl for the code.
            t->block.statusCode = sp == std::string_view::npos ? 0 : std::atol(std::string(line.substr(sp + 1, 3)).c_str());
            return n;
        }
        std::string_view tl = Trim(line);
        if (tl.empty()) {
            long status = t->block.statusCode;
            bool interim = status >= 100 && status < 200;
            // A redirect needs a Location to be followed. A 302 without one is the final reply,
            // and its headers and body are handed on like those of any other.
            bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                            t->block.headers.count("location") > 0;
            if (interim || redirect) return n;
            {
                std::lock_guard lock(t->m);
                t->response = t->block;
                t->finalStatusLine = t->blockStatusLine;
                t->responseCode = status;
                std::string cl = t->response.Header("content-length");
                if (!cl.empty()) {
                    char* end = nullptr;
                    unsigned long long v = std::strtoull(cl.c_str(), &end, 10);
                    // The whole value must be a number. Two Content-Length lines are joined to
                    // "10, 10" further down; parsing stops at the comma, and the length is then
                    // treated as unknown.
                    if (end && *end == '\0') {
                        t->contentLength = v;
                        t->hasContentLength = true;
                    }
                }
                // Set last under the lock, so a poll that sees it finds the reply, status and
                // length filled in.
                t->headersIn = true;
            }
            bool ok = true;
            if (t->handlerOnNet) {
                // m has been released by now. The handler's code runs under handlerMutex alone, so
                // a poll can still collect while it works.
                std::lock_guard hl(t->handlerMutex);
                if (t->cancelled) return 0;
                ok = t->DeliverResponseOnNet();
            }
            t->Ring();
            return ok ? n : 0;
        }
        size_t colon = tl.find(':');
        if (colon == std::string_view::npos) return n;
        std::string name = ToLowerAscii(Trim(tl.substr(0, colon)));
        std::string value(Trim(tl.substr(colon + 1)));
        auto [it, fresh] = t->block.headers.emplace(name, value);
        // A name that comes again is joined to the first with a comma: "a" and then "b" give "a,
        // b".
        if (!fresh) it->second += ", " + value;
        return n;
    }

    // Takes one piece of the body. A network-side handler gets it at once on this thread;
    // otherwise it is copied into chunks for the owner's next poll, because libcurl's buffer is
    // valid only during the call.
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<NetTransfer*>(user);
        size_t n = size * count;
        if (t->cancelled.load(std::memory_order_relaxed)) return 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(data);
        if (t->handlerOnNet) {
            std::lock_guard hl(t->handlerMutex);
            if (t->cancelled) return 0;
            // Normally the headers were delivered when their blank line came and this just repeats
            // the answer. A handler that refused the response gets no data.
            if (!t->DeliverResponseOnNet()) return 0;
            {
                std::lock_guard lock(t->m);
                t->bytes += n;
            }
            if (n > 0 && !t->handler->OnData(bytes, n)) {
                t->handlerRefused = true;
                return 0;
            }
            return n;
        }
        {
            std::lock_guard lock(t->m);
            // The test looks at what already waits, not at the new piece, so the queue may pass 4
            // MiB by one piece. A paused piece is not stored: libcurl keeps it and calls again
            // after the resume, so storing it here as well would double it.
            if (t->queued >= kQueuedBytesCap) {
                t->paused = true;
                return CURL_WRITEFUNC_PAUSE;  // handed to us again once the poll has caught up
            }
            t->chunks.emplace_back(bytes, bytes + n);
            t->queued += n;
        }
        t->Ring();
        return n;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // libcurl calls this also while no data moves, so a cancelled transfer that has stalled is
        // noticed too. A result other than 0 ends the transfer.
        return static_cast<NetTransfer*>(user)->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
    }

    // Runs on the network thread. Sets up the easy handle and adds it to the multi handle; an
    // empty result means the transfer is running, any other text is the error it must end with. No
    // network-side handler has been called yet, so the caller ends a failed start through End.
    std::string Start(CURLM* multi) {
        easy = curl_easy_init();
        if (!easy) return "Unknown error: cannot create the transfer";
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // The way back from a finished easy handle to its transfer when the results are read in
        // Run.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        // Keeps libcurl from using signals for its timeouts, which is needed when it runs on a
        // thread other than the main one.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        // Only http and https, also for redirects: a server must not point us at local files.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // With a file given, the certificate directory is switched off as well, so the file alone
        // decides which authorities are accepted.
        if (!caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
        // Loopback is never sent through a proxy from the environment.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &NetTransfer::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &NetTransfer::OnWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // Larger receive pieces: fewer handler calls on big downloads.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 128L * 1024L);
        // Progress calls are off by default in libcurl. Without this line OnProgress would not
        // run, and a cancel during a stall would wait for the wake-up path alone.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &NetTransfer::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        if (method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        } else if (method == "HEAD") {
            // HEAD has to be set this way. Sent as a custom method name, it would leave libcurl
            // waiting for a body that does not come.
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        if (hasUpload || method == "POST") {
            // The length is given explicitly since a body may contain zero bytes. A POST without
            // data passes an empty string and length 0; with a null pointer libcurl would look for
            // the body through its read callback.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, upload.empty() ? "" : reinterpret_cast<const char*>(upload.data()));
        }
        bool hasContentType = false;
        for (const auto& [name, value] : requestHeaders) {
            // A Content-Type the caller set as a header wins over the one given with the upload,
            // so the request does not carry two.
            if (EqualsIgnoreCaseAscii(name, "content-type")) hasContentType = true;
            headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
        }
        if (hasUpload && !hasContentType && !uploadType.empty())
            headerList = curl_slist_append(headerList, ("Content-Type: " + uploadType).c_str());
        // No "100-continue" round trip before an upload.
        headerList = curl_slist_append(headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            Release();
            return "Unknown error: cannot start the transfer";
        }
        return {};
    }

    // The transfer's end as the network thread saw it; a network-side handler's end hook runs here.
    // refused: the network-side handler stopped the transfer (its error() says why).
    void End(WebRequest::Result r, std::string text, bool byShutdown, bool refused = false) {
        bool ran = false;
        if (handlerOnNet) {
            std::lock_guard hl(handlerMutex);
            // Leaving here also skips finished and the ring below. The owner set cancelled while
            // ending the request on its own side, so a second report would have no reader.
            if (cancelled) return;  // the owner ended it and ran the hook itself
            if (refused) text = handler->error().empty() ? "Download handler stopped the transfer" : handler->error();
            if (byShutdown) {
                handler->OnAbort();
            } else if (r == WebRequest::Result::Success || r == WebRequest::Result::ProtocolError) {
                // For a reply without a body that has not been announced yet, OnResponse still
                // comes before OnComplete.
                DeliverResponseOnNet();
                handler->OnComplete();
                // A file that could not be flushed is a failed download after all.
                if (!handler->error().empty() && r == WebRequest::Result::Success) {
                    r = WebRequest::Result::DataProcessingError;
                    text = handler->error();
                }
            } else {
                handler->OnFailed();
            }
            ran = true;
        }
        {
            // All fields of the outcome are written in one locked step, with the hook already run.
            // A poll that sees finished can therefore trust hooksRan and does not call the
            // handler's end hook a second time.
            std::lock_guard lock(m);
            finished = true;
            serial = ++g_finishSerial;
            result = r;
            error = std::move(text);
            aborted = byShutdown;
            hooksRan = ran;
        }
        Ring();
    }

    void EndWith(CURLcode code) {
        if (code == CURLE_OK) {
            long status = 0;
            {
                std::lock_guard lock(m);
                status = responseCode;
            }
            // No final header block was recorded, so libcurl's own view of the status is used. It
            // is stored as well, because the poll copies the code again when the transfer has
            // finished.
            if (status == 0) {
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                std::lock_guard lock(m);
                responseCode = status;
            }
            // 400 and above is a protocol error although the transfer itself worked. The body has
            // been delivered, and the handler gets OnComplete, not OnFailed.
            if (status >= 400) {
                End(WebRequest::Result::ProtocolError, ProtocolErrorText(status, finalStatusLine), false);
            } else {
                End(WebRequest::Result::Success, {}, false);
            }
            return;
        }
        // Tested before the general case: a callback that returned a short count shows up in
        // libcurl as a write error, which would hide the handler's own reason.
        if (handlerRefused) {
            End(WebRequest::Result::DataProcessingError, {}, false, true);
            return;
        }
        End(WebRequest::Result::ConnectionError, CurlErrorText(code, errorBuffer), false);
    }
};

namespace {

// The one network thread: owns the multi handle and every running HTTP transfer. Started by the
// first HTTP send, stopped by ShutdownNetwork (and at exit), started again by a later send.
class Network {
public:
    static Network& Get() {
        // Never destroyed: requests that outlive the statics may still cancel their transfers.
        static Network* net = [] {
            auto* n = new Network();
            std::atexit([] { Network::Get().Shutdown(); });
            return n;
        }();
        return *net;
    }

    void Submit(std::shared_ptr<NetTransfer> t) {
        // Held for the whole call, so a send during Shutdown waits until the old thread is joined
        // and then starts a new one. Without it a transfer could land in the queue of a thread
        // that has already stopped reading.
        std::lock_guard life(life_);
        {
            std::lock_guard lock(m_);
            ForgetAfterFork();
            if (!thread_) {
                GlobalInit();
                // Everything the thread reads is set before it starts. Its first act is to lock
                // m_, which is held here until the transfer is queued, so its first pass already
                // finds it.
                multi_ = curl_multi_init();
                stop_ = false;
                pid_ = ::getpid();
                thread_ = std::make_unique<std::thread>([this] { Run(); });
            }
            incoming_.push_back(std::move(t));
        }
        // Outside the block above because Wake takes m_ itself, and the mutex is not recursive.
        Wake();
    }

    void Cancel(std::shared_ptr<NetTransfer> t) {
        {
            std::lock_guard lock(m_);
            ForgetAfterFork();
            // No thread means nothing is running, so there is nothing to cancel. Submit is the one
            // call that starts the thread.
            if (!thread_) return;
            cancels_.push_back(std::move(t));
        }
        Wake();
    }

    void Resume(std::shared_ptr<NetTransfer> t) {
        {
            std::lock_guard lock(m_);
            ForgetAfterFork();
            if (!thread_) return;
            resumes_.push_back(std::move(t));
        }
        Wake();
    }

    void Shutdown() {
        std::lock_guard life(life_);
        {
            std::lock_guard lock(m_);
            ForgetAfterFork();
            if (!thread_) return;
            stop_ = true;
        }
        Wake();
        // Joined without m_: the thread needs that lock to empty its queues and would otherwise
        // never reach its end. life_ stays held, so no new thread can start in the meantime.
        thread_->join();
        std::lock_guard lock(m_);
        // Only after the join, since until then the thread still uses the multi handle. The thread
        // has removed its easy handles by now.
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        thread_.reset();
        cancels_.clear();
        resumes_.clear();
    }

private:
    // A forked child has no network thread (nor a usable multi handle): it starts its own.
    void ForgetAfterFork() {
        // The process id is compared with the one stored when the thread started; a difference
        // means this is a forked child, where the thread object describes a thread that does not
        // exist. Called with m_ held.
        if (!thread_ || pid_ == ::getpid()) return;
        (void)thread_.release();  // the parent's thread; nothing to join here
        multi_ = nullptr;
        // The transfers' handles belong to the parent's multi handle: left alone, never cleaned up.
        new auto(std::move(running_));
        running_.clear();
        incoming_.clear();
        cancels_.clear();
        resumes_.clear();
    }

    void Wake() {
        std::lock_guard lock(m_);
        // A wake-up sent while the thread is not yet in curl_multi_poll is remembered by libcurl
        // and makes the next poll return at once, so work queued just before the thread goes to
        // sleep is not delayed.
        if (multi_) curl_multi_wakeup(multi_);
    }

    // Lets go of one transfer: out of the multi handle first, then its handle freed, then the
    // map's reference. That reference may be the last, so t must not be used after the call. A
    // transfer that is not in the map is ignored, which makes a repeated drop harmless.
    void Drop(NetTransfer* t) {
        auto it = running_.find(t);
        if (it == running_.end()) return;
        if (t->easy) curl_multi_remove_handle(multi_, t->easy);
        t->Release();
        running_.erase(it);
    }

    // Each pass empties the three queues, starts, drops and resumes transfers, lets libcurl work,
    // reports what has ended and sleeps until there is traffic or a wake-up. The stop flag is
    // acted on after the queues, so a shut-down still handles what was queued before it.
    void Run() {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "angler-net");
#endif
        for (;;) {
            std::vector<std::shared_ptr<NetTransfer>> incoming, cancels, resumes;
            bool stop = false;
            {
                std::lock_guard lock(m_);
                // Swapped out so that m_ is free while transfers start and callbacks run.
                // Otherwise an owner that sends or cancels would wait for network work.
                incoming.swap(incoming_);
                cancels.swap(cancels_);
                resumes.swap(resumes_);
                stop = stop_;
            }
            for (auto& t : incoming) {
                // Cancelled before it ever started: no handle exists, and dropping this reference
                // is all that remains.
                if (t->cancelled) continue;
                std::string error = t->Start(multi_);
                if (!error.empty()) {
                    t->End(WebRequest::Result::ConnectionError, std::move(error), false);
                    continue;
                }
                running_.emplace(t.get(), t);
            }
            for (auto& t : cancels) Drop(t.get());
            for (auto& t : resumes) {
                // The map lookup comes first: a transfer may have ended between the poll's request
                // and this point, and a handle that was freed must not be resumed. Resuming can
                // call OnWrite again from inside this call.
                if (running_.count(t.get()) && t->easy && !t->cancelled) curl_easy_pause(t->easy, CURLPAUSE_CONT);
            }
            if (stop) break;
            int still = 0;
            curl_multi_perform(multi_, &still);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                void* priv = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
                auto* t = static_cast<NetTransfer*>(priv);
                CURLcode code = msg->data.result;
                // Only transfers in the map count, which also guards the pointer taken from the
                // handle before it is used.
                if (!t || !running_.count(t)) continue;
                // End hooks and the result come before the drop, as EndWith still asks the easy
                // handle for the status and reads the error buffer.
                if (!t->cancelled) t->EndWith(code);
                Drop(t);  // invalidates msg: read nothing of it after this
            }
            // Transfers the owner gave up are let go at once, not when libcurl next calls them.
            for (auto it = running_.begin(); it != running_.end();) {
                NetTransfer* t = it->first;
                // Moved on before the drop, because erasing an entry invalidates the iterator that
                // points to it.
                ++it;
                if (t->cancelled) Drop(t);
            }
            int fds = 0;
            // Returns early on socket activity or a wake-up; the 1000 ms are an upper limit for a
            // quiet pass.
            curl_multi_poll(multi_, nullptr, 0, 1000, &fds);
        }
        // Shut-down: every transfer still running ends as aborted; a network-side handler removes
        // what it wrote, as an abort would.
        std::vector<std::shared_ptr<NetTransfer>> left;
        {
            std::lock_guard lock(m_);
            // Takes transfers that were queued after the last swap. They have no easy handle yet,
            // but their owners must still hear an end.
            left.swap(incoming_);
        }
        for (auto& [raw, t] : running_) left.push_back(t);
        for (auto& t : left) {
            if (t->easy) curl_multi_remove_handle(multi_, t->easy);
            t->Release();
            // The abort text and the shut-down flag reach the owner's next poll, while a
            // network-side handler gets OnAbort here.
            if (!t->cancelled) t->End(WebRequest::Result::ConnectionError, "Request aborted", true);
        }
        running_.clear();
    }

    std::mutex life_;  // one start or stop at a time
    std::mutex m_;
    std::unique_ptr<std::thread> thread_;
    pid_t pid_ = 0;
    CURLM* multi_ = nullptr;
    bool stop_ = false;
    std::vector<std::shared_ptr<NetTransfer>> incoming_, cancels_, resumes_;
    std::unordered_map<NetTransfer*, std::shared_ptr<NetTransfer>> running_;  // network thread only
};

}  // namespace

// ---- request state ------------------------------------------------------------------------------

struct WebRequest::Impl {
    WebRequest* self = nullptr;
    std::string url;
    std::string method;
    std::vector<std::pair<std::string, std::string>> requestHeaders;
    int timeoutSeconds = 0;
    bool hasUpload = false;
    std::vector<uint8_t> upload;
    std::string uploadType;
    std::unique_ptr<DownloadHandler> handler;
    std::string caFile;

    // Moves forward only. Sending sets Pending and, for http, Running in the same call; a file or
    // an unsupported address stays Pending until the next poll. Setters demand Created, and Done
    // is set once, in Finish.
    enum class Phase { Created, Pending, Running, Done } phase = Phase::Created;
    Result result = Result::InProgress;
    std::string error;
    long responseCode = 0;
    uint64_t bytes = 0;
    uint64_t contentLength = 0;
    bool hasContentLength = false;
    WebResponseInfo response;  // final reply (headers lower-cased)
    std::string finalStatusLine;
    bool responseDelivered = false;
    bool handlerRefused = false;
    // Set by an Abort that arrives while delivering is true. The poll code looks at it after a
    // data call returns and ends the request then, so a handler is not torn down while one of its
    // own functions is running.
    bool abortPending = false;
    bool delivering = false;  // inside one of the handler's calls from a poll
    int64_t deadline = 0;     // 0: none

    std::shared_ptr<WebRequestAsyncOperation> op;
    std::shared_ptr<WebRequestLoop::State> loop;

    // HTTP: the transfer on the network thread; what it learnt reaches us at polls only.
    std::shared_ptr<NetTransfer> transfer;
    bool headersCopied = false;

    // File
    bool isFile = false;
    std::string filePath;
    std::FILE* file = nullptr;
    uint64_t fileRemaining = 0;
    std::string startError;  // a failure found while starting, reported by the next poll

    // Runs before the members are destroyed, so the network thread has stopped using the handler
    // by the time the handler goes.
    ~Impl() { ReleaseTransfer(); }

    // Stops the network thread's work for this request: once this returns the network thread
    // never calls the handler again (it may be inside a call now: that call is waited for).
    void CancelTransfer() {
        if (!transfer) return;
        // Moving the pointer out makes a second call do nothing. The local copy keeps the
        // transfer, and the mutex locked below, alive.
        std::shared_ptr<NetTransfer> t = std::move(transfer);
        {
            std::lock_guard hl(t->handlerMutex);
            t->cancelled = true;
        }
        bool finished;
        {
            std::lock_guard lock(t->m);
            finished = t->finished;
        }
        // A finished transfer is let go by the network thread on its own, so no cancel needs to be
        // queued for it.
        if (!finished) Network::Get().Cancel(std::move(t));
    }

    void ReleaseTransfer() {
        CancelTransfer();
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
    }

    // Without a known length the value stays 0 until the end. Below Done it is held at 0.999, so
    // 1.0 appears only once the request has ended: 999,999 of 1,000,000 bytes still reads 0.999.
    float Progress() const {
        if (phase == Phase::Done) return 1.0f;
        if (!hasContentLength || contentLength == 0) return 0.0f;
        double f = static_cast<double>(bytes) / static_cast<double>(contentLength);
        return static_cast<float>(std::clamp(f, 0.0, 0.999));
    }

    // Hands the final reply's headers to the handler (once).
    bool DeliverResponse() {
        if (responseDelivered) return !handlerRefused;
        responseDelivered = true;
        // Without a handler the reply is accepted and its data is just counted.
        if (!handler) return true;
        if (!handler->OnResponse(response)) {
            handlerRefused = true;
            return false;
        }
        if (hasContentLength) handler->OnContentLength(contentLength);
        return true;
    }

    bool DeliverData(const uint8_t* data, size_t size) {
        if (!DeliverResponse()) return false;
        bytes += size;
        if (handler && size > 0 && !handler->OnData(data, size)) {
            // An abort made inside OnData takes precedence: the request then ends as aborted and
            // not as refused by the handler.
            if (!abortPending) handlerRefused = true;
            return false;
        }
        return true;
    }

    // Ends the request: its outcome, the handler's end hook (unless the network thread ran it),
    // then the operation's callbacks.
    void Finish(Result r, std::string text, bool aborted = false, bool hooksRan = false) {
        // A second end, for instance an abort from a completion callback, stops here.
        if (phase == Phase::Done) return;
        // The operation's callbacks may drop the last outside reference. This one keeps the
        // request, and with it this object, alive until the function returns.
        std::shared_ptr<WebRequest> keep = self->weak_from_this().lock();
        if (!hooksRan && (r == Result::Success || r == Result::ProtocolError)) DeliverResponse();
        // Before any end hook runs on this thread, the network thread must be out of the handler;
        // otherwise both could be inside it at once.
        ReleaseTransfer();
        // Set before the hooks and callbacks, so that code they run sees a finished request, and
        // an Abort from there returns at once.
        phase = Phase::Done;
        result = r;
        error = std::move(text);
        if (loop) loop->Remove(self);
        if (handler) {
            if (hooksRan) {
                // The network thread ended the handler already (and folded its error into r).
            } else if (aborted) {
                handler->OnAbort();
            } else if (r == Result::Success || r == Result::ProtocolError) {
                handler->OnComplete();
                // A file that could not be flushed is a failed download after all.
                if (!handler->error().empty() && r == Result::Success) {
                    // Written to the members, not to r, because the result and error were stored
                    // before the hook ran.
                    result = Result::DataProcessingError;
                    error = handler->error();
                }
            } else {
                handler->OnFailed();
            }
            WebRequestImplAccess::MarkDone(*handler);
        }
        // Comes last: when the callbacks run, the result, error, handler and loop list are all in
        // their final state.
        if (op) op->Finish();
    }

    void FinishRefused() {
        std::string text = handler && !handler->error().empty() ? handler->error()
                                                                 : std::string("Download handler stopped the transfer");
        Finish(Result::DataProcessingError, std::move(text));
    }

    // ---- HTTP ----

    void Submit() {
        // The network thread works on its own copies of address, headers and body, so nothing but
        // the handler is shared, and that one has its own mutex.
        auto t = std::make_shared<NetTransfer>();
        t->url = url;
        t->method = method;
        t->requestHeaders = requestHeaders;
        t->hasUpload = hasUpload;
        t->upload = upload;
        t->uploadType = uploadType;
        t->caFile = caFile;
        // A request's own file comes first; the process-wide default is read at send time.
        if (t->caFile.empty()) {
            std::lock_guard lock(g_caMutex);
            t->caFile = g_defaultCaFile;
        }
        t->handler = handler.get();
        // Asked once, at the send, and fixed for the transfer: it decides which thread makes every
        // call to this handler, and a change halfway could bring calls from both.
        t->handlerOnNet = handler && handler->TakesDataOnNetworkThread();
        t->loop = loop;
        transfer = t;
        Network::Get().Submit(std::move(t));
    }

    // Takes what the network thread has for us. Returns true when something happened; an ended
    // transfer goes to `ended` (reported in the order the ends happened).
    bool Collect(std::vector<std::pair<uint64_t, std::shared_ptr<WebRequest>>>& ended) {
        NetTransfer& t = *transfer;
        std::vector<std::vector<uint8_t>> chunks;
        bool resume = false;
        bool finished = false;
        uint64_t serial = 0;
        uint64_t before = bytes;
        {
            std::lock_guard lock(t.m);
            // The headers are copied once, at the first poll that finds them.
            if (t.headersIn && !headersCopied) {
                headersCopied = true;
                response = t.response;
                finalStatusLine = t.finalStatusLine;
                responseCode = t.responseCode;
                hasContentLength = t.hasContentLength;
                contentLength = t.contentLength;
            }
            // For a network-side handler the count comes from the transfer; for the others
            // DeliverData adds up what was handed over.
            if (t.handlerOnNet) bytes = t.bytes;
            // Taking all waiting pieces by a swap keeps the lock short, and the handler runs
            // without it, so the network thread can go on queuing.
            chunks.swap(t.chunks);
            t.queued = 0;
            resume = t.paused;
            t.paused = false;
            finished = t.finished;
            serial = t.serial;
            // Copied again at the end, since the status may have been filled in after the headers
            // were taken.
            if (finished) responseCode = t.responseCode;
        }
        // Asked for after m is released. The queue was emptied above, so the piece that was turned
        // away now finds room.
        if (resume) Network::Get().Resume(transfer);
        // Judged before the pieces are delivered, because DeliverData changes bytes and the pieces
        // alone already count as progress.
        bool progressed = bytes != before || !chunks.empty();
        if (!t.handlerOnNet && headersCopied) {
            delivering = true;
            bool ok = DeliverResponse();
            // Stops at the first refusal or at an abort made inside the handler; pieces after that
            // are dropped.
            for (size_t i = 0; ok && i < chunks.size() && !abortPending; ++i) ok = DeliverData(chunks[i].data(), chunks[i].size());
            delivering = false;
            if (abortPending) {
                Finish(Result::ConnectionError, "Request aborted", true);
                return true;
            }
            if (!ok) {
                FinishRefused();
                return true;
            }
        }
        if (finished) {
            // Reached with all the body delivered, so OnComplete comes after the last OnData. The
            // end itself is put off, so that ends from several requests can be sorted first.
            ended.emplace_back(serial, self->shared_from_this());
            progressed = true;
        }
        return progressed;
    }

    void FinishFromNetwork() {
        // The request may have been ended in the meantime by a callback of another one that was
        // reported earlier in the same step.
        if (phase == Phase::Done || !transfer) return;
        NetTransfer& t = *transfer;
        Result r;
        std::string text;
        bool aborted, hooksRan;
        {
            std::lock_guard lock(t.m);
            // Copied out before Finish, which lets go of the transfer and may destroy it.
            r = t.result;
            text = t.error;
            aborted = t.aborted;
            hooksRan = t.hooksRan;
        }
        Finish(r, std::move(text), aborted, hooksRan);
    }

    // ---- files ----

    bool StartFile() {
        // Opens the file and fills in a reply as a web server would give it: 200 for the whole
        // file, 206 for a range, 416 for a range that starts past the end. False means startError
        // says why; a file already open by then is closed by Finish.
        struct stat st {};
        if (::stat(filePath.c_str(), &st) != 0) {
            startError = "Cannot open the file " + filePath + ": " + std::strerror(errno);
            return false;
        }
        // Folders, pipes and devices are turned away: they have no fixed size to announce, and
        // reading a pipe could block the poll.
        if (!S_ISREG(st.st_mode)) {
            startError = "Cannot open the file " + filePath + ": not a regular file";
            return false;
        }
        file = std::fopen(filePath.c_str(), "rb");
        if (!file) {
            startError = "Cannot open the file " + filePath + ": " + std::strerror(errno);
            return false;
        }
        uint64_t size = static_cast<uint64_t>(st.st_size);
        uint64_t first = 0, last = 0;
        bool hasLast = false;
        long status = 200;
        std::string range;
        for (const auto& [name, value] : requestHeaders) {
            if (EqualsIgnoreCaseAscii(name, "range")) range = value;
        }
        if (!range.empty() && ParseRange(range, &first, &last, &hasLast)) {
            // Also catches an empty file with any range, so size - 1 below cannot wrap. The 416 is
            // answered by the next StepFile.
            if (first >= size) {
                response.statusCode = 416;
                response.headers["content-range"] = "bytes */" + std::to_string(size);
                responseCode = 416;
                fileRemaining = 0;
                return true;
            }
            // An open or too large end is cut to the last byte. For 1000 bytes, "bytes=200-" gives
            // last 999, the header "bytes 200-999/1000" and 999 - 200 + 1 = 800 bytes to read.
            if (!hasLast || last >= size) last = size - 1;
            status = 206;
            response.headers["content-range"] =
                "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
            if (fseeko(file, static_cast<off_t>(first), SEEK_SET) != 0) {
                startError = "Cannot read the file " + filePath + ": " + std::strerror(errno);
                return false;
            }
            fileRemaining = last - first + 1;
        } else {
            // No range, or one that ParseRange does not accept: the whole file with status 200.
            fileRemaining = size;
        }
        response.statusCode = status;
        responseCode = status;
        response.headers["content-length"] = std::to_string(fileRemaining);
        contentLength = fileRemaining;
        hasContentLength = true;
        return true;
    }

    // Reads the next part of the file; true when something happened.
    bool StepFile() {
        if (responseCode == 416) {
            Finish(Result::ProtocolError, ProtocolErrorText(416, {}));
            return true;
        }
        delivering = true;
        bool delivered = DeliverResponse();
        delivering = false;
        if (!delivered) {
            FinishRefused();
            return true;
        }
        // Sized to the rest of the file when that is less than a full piece, and at least one
        // byte, so an empty file still gets a valid buffer.
        std::vector<uint8_t> chunk(std::min<uint64_t>(kFileChunk, std::max<uint64_t>(fileRemaining, 1)));
        size_t budget = kFileBytesPerPoll;
        while (fileRemaining > 0 && budget > 0) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(fileRemaining, chunk.size()));
            size_t got = std::fread(chunk.data(), 1, want, file);
            // The size was taken when the file was opened. If the file has shrunk since, the read
            // comes up short and the request fails instead of ending as a success; bytes appended
            // later are not read.
            if (got == 0) {
                Finish(Result::ConnectionError, "Failed to receive data: the file " + filePath + " ended early");
                return true;
            }
            fileRemaining -= got;
            // The subtraction is capped, so the unsigned budget stops at 0 and cannot wrap.
            budget -= std::min(budget, got);
            delivering = true;
            bool ok = DeliverData(chunk.data(), got);
            delivering = false;
            if (abortPending) {
                Finish(Result::ConnectionError, "Request aborted", true);
                return true;
            }
            if (!ok) {
                FinishRefused();
                return true;
            }
        }
        // An empty file comes straight here after its headers. When only the budget ran out, the
        // request stays Running and the next step goes on from the current file position.
        if (fileRemaining == 0) Finish(Result::Success, {});
        return true;
    }
};

void WebRequestAsyncOperation::Finish() { Complete(); }
void WebRequestAsyncOperation::Update(float progress) {
    // Progress arriving after the end is ignored, so a finished operation keeps its final value.
    if (!isDone()) SetProgress(progress);
}

namespace {

// Loop set by the innermost WebRequestLoopScope on this thread; null means the thread's default
// loop.
thread_local WebRequestLoop* t_current = nullptr;

// The main thread's own loop is polled in every frame's BeforeUpdate phase. The hook keeps a token
// alive; when a player reset drops the hooks, the token dies and the next send hooks in again.
void EnsureFramePolling() {
    static std::weak_ptr<int> token;
    if (!token.expired()) return;
    // The lambda holds the single strong reference, so the static weak pointer expires exactly
    // when the hook is destroyed. Poll(0) does not wait, so a frame is not held up.
    auto fresh = std::make_shared<int>(0);
    token = fresh;
    Player::Current().AddFrameHook(FramePhase::BeforeUpdate, [fresh] { WebRequestLoop::ThreadDefault().Poll(0); });
}

}  // namespace

// ---- WebRequest ---------------------------------------------------------------------------------

WebRequest::WebRequest() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

WebRequest::~WebRequest() {
    // An unfinished transfer ends here; nobody is left to hear about it.
    if (impl_->loop) impl_->loop->Remove(this);
    impl_->ReleaseTransfer();
    impl_->op.reset();
}

bool WebRequest::IsNetworkAddress(std::string_view url) {
    return StartsWithIgnoreCaseAscii(url, "http://") || StartsWithIgnoreCaseAscii(url, "https://");
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
    std::shared_ptr<WebRequest> r(new WebRequest());
    r->impl_->url = std::move(url);
    r->impl_->method = std::move(method);
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto r = Create(std::move(url), "GET");
    // The buffer handler is a default; it can be replaced until the request is sent.
    r->SetDownloadHandler(std::make_unique<DownloadHandlerBuffer>());
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body, std::string contentType) {
    auto r = Create(std::move(url), "POST");
    r->SetUploadData(std::move(body), std::move(contentType));
    r->SetDownloadHandler(std::make_unique<DownloadHandlerBuffer>());
    return r;
}

const std::string& WebRequest::url() const { return impl_->url; }
const std::string& WebRequest::method() const { return impl_->method; }

// Settings are copied to the transfer at the send, so a later change would go unnoticed. Throwing
// makes the mistake visible.
static void RequireUnsent(const WebRequest::Impl& impl) {
    if (impl.phase != WebRequest::Impl::Phase::Created)
        throw std::logic_error("the web request has been sent already");
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    RequireUnsent(*impl_);
    // A line break would end the header early and let the rest of the text pass as another header;
    // a colon in the name would move the point where the name ends.
    auto bad = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (name.empty() || bad(name) || bad(value) || name.find(':') != std::string::npos)
        throw std::invalid_argument("invalid request header: " + name);
    for (auto& [n, v] : impl_->requestHeaders) {
        // Names compare without regard to case, and setting one again replaces its value. The list
        // therefore holds each name once, in the order of first use.
        if (EqualsIgnoreCaseAscii(n, name)) {
            v = std::move(value);
            return;
        }
    }
    impl_->requestHeaders.emplace_back(std::move(name), std::move(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
    for (const auto& [n, v] : impl_->requestHeaders) {
        if (EqualsIgnoreCaseAscii(n, name)) return v;
    }
    return {};
}

void WebRequest::SetTimeout(int seconds) {
    RequireUnsent(*impl_);
    // Zero and negative values both mean no timeout.
    impl_->timeoutSeconds = std::max(seconds, 0);
}
int WebRequest::timeout() const { return impl_->timeoutSeconds; }

void WebRequest::SetUploadData(std::vector<uint8_t> body, std::string contentType) {
    RequireUnsent(*impl_);
    // Recorded apart from the body, so an empty upload still counts as an upload.
    impl_->hasUpload = true;
    impl_->upload = std::move(body);
    impl_->uploadType = std::move(contentType);
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
    RequireUnsent(*impl_);
    impl_->handler = std::move(handler);
}
DownloadHandler* WebRequest::downloadHandler() const { return impl_->handler.get(); }

void WebRequest::SetCertificateAuthorityFile(std::string pemPath) {
    RequireUnsent(*impl_);
    impl_->caFile = std::move(pemPath);
}

void WebRequest::SetDefaultCertificateAuthorityFile(std::string pemPath) {
    std::lock_guard lock(g_caMutex);
    g_defaultCaFile = std::move(pemPath);
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    if (impl_->phase != Impl::Phase::Created) throw std::logic_error("the web request has been sent already");
    impl_->op = std::make_shared<WebRequestAsyncOperation>();
    impl_->op->request_ = weak_from_this();
    WebRequestLoop& loop = WebRequestLoop::Current();
    // Frames poll only the main thread's default loop. A request sent inside a loop scope or on
    // another thread moves on only when that code calls Poll itself.
    if (&loop == &WebRequestLoop::ThreadDefault() && Application::IsMainThread()) EnsureFramePolling();
    // The request shares the loop's state, not the loop object, so it can still take itself off
    // the list after the loop is gone.
    impl_->loop = loop.state_;
    impl_->phase = Impl::Phase::Pending;
    // The time counts from the send, not from the first poll. The multiplication is done in 64
    // bits, as 3 seconds already exceed 32 bits in nanoseconds.
    if (impl_->timeoutSeconds > 0)
        impl_->deadline = WebRequestNow() + static_cast<int64_t>(impl_->timeoutSeconds) * 1'000'000'000LL;
    impl_->loop->active.push_back(weak_from_this());
    std::string path;
    // File and unsupported addresses are left to the next poll. Even a failure that is certain now
    // is reported after the caller has the operation and could add its callbacks.
    if (Classify(impl_->url, &path) == AddressKind::Http) {
        // Out at once on the network thread, not at the next poll.
        impl_->phase = Impl::Phase::Running;
        impl_->Submit();
    }
    return impl_->op;
}

void WebRequest::Abort() {
    // Before the send there is nothing to stop, and after the end the outcome stands.
    if (impl_->phase == Impl::Phase::Created || impl_->phase == Impl::Phase::Done) return;
    if (impl_->delivering) {
        // Inside one of the handler's calls: the request ends once that call has returned.
        impl_->abortPending = true;
        if (impl_->handler) WebRequestImplAccess::RequestStop(*impl_->handler);
        return;
    }
    impl_->Finish(Result::ConnectionError, "Request aborted", true);
}

void WebRequest::Dispose() {
    Abort();
    if (impl_->delivering) return;  // released by the abort once the handler's call returns
    impl_->ReleaseTransfer();
}

// Running transfers are ended as aborted, but their requests learn of it at their next poll. A
// later http send starts the thread again.
void WebRequest::ShutdownNetwork() { Network::Get().Shutdown(); }

bool WebRequest::isSent() const { return impl_->phase != Impl::Phase::Created; }
bool WebRequest::isDone() const { return impl_->phase == Impl::Phase::Done; }
WebRequest::Result WebRequest::result() const { return impl_->result; }
const std::string& WebRequest::error() const { return impl_->error; }
long WebRequest::responseCode() const { return impl_->responseCode; }
uint64_t WebRequest::downloadedBytes() const { return impl_->bytes; }
float WebRequest::downloadProgress() const { return impl_->Progress(); }

// Header names are stored in lower case, so the lookup lowers its argument: "Content-Type" finds
// "content-type".
std::string WebRequest::GetResponseHeader(std::string_view name) const { return impl_->response.Header(ToLowerAscii(name)); }
const std::map<std::string, std::string>& WebRequest::GetResponseHeaders() const { return impl_->response.headers; }

const char* ToString(WebRequest::Result result) {
    switch (result) {
        case WebRequest::Result::InProgress: return "InProgress";
        case WebRequest::Result::Success: return "Success";
        case WebRequest::Result::ConnectionError: return "ConnectionError";
        case WebRequest::Result::ProtocolError: return "ProtocolError";
        case WebRequest::Result::DataProcessingError: return "DataProcessingError";
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets a
    // compiler warn when a new result is added.
    return "InProgress";
}

// ---- WebRequestLoop -----------------------------------------------------------------------------

WebRequestLoop::WebRequestLoop() : state_(std::make_shared<State>()) {}
WebRequestLoop::~WebRequestLoop() = default;

WebRequestLoop& WebRequestLoop::ThreadDefault() {
    // One loop per thread, made at the first use and destroyed when the thread ends.
    thread_local std::unique_ptr<WebRequestLoop> own(new WebRequestLoop());
    return *own;
}

WebRequestLoop& WebRequestLoop::Current() {
    if (t_current) return *t_current;
    return ThreadDefault();
}

size_t WebRequestLoop::activeCount() const { return state_->active.size(); }

namespace {

// Counts down in its destructor, so an exception thrown by a callback does not leave the loop
// locked against later polls.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

}  // namespace

size_t WebRequestLoop::Poll(int waitMs) {
    // A callback may destroy the loop object during the poll; this reference keeps the state alive
    // until the function returns.
    std::shared_ptr<State> keepState = state_;
    State& s = *keepState;
    // A Poll from inside a callback does nothing but report the count, so no request is stepped
    // while it is already being stepped further up the stack.
    if (s.depth > 0 || s.active.empty()) return s.active.size();
    DepthGuard guard(s.depth);

    auto step = [&s]() -> bool {
        bool progressed = false;
        // Callbacks may send, end or drop requests and so change the active list. The copy stays
        // fixed and keeps its requests alive for this step; requests sent during it wait for the
        // next one.
        std::vector<std::shared_ptr<WebRequest>> snapshot;
        snapshot.reserve(s.active.size());
        for (auto& w : s.active) {
            if (auto p = w.lock()) snapshot.push_back(std::move(p));
        }
        // Start the file reads sent since the last step (HTTP went out when it was sent).
        for (auto& r : snapshot) {
            WebRequest::Impl& impl = *r->impl_;
            if (impl.phase != WebRequest::Impl::Phase::Pending) continue;
            impl.phase = WebRequest::Impl::Phase::Running;
            std::string path;
            AddressKind kind = Classify(impl.url, &path);
            bool ok = false;
            if (kind == AddressKind::File) {
                impl.isFile = true;
                impl.filePath = path;
                ok = impl.StartFile();
            } else {
                impl.startError = "Unsupported protocol: " + impl.url;
            }
            if (!ok) {
                impl.Finish(WebRequest::Result::ConnectionError, impl.startError);
                progressed = true;
            }
        }
        // What the network thread has for us: headers, bytes, data for poll-side handlers, ends.
        std::vector<std::pair<uint64_t, std::shared_ptr<WebRequest>>> ended;
        for (auto& r : snapshot) {
            WebRequest::Impl& impl = *r->impl_;
            // The phase is read afresh, as a callback run earlier in the same step may have ended
            // this request.
            if (impl.phase != WebRequest::Impl::Phase::Running || !impl.transfer) continue;
            progressed |= impl.Collect(ended);
        }
        std::sort(ended.begin(), ended.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Ends are reported before deadlines are tested, so a transfer found finished in this step
        // keeps its result even if its time has run out too.
        for (auto& [serial, r] : ended) r->impl_->FinishFromNetwork();
        int64_t now = WebRequestNow();
        for (auto& r : snapshot) {
            WebRequest::Impl& impl = *r->impl_;
            if (impl.phase != WebRequest::Impl::Phase::Running) continue;
            if (impl.abortPending) {
                impl.Finish(WebRequest::Result::ConnectionError, "Request aborted", true);
                progressed = true;
                continue;
            }
            // Timeouts are noticed by polls alone; libcurl is given no limit. This counts as a
            // failure, not an abort, so the handler gets OnFailed.
            if (impl.deadline != 0 && now >= impl.deadline) {
                impl.Finish(WebRequest::Result::ConnectionError, "Request timeout");
                progressed = true;
                continue;
            }
            if (impl.isFile) {
                progressed |= impl.StepFile();
            }
            // StepFile may just have ended the request, hence the second look at the phase.
            if (impl.op && impl.phase == WebRequest::Impl::Phase::Running) impl.op->Update(impl.Progress());
        }
        return progressed;
    };

    // Read before the step. News that arrives during the step raises the count, and the wait below
    // then returns at once instead of sleeping over it.
    uint64_t seen = s.Signals();
    bool progressed = step();
    if (waitMs > 0 && !progressed && !s.active.empty()) {
        s.WaitPast(seen, waitMs);
        // At most one wait and one more step, so Poll may return before waitMs is over and with
        // requests still active. A caller that wants them finished has to call it in a loop.
        step();
    }
    return s.active.size();
}

std::function<void()> WebRequestLoop::Waker() const {
    // Holds the state weakly: the function may be kept and called after the loop is gone, and then
    // does nothing. Notify locks for itself, so any thread may call it.
    return [state = std::weak_ptr<State>(state_)] {
        if (auto s = state.lock()) s->Notify();
    };
}

// The earlier loop is remembered before it is replaced, so scopes can be nested. They must end in
// reverse order on the thread that made them, since t_current belongs to that thread.
WebRequestLoopScope::WebRequestLoopScope() : loop_(new WebRequestLoop()), previous_(t_current) { t_current = loop_.get(); }

// The thread's pointer is put back before the members are destroyed, so it does not point at a
// loop that is gone.
WebRequestLoopScope::~WebRequestLoopScope() { t_current = previous_; }

}  // namespace engine
