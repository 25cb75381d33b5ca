// Download handlers: where the body of a web request goes. DownloadHandlerBuffer keeps it in memory,
// DownloadHandlerFile writes it at a path as it arrives, DownloadHandlerScript hands it on in chunks
// of at most its buffer size to overridable hooks (content length, data with a "go on" answer, data
// query, completion), which is what script-side handlers derive from.
// A handler belongs to one request. Its calls come from the thread that polls that request's loop,
// except for handlers that answer TakesDataOnNetworkThread() with true (the buffer and file ones):
// those get their calls on the network thread while the transfer runs (one at a time, never
// together with an Abort), so their owner reads them only once the request is done.
// Does not decode text encodings beyond handing the bytes over as UTF-8, and does not retry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a handler learns of the reply once its headers are in (the reply that carries the body,
// after any redirect). Header names are lower-cased.
struct WebResponseInfo {
    long statusCode = 0;
    std::map<std::string, std::string> headers;
    std::string Header(std::string_view lowerName) const;
};

struct WebRequestImplAccess;

class DownloadHandler {
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;
    virtual ~DownloadHandler() = default;

    // The reply's headers (before its first body byte). False ends the request with a
    // data-processing error; set error() to say why.
    virtual bool OnResponse(const WebResponseInfo& /*info*/) { return true; }
    // The reply's announced body length, when it has one.
    virtual void OnContentLength(uint64_t /*length*/) {}
    // A piece of the body. False stops the transfer (data-processing error).
    virtual bool OnData(const uint8_t* data, size_t size) = 0;
    // The whole reply has arrived (whatever its status).
    virtual void OnComplete() {}
    // The transfer ended before the whole reply arrived (connection error, time-out, refusal).
    virtual void OnFailed() {}
    // Abort() was called on the request while it ran.
    virtual void OnAbort() { OnFailed(); }

    // True for handlers whose calls are safe off the requesting thread and cheap to make there
    // (no scripts, no shared state): their HTTP bodies are then taken on the network thread.
    virtual bool TakesDataOnNetworkThread() const { return false; }

    // The body as bytes / as UTF-8 text, for handlers that keep it (others return nothing).
    virtual std::vector<uint8_t> data() const { return {}; }
    virtual std::string text() const;

    bool isDone() const { return done_; }
    // The handler's own failure text (write failure, refusal); empty when it has none.
    const std::string& error() const { return error_; }

protected:
    void SetError(std::string error) { error_ = std::move(error); }
    // Set when the request was aborted from inside one of this handler's calls: stop taking data.
    bool stopRequested() const { return stopRequested_; }

private:
    friend struct WebRequestImplAccess;
    bool done_ = false;
    bool stopRequested_ = false;
    std::string error_;
};

// Keeps the body in memory. With a byte cap (0: none) a reply that announces more, or a body that
// grows past it, is refused before more is kept: a data-processing error whose text (error()) is
// "the reply of N bytes is above the cap of C bytes", N the announced or received size so far.
class DownloadHandlerBuffer final : public DownloadHandler {
public:
    void SetMaxBytes(uint64_t maxBytes) { maxBytes_ = maxBytes; }
    uint64_t maxBytes() const { return maxBytes_; }
    bool OnResponse(const WebResponseInfo& info) override;
    bool OnData(const uint8_t* data, size_t size) override;
    bool TakesDataOnNetworkThread() const override { return true; }
    std::vector<uint8_t> data() const override { return bytes_; }
    std::string text() const override;
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

private:
    bool Refuse(uint64_t size);
    std::vector<uint8_t> bytes_;
    uint64_t maxBytes_ = 0;
};

// Writes the body at `path` (created or truncated when the first byte or the end arrives; an empty
// body still leaves an empty file). The file is removed when the request is aborted, and also when
// the transfer fails if removeFileOnFailure is set. Folders are not created.
class DownloadHandlerFile final : public DownloadHandler {
public:
    explicit DownloadHandlerFile(std::string path);
    ~DownloadHandlerFile() override;

    bool removeFileOnAbort = true;
    bool removeFileOnFailure = false;
    // Flush the file to disk (fsync) when the whole reply has arrived, before the request is done;
    // a failed flush fails the download like a failed write. For HTTP bodies this runs on the
    // network thread, so the owner can commit the file with a rename alone; for file reads it runs
    // at the poll, so a main-thread owner leaves it off there.
    bool flushToDisk = false;
    // Called with each piece once it is written (on the network thread for HTTP bodies, on the
    // polling thread for file reads), so a caller can digest the body as it arrives instead of
    // reading the file back. It must touch nothing the caller reads before the request is done.
    std::function<void(const uint8_t* data, size_t size)> onWritten;
    // Called (same thread as onWritten) once the whole reply is written, flushed when asked and the
    // file closed, with whether it is a good body: a reply under status 400 written without error.
    // Not called when the transfer fails or is aborted.
    std::function<void(bool good)> onClosed;

    const std::string& path() const { return path_; }
    bool OnResponse(const WebResponseInfo& info) override;
    bool OnData(const uint8_t* data, size_t size) override;
    void OnComplete() override;
    void OnFailed() override;
    void OnAbort() override;
    bool TakesDataOnNetworkThread() const override { return true; }

private:
    bool Open();
    void Close();
    void Remove();
    std::string path_;
    std::FILE* file_ = nullptr;
    bool opened_ = false;
    long status_ = 0;
};

// Base of handlers that take the body chunk by chunk. Each call of ReceiveData gets at most
// bufferSize() bytes, copied into the handler's receive buffer.
class DownloadHandlerScript : public DownloadHandler {
public:
    explicit DownloadHandlerScript(size_t bufferSize = 1024);

    size_t bufferSize() const { return buffer_.size(); }

    // Hooks for derived handlers.
    virtual void ReceiveContentLengthHeader(uint64_t /*contentLength*/) {}
    // `buffer` is the receive buffer; `count` bytes of it are new. False stops the transfer.
    virtual bool ReceiveData(const std::vector<uint8_t>& buffer, int count) = 0;
    virtual void CompleteContent() {}
    virtual std::vector<uint8_t> GetData() const { return {}; }

    // DownloadHandler
    void OnContentLength(uint64_t length) final { ReceiveContentLengthHeader(length); }
    bool OnData(const uint8_t* data, size_t size) final;
    void OnComplete() final { CompleteContent(); }
    std::vector<uint8_t> data() const final { return GetData(); }

private:
    std::vector<uint8_t> buffer_;
};

}  // namespace engine
