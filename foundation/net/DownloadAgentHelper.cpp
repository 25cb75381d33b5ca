/*
 * Sends GET requests for a download agent and remembers the latest one so that it can be aborted.
 * Download runs Reset and then Send, so a helper holds at most one request; a request made by
 * calling Send directly is not stored, and Reset never touches it.
 */
#include "foundation/net/DownloadAgentHelper.h"

#include "engine/net/WebRequest.h"
#include "foundation/pool/Helper.h"

namespace angler {

WebRequestDownloadAgentHelper::~WebRequestDownloadAgentHelper() { Reset(); }

std::shared_ptr<engine::WebRequest> WebRequestDownloadAgentHelper::Send(
    const std::string& downloadUrl, int64_t fromPosition, std::unique_ptr<engine::DownloadHandler> handler) {
    auto request = engine::WebRequest::Get(downloadUrl);
    request->SetTimeout(0);  // the agent's stall time-out is the only one, on unscaled time
    // A position of 0 or less sends no Range header and asks for the whole body; 500 sends
    // "bytes=500-", everything from byte 500 on.
    if (fromPosition > 0) request->SetRequestHeader("Range", "bytes=" + std::to_string(fromPosition) + "-");
    request->SetDownloadHandler(std::move(handler));
    request->SendWebRequest();
    return request;
}

std::shared_ptr<engine::WebRequest> WebRequestDownloadAgentHelper::Download(
    const std::string& downloadUrl, int64_t fromPosition, std::unique_ptr<engine::DownloadHandler> handler) {
    Reset();
    request_ = Send(downloadUrl, fromPosition, std::move(handler));
    return request_;
}

void WebRequestDownloadAgentHelper::Reset() {
    if (request_) request_->Abort();
    request_.reset();
}

void WebRequestDownloadAgentHelper::Register() {
    static const bool once = [] {
        Helper::RegisterHelperType<WebRequestDownloadAgentHelper>(kTypeName);
        return true;
    }();
    (void)once;
}

}  // namespace angler
