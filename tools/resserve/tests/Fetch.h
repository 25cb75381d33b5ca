// Fetch: one whole request to the loopback server from the resserve tests, waited for on the calling
// thread's request loop (at most 10 s, so a server that never answers fails the test instead of
// hanging it). The reply lands in a buffer handler.
// Thread rule: the calling thread's own request loop; any thread.
// Does not: retry, follow the stepped clock, or time anything.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/net/WebRequest.h"

namespace angler::test {

inline std::shared_ptr<engine::WebRequest> Fetch(const std::string& url, const std::string& range = {},
                                                 const std::string& method = "GET") {
    auto r = engine::WebRequest::Create(url, method);
    r->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    if (!range.empty()) r->SetRequestHeader("Range", range);
    r->SendWebRequest();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->isDone() && std::chrono::steady_clock::now() < end) engine::WebRequestLoop::Current().Poll(5);
    return r;
}

}  // namespace angler::test
