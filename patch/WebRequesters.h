// WebDataRequester and WebFileRequester: one engine GET request each, polled by the update mode's
// loaders and operations. The data requester keeps the body in memory, up to WholeFile's list cap
// (a larger reply fails the request); the file requester writes it to a save path. Addresses may be plain
// paths, "file://" URLs or http(s) (the engine request reads all three), so the same code reads the
// in-package folder and the server.
//
// The file requester receives into "<savePath>.part" in the same folder (created when missing) and
// renames it over the save path only when the whole body has arrived: an aborted, failed or killed
// copy leaves no file, or the previous one, at the save path. An HTTP body is flushed to disk on the
// network thread before the request is done; the flushes after the rename run on AtomicFile's
// background thread, never on the main thread.
// Main thread only; the owner polls IsDone and disposes the requester. Does not: retry, time out a
// file request.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"

namespace angler {

class WebDataRequester {
public:
    std::string URL;

    // Ignored while a request exists. timeout in seconds, 0: none.
    void SendRequest(const std::string& url, int timeout);
    bool IsDone() const;
    float Progress() const;
    bool HasError() const;
    std::string GetError() const;
    std::optional<std::vector<uint8_t>> GetData() const;
    std::optional<std::string> GetText() const;
    void Dispose();
    ~WebDataRequester() { Dispose(); }

private:
    std::shared_ptr<engine::WebRequest> request_;
    std::shared_ptr<engine::WebRequestAsyncOperation> handle_;
};

class WebFileRequester {
public:
    std::string URL;

    void SendRequest(const std::string& url, const std::string& savePath);
    bool IsDone() const;
    float Progress() const;
    bool HasError() const;
    std::string GetError() const;
    void Abort();
    void Dispose();
    ~WebFileRequester() { Dispose(); }

private:
    std::shared_ptr<engine::WebRequest> request_;
    std::shared_ptr<engine::WebRequestAsyncOperation> handle_;
    std::string savePath_;
    std::string partPath_;
    std::shared_ptr<std::string> moveError_;  // set when the finished file could not be put in place
};

}  // namespace angler
