// WebRequest: the engine's HTTP request, on libcurl's multi interface, never blocking on its own.
//
//   auto req = engine::WebRequest::Get("https://host/a.txt");
//   req->SetTimeout(5);                       // whole request, seconds; 0: none
//   req->SetRequestHeader("Range", "bytes=100-");
//   auto op = req->SendWebRequest();          // an AsyncOperation: co_await op in a routine
//   ... the loop is polled (once per frame by the player, or by the caller) ...
//   if (req->result() == engine::WebRequest::Result::Success) use(req->downloadHandler()->data());
//
// Addresses: "http://" and "https://" (libcurl; redirects are followed, but only to http and https),
// "file://" URLs and plain paths (read from the file system in chunks by the loop; "file://" text is
// percent-decoded, a plain path is taken literally). HTTPS checks the peer's certificate and host
// name against the system's store; SetCertificateAuthorityFile (per request, or a process default
// for tests) trusts a given CA bundle instead.
//
// Threads: HTTP transfers run on one network thread of the engine's (one libcurl multi handle),
// started by the first HTTP send: a request goes out when it is sent. Buffer and file handlers take
// the body on that thread (the file is written and its onWritten digest fed there); every other
// handler (script handlers, which call Lua) gets its calls at the polls of the sending thread. The
// request itself belongs to the thread that calls SendWebRequest, and what it shows (done, result,
// status, headers, bytes, progress) changes only when that thread polls its current loop
// (WebRequestLoop::Current().Poll): the main thread's loop is polled once per frame by the player,
// and a thread that wants a private loop (the synchronous reads) opens a WebRequestLoopScope and
// waits in Poll. Completion callbacks run at those polls too. "file://" and plain paths are read
// by the poll itself. Abort, Dispose and destroying a running request stop the network thread's
// work for it at once: when they return, the handler is no longer called from there.
//
// Results: Success (the whole reply arrived with a status below 400), ConnectionError (no reply or a
// cut one, time-out, abort, certificate refused, bad address), ProtocolError (status 400 and above;
// error() reads "HTTP/1.1 404 Not Found"), DataProcessingError (a download handler refused or failed
// to store the body).
//
// Does not retry, cache, keep cookies or limit bandwidth.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/net/DownloadHandler.h"

namespace engine {

class WebRequest;
class WebRequestLoop;

class WebRequestAsyncOperation;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    // A GET with a DownloadHandlerBuffer.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A POST of `body` (raw upload) with the given Content-Type and a DownloadHandlerBuffer.
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body, std::string contentType);
    static std::shared_ptr<WebRequest> Create(std::string url, std::string method);
    // Whether `url` is transferred on the network thread (http and https) rather than read by the
    // polls ("file://" and plain paths).
    static bool IsNetworkAddress(std::string_view url);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    const std::string& url() const;
    const std::string& method() const;

    // Before sending only (later calls are refused with std::logic_error). A header name or value
    // with a line break, or an empty name, throws std::invalid_argument.
    void SetRequestHeader(std::string name, std::string value);
    std::string GetRequestHeader(std::string_view name) const;
    void SetTimeout(int seconds);  // whole request; 0 or less: none
    int timeout() const;
    void SetUploadData(std::vector<uint8_t> body, std::string contentType);
    void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
    DownloadHandler* downloadHandler() const;
    void SetCertificateAuthorityFile(std::string pemPath);
    // CA bundle every later request trusts instead of the system's store (tests); "" restores.
    static void SetDefaultCertificateAuthorityFile(std::string pemPath);

    // Starts the transfer in this thread's current loop. Once only.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
    // Ends a running transfer: ConnectionError "Request aborted"; the handler's OnAbort runs.
    void Abort();
    // Releases the transfer's resources (aborting it when it still runs). The outcome stays readable.
    void Dispose();
    // Stops the network thread: every HTTP transfer still running ends as aborted (ConnectionError
    // "Request aborted" at its loop's next poll; a file handler's partial file is removed), and the
    // thread is joined. The next HTTP send starts it again. Also run at process exit.
    static void ShutdownNetwork();

    bool isSent() const;
    bool isDone() const;
    Result result() const;
    // Empty while running and on success.
    const std::string& error() const;
    long responseCode() const;
    uint64_t downloadedBytes() const;
    // 0..1: bytes over the announced length while running (0 without one), 1 once done.
    float downloadProgress() const;
    std::string GetResponseHeader(std::string_view name) const;
    const std::map<std::string, std::string>& GetResponseHeaders() const;

    struct Impl;

private:
    WebRequest();
    friend class WebRequestLoop;
    std::unique_ptr<Impl> impl_;
};

// Completes when its request ends; progress follows the download progress.
class WebRequestAsyncOperation final : public AsyncOperation {
public:
    std::shared_ptr<WebRequest> webRequest() const { return request_.lock(); }

private:
    friend class WebRequest;
    friend struct WebRequest::Impl;
    friend class WebRequestLoop;
    void Finish();
    void Update(float progress);
    std::weak_ptr<WebRequest> request_;
};

const char* ToString(WebRequest::Result result);

// Nanosecond clock for request time-outs; steady clock by default. Tests install their own.
using WebRequestClock = int64_t (*)();
void SetWebRequestClock(WebRequestClock clock);  // nullptr: the steady clock again
int64_t WebRequestNow();

// One thread's set of running requests (their transfers run on the network thread; the file reads
// and every visible change happen at this loop's polls).
class WebRequestLoop {
public:
    // This thread's current loop: the innermost open WebRequestLoopScope's, else the thread's own.
    static WebRequestLoop& Current();
    // This thread's own loop, whatever scopes are open (the main thread's is polled every frame).
    static WebRequestLoop& ThreadDefault();

    // Moves every request of this loop on: takes what the network thread has for them (headers,
    // bytes, bodies for poll-side handlers, ends), reads files, checks time-outs, runs completions.
    // Waits up to waitMs for news from the network thread when nothing could be done at once (0:
    // never waits). Returns the number of requests still running. A call from inside one of this
    // loop's callbacks does nothing and returns the count.
    size_t Poll(int waitMs = 0);
    size_t activeCount() const;
    // A function any thread may call to wake a Poll of this loop that waits, for work finished off
    // the network thread that this loop's owner looks at next (a downloaded file checked on a
    // worker). Calling it once the loop is gone does nothing.
    std::function<void()> Waker() const;

    WebRequestLoop(const WebRequestLoop&) = delete;
    WebRequestLoop& operator=(const WebRequestLoop&) = delete;
    ~WebRequestLoop();

    struct State;

private:
    friend class WebRequest;
    friend class WebRequestLoopScope;
    WebRequestLoop();
    std::shared_ptr<State> state_;
};

// Makes a fresh private loop this thread's current one for the scope's lifetime.
class WebRequestLoopScope {
public:
    WebRequestLoopScope();
    ~WebRequestLoopScope();
    WebRequestLoopScope(const WebRequestLoopScope&) = delete;
    WebRequestLoopScope& operator=(const WebRequestLoopScope&) = delete;
    WebRequestLoop& loop() { return *loop_; }

private:
    std::unique_ptr<WebRequestLoop> loop_;
    WebRequestLoop* previous_ = nullptr;
};

}  // namespace engine
