// DownloadAgentHelperBase and WebRequestDownloadAgentHelper: the scene component a download agent
// drives to move one transfer's bytes. The agent owns the task, the partial file and the events;
// the helper only sends the request (from a position: "Range: bytes=<from>-") with the reply
// handler the agent gives it and drops it again on Reset. WebRequestDownloadAgentHelper, the
// default ("GameEngine.WebRequestDownloadAgentHelper" for Helper::CreateHelper), uses the engine's
// web request, whose body reaches the handler on the network thread. A copy made by Instantiate
// starts with no request.
// Thread rule: main thread (a scene component). Does not write files, time out or retry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/net/DownloadHandler.h"

namespace engine {
class WebRequest;
}

namespace angler {

class DownloadAgentHelperBase : public engine::Component {
public:
    static constexpr long RangeNotSatisfiableErrorCode = 416;

    // Sends a GET of the address whose reply goes to `handler`; answers the request in flight,
    // which the agent polls. Bad addresses and refused headers throw (the agent's failure text).
    virtual std::shared_ptr<engine::WebRequest> Download(const std::string& downloadUrl, int64_t fromPosition,
                                                         std::unique_ptr<engine::DownloadHandler> handler) = 0;
    // Aborts and forgets the request in flight, if any.
    virtual void Reset() = 0;
};

class WebRequestDownloadAgentHelper : public DownloadAgentHelperBase {
public:
    static constexpr const char* kTypeName = "GameEngine.WebRequestDownloadAgentHelper";

    WebRequestDownloadAgentHelper() = default;
    WebRequestDownloadAgentHelper(const WebRequestDownloadAgentHelper&) : WebRequestDownloadAgentHelper() {}
    WebRequestDownloadAgentHelper& operator=(const WebRequestDownloadAgentHelper&) = delete;
    ~WebRequestDownloadAgentHelper() override;

    // The request itself, for agents that have no helper object.
    static std::shared_ptr<engine::WebRequest> Send(const std::string& downloadUrl, int64_t fromPosition,
                                                    std::unique_ptr<engine::DownloadHandler> handler);

    std::shared_ptr<engine::WebRequest> Download(const std::string& downloadUrl, int64_t fromPosition,
                                                 std::unique_ptr<engine::DownloadHandler> handler) override;
    void Reset() override;
    void OnDestroy() override { Reset(); }

    // Makes the type findable by kTypeName (idempotent).
    static void Register();

private:
    std::shared_ptr<engine::WebRequest> request_;
};

}  // namespace angler
