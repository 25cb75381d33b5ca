// WebRequestLua: a script-side wrapper that owns one engine request and the script's handler.
#include "foundation/net/WebRequestLua.h"

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/lua/Lua.h"
#include "engine/net/WebRequest.h"
#include "foundation/net/HttpDownloadHandler.h"
#include "foundation/timer/ScriptRoutine.h"

namespace angler {
namespace {

using engine::lua::LuaRef;

constexpr const char* kAborted = "Request aborted";

// Stands in the engine request for the script's handler, which the script shares (the request
// wants sole ownership of its handler). It hands the body over at most one receive buffer at a
// time, so an Abort or Dispose from inside the script's function stops the very next chunk, and it
// calls nothing once its request is disposed.
class ScriptHandlerLink final : public engine::DownloadHandler {
public:
    ScriptHandlerLink(std::shared_ptr<HttpDownloadHandler> handler, std::shared_ptr<bool> silenced)
        : handler_(std::move(handler)), silenced_(std::move(silenced)) {}

    void OnContentLength(uint64_t length) override {
        if (!*silenced_) handler_->OnContentLength(length);
    }
    bool OnData(const uint8_t* data, size_t size) override {
        // The instance's receive buffer (the class's static bufferSize only sets it at construction).
        const size_t step = std::max<size_t>(handler_->engine::DownloadHandlerScript::bufferSize(), 1);
        while (size > 0) {
            if (*silenced_ || stopRequested()) return false;
            const size_t n = std::min(size, step);
            if (!handler_->OnData(data, n)) return false;
            data += n;
            size -= n;
        }
        return true;
    }
    void OnComplete() override {
        if (!*silenced_) handler_->OnComplete();
    }
    void OnFailed() override {
        if (!*silenced_) handler_->OnFailed();
    }
    void OnAbort() override {
        if (!*silenced_) handler_->OnAbort();
    }
    std::vector<uint8_t> data() const override { return handler_->data(); }

private:
    std::shared_ptr<HttpDownloadHandler> handler_;
    std::shared_ptr<bool> silenced_;
};

class ScriptWebRequest;

// The memory handler seen from a script: the body once the request is done (the network thread
// fills it until then), nothing before.
struct ScriptBufferView {
    std::shared_ptr<ScriptWebRequest> owner;
    const engine::DownloadHandlerBuffer* Buffer() const;
};

class ScriptWebRequest : public std::enable_shared_from_this<ScriptWebRequest> {
public:
    explicit ScriptWebRequest(std::shared_ptr<engine::WebRequest> request) : request_(std::move(request)) {}

    engine::WebRequest& request() { return *request_; }
    const engine::WebRequest& request() const { return *request_; }

    void SetHandler(std::shared_ptr<HttpDownloadHandler> handler) {
        RequireUsable();
        if (handler) {
            request_->SetDownloadHandler(std::make_unique<ScriptHandlerLink>(handler, silenced_));
        } else {
            request_->SetDownloadHandler(nullptr);
        }
        handler_ = std::move(handler);
    }

    LuaRef HandlerForScript(lua_State* L) {
        if (handler_) {
            engine::lua::Push(L, handler_);
        } else if (dynamic_cast<const engine::DownloadHandlerBuffer*>(request_->downloadHandler()) !=
                   nullptr) {
            std::shared_ptr<ScriptBufferView> view = view_.lock();
            if (!view) {
                view = std::make_shared<ScriptBufferView>(ScriptBufferView{shared_from_this()});
                view_ = view;
            }
            engine::lua::Push(L, view);
        } else {
            lua_pushnil(L);
        }
        LuaRef out = LuaRef::FromStack(L, -1);
        lua_pop(L, 1);
        return out;
    }

    std::shared_ptr<ScriptOperation> Send() {
        RequireUsable();
        std::shared_ptr<engine::WebRequestAsyncOperation> op = request_->SendWebRequest();
        auto ended = std::make_shared<std::promise<void>>();
        auto operation = std::make_shared<ScriptOperation>(ended->get_future().share());
        // The callback holds this wrapper, so a request the script keeps only through its operation
        // still runs to its end; the engine drops the callback once it has run.
        op->AddCompleted([self = shared_from_this(), ended](engine::AsyncOperation&) { ended->set_value(); });
        return operation;
    }

    void Abort() { request_->Abort(); }

