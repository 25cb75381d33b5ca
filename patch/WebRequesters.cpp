// WebDataRequester and WebFileRequester over engine::WebRequest.
#include "patch/WebRequesters.h"

#include <cstdio>
#include <filesystem>

#include "foundation/util/AtomicFile.h"
#include "engine/net/DownloadHandler.h"
#include "foundation/util/WholeFile.h"

namespace angler {

// Wraps single engine GET requests in two pollable requesters: one returns the body from memory,
// the other receives it into a part file that a completion callback moves to the save path.
// SendRequest fills the request and handle, Dispose clears both, and a second SendRequest is
// ignored until Dispose has run. Callers should wait for IsDone before asking HasError, because
// any result other than Success counts as an error. URL outlives Dispose, so messages can still
// name the address.
void WebDataRequester::SendRequest(const std::string& url, int timeout) {
    if (request_) return;
    URL = url;
    request_ = engine::WebRequest::Get(url);
    // It receives lists: a reply above the list cap is refused as it arrives, not kept.
    static_cast<engine::DownloadHandlerBuffer*>(request_->downloadHandler())
        ->SetMaxBytes(WholeFile::CapBytes(WholeFile::Cap::List));
    // Negative values become 0, the value for no timeout: -5 gives 0, 30 stays 30.
    request_->SetTimeout(timeout > 0 ? timeout : 0);
    handle_ = request_->SendWebRequest();
}

bool WebDataRequester::IsDone() const {
    // False before SendRequest and again after Dispose, so a loop waiting on a disposed requester
    // would not end.
    return handle_ && handle_->isDone();
}
float WebDataRequester::Progress() const {
    return handle_ ? handle_->progress() : 0.0f;
}
bool WebDataRequester::HasError() const {
    // Having no request also counts as an error, although GetError then has only an empty text to
    // give.
    return !request_ || request_->result() != engine::WebRequest::Result::Success;
}
std::string WebDataRequester::GetError() const {
    if (!request_) return {};
    return "URL : " + URL + " Error : " + request_->error();
}
std::optional<std::vector<uint8_t>> WebDataRequester::GetData() const {
    // This asks whether the request is done, not whether it succeeded, so callers check HasError
    // before using the bytes.
    if (!request_ || !IsDone() || !request_->downloadHandler()) return std::nullopt;
    return request_->downloadHandler()->data();
}
std::optional<std::string> WebDataRequester::GetText() const {
    if (!request_ || !IsDone() || !request_->downloadHandler()) return std::nullopt;
    return request_->downloadHandler()->text();
}
void WebDataRequester::Dispose() {
    if (request_) request_->Dispose();
    request_.reset();
    handle_.reset();
}

void WebFileRequester::SendRequest(const std::string& url, const std::string& savePath) {
    if (request_) return;
    URL = url;
    savePath_ = savePath;
    partPath_ = savePath + ".part";
    // Each send gets its own string, shared with its callback, so a late callback of an earlier
    // request cannot mark this one as failed.
    moveError_ = std::make_shared<std::string>();
    std::error_code ec;
    auto dir = std::filesystem::path(savePath).parent_path();
    // A bare file name has an empty parent and needs no folder. The error_code form keeps a failed
    // creation from throwing here.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    request_ = engine::WebRequest::Get(url);
    auto handler = std::make_unique<engine::DownloadHandlerFile>(partPath_);
    handler->removeFileOnAbort = true;
    handler->removeFileOnFailure = true;
    // HTTP bodies are flushed to disk on the network thread; a local copy is flushed after its
    // rename, off the main thread too (Flush::Background below).
    handler->flushToDisk = engine::WebRequest::IsNetworkAddress(url);
    request_->SetDownloadHandler(std::move(handler));
    handle_ = request_->SendWebRequest();
    // The callback holds copies and a weak pointer instead of this, so it can run after the
    // requester is gone and does not itself keep the request alive.
    std::weak_ptr<engine::WebRequest> weak = request_;
    auto moveError = moveError_;
    const std::string part = partPath_, target = savePath_;
    handle_->AddCompleted([weak, moveError, part, target](engine::AsyncOperation&) {
        auto req = weak.lock();
        std::error_code e;
        // A request already released counts like a failed one: the part file is removed and the
        // file at the save path stays as it was.
        if (!req || req->result() != engine::WebRequest::Result::Success) {
            std::filesystem::remove(part, e);
            return;
        }
        if (!std::filesystem::exists(part, e)) {
            // An empty body may leave no file behind: an empty copy is still a copy.
            if (std::FILE* f = std::fopen(part.c_str(), "wb")) std::fclose(f);
        }
        // Main thread: renamed here, the flushes left to AtomicFile's background thread.
        if (auto error = AtomicFile::Commit(part, target, AtomicFile::OnFailure::RemoveSource,
                                            AtomicFile::Flush::Background))
            *moveError = "cannot move the received file into place: " + *error;
    });
}

bool WebFileRequester::IsDone() const {
    return handle_ && handle_->isDone();
}
float WebFileRequester::Progress() const {
    return handle_ ? handle_->progress() : 0.0f;
}
bool WebFileRequester::HasError() const {
    // The transfer can succeed and the move still fail, so both are checked; a caller seeing no
    // error can rely on the file having been renamed into place.
    return !request_ || request_->result() != engine::WebRequest::Result::Success ||
           (moveError_ && !moveError_->empty());
}
std::string WebFileRequester::GetError() const {
    if (!request_) return {};
    std::string why = request_->error();
    // The request's own error comes first; the move's reason is used only when the transfer
    // reported none.
    if (why.empty() && moveError_) why = *moveError_;
    return "URL : " + URL + " Error : " + why;
}
void WebFileRequester::Abort() {
    // The request and handle stay after an abort, so their state can still be polled; sending
    // again needs Dispose first.
    if (request_) request_->Abort();
}
void WebFileRequester::Dispose() {
    // Safe to repeat, as the destructor does after an explicit call: with the pointers already
    // empty nothing happens.
    if (request_) request_->Dispose();
    request_.reset();
    handle_.reset();
}

}  // namespace angler