    void Dispose() {
        if (disposed_) return;
        disposed_ = true;
        *silenced_ = true;
        handler_.reset();
        request_->Dispose();
    }

    bool isDone() const { return disposed_ || request_->isDone(); }
    engine::WebRequest::Result result() const {
        if (disposed_ && request_->result() == engine::WebRequest::Result::InProgress)
            return engine::WebRequest::Result::ConnectionError;
        return request_->result();
    }
    std::optional<std::string> error() const {
        if (disposed_ && request_->result() == engine::WebRequest::Result::InProgress)
            return std::string(kAborted);
        if (request_->error().empty()) return std::nullopt;
        return request_->error();
    }

private:
    void RequireUsable() const {
        if (disposed_) throw std::logic_error("the web request has been disposed");
    }

    std::shared_ptr<engine::WebRequest> request_;
    std::shared_ptr<HttpDownloadHandler> handler_;
    std::shared_ptr<bool> silenced_ = std::make_shared<bool>(false);
    std::weak_ptr<ScriptBufferView> view_;
    bool disposed_ = false;
};

const engine::DownloadHandlerBuffer* ScriptBufferView::Buffer() const {
    if (!owner->isDone()) return nullptr;
    return dynamic_cast<const engine::DownloadHandlerBuffer*>(owner->request().downloadHandler());
}

std::shared_ptr<ScriptWebRequest> Wrap(std::shared_ptr<engine::WebRequest> request) {
    return std::make_shared<ScriptWebRequest>(std::move(request));
}

}  // namespace

void RegisterWebRequestLua(engine::lua::Registry& r) {
    using R = ScriptWebRequest;
    using S = std::string;
    r.Class<ScriptWebRequest>("WebRequest")
        .Function("Get", [](S url) { return Wrap(engine::WebRequest::Get(std::move(url))); })
        .Function(
            "Post",
            [](S url, S body, S contentType) {
                return Wrap(engine::WebRequest::Post(
                    std::move(url), std::vector<uint8_t>(body.begin(), body.end()), std::move(contentType)));
            })
        .Function("Create",
                  [](S url, S method) {
                      return Wrap(engine::WebRequest::Create(std::move(url), std::move(method)));
                  })
        .Method(
            "SetRequestHeader",
            [](R& q, S name, S value) { q.request().SetRequestHeader(std::move(name), std::move(value)); })
        .Method("GetRequestHeader", [](const R& q, S name) { return q.request().GetRequestHeader(name); })
        .Method("GetResponseHeader", [](const R& q, S name) { return q.request().GetResponseHeader(name); })
        .Method("SendWebRequest", [](R& q) { return q.Send(); })
        .Method("Abort", [](R& q) { q.Abort(); })
        .Method("Dispose", [](R& q) { q.Dispose(); })
        .InstanceProperty(
            "timeout", [](const R& q) { return q.request().timeout(); },
            [](R& q, int seconds) { q.request().SetTimeout(seconds); })
        .InstanceProperty(
            "downloadHandler", [](R& q, lua_State* L) { return q.HandlerForScript(L); },
            [](R& q, std::shared_ptr<HttpDownloadHandler> h) { q.SetHandler(std::move(h)); })
        .InstanceProperty("url", [](const R& q) { return q.request().url(); })
        .InstanceProperty("isDone", [](const R& q) { return q.isDone(); })
        .InstanceProperty("result", [](const R& q) { return S(engine::ToString(q.result())); })
        .InstanceProperty("error", [](const R& q) { return q.error(); })
        .InstanceProperty("responseCode",
                          [](const R& q) { return static_cast<int64_t>(q.request().responseCode()); })
        .InstanceProperty("downloadedBytes", [](const R& q) { return q.request().downloadedBytes(); })
        .InstanceProperty("downloadProgress", [](const R& q) { return q.request().downloadProgress(); });

    r.Class<ScriptBufferView>("DownloadHandlerBuffer")
        .InstanceProperty("isDone", [](const ScriptBufferView& v) { return v.owner->isDone(); })
        .InstanceProperty("text",
                          [](const ScriptBufferView& v) {
                              const engine::DownloadHandlerBuffer* b = v.Buffer();
                              return b ? b->text() : S();
                          })
        .InstanceProperty("data", [](const ScriptBufferView& v) {
            const engine::DownloadHandlerBuffer* b = v.Buffer();
            return b ? b->bytes() : std::vector<uint8_t>();
        });
}

}  // namespace angler
