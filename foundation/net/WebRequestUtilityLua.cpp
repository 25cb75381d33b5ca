// WebRequestUtilityLua: script callbacks wrapped as the utility's callables; routine forms boxed.
#include "foundation/net/WebRequestUtilityLua.h"

#include <atomic>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/lua/Lua.h"
#include "foundation/net/HttpDownloadHandler.h"
#include "foundation/net/WebRequestUtility.h"
#include "foundation/timer/ScriptRoutine.h"

namespace angler {
namespace {

using engine::lua::LuaFunction;
using W = WebRequestUtility;
using S = std::string;
using Fn = std::optional<LuaFunction>;

// A script that passes no function gets an empty callable here. Otherwise the lambda keeps its own
// copy of the LuaFunction, because the Fn argument is gone by the time an asynchronous request
// calls back.
W::TextCallback Text(const Fn& f) {
    if (!f) return nullptr;
    return [f = *f](const W::Error& e, const std::string& text) { f.Invoke(e, text); };
}
W::BytesCallback Bytes(const Fn& f) {
    if (!f) return nullptr;
    return [f = *f](const W::Error& e, const std::optional<W::Bytes>& b) { f.Invoke(e, b); };
}
W::DoneCallback Done(const Fn& f) {
    if (!f) return nullptr;
    return [f = *f](const W::Error& e) { f.Invoke(e); };
}
W::ProgressCallback Progress(const Fn& f) {
    if (!f) return nullptr;
    return [f = *f](uint64_t received, float progress) { f.Invoke(received, progress); };
}
// Only an absent value takes the default; a 0 given by the script is passed on as 0.
int Timeout(std::optional<int> t) {
    return t.value_or(W::kDefaultTimeout);
}

// Moves the routine into a shared object the script can hold and yield. Nothing is started here.
std::shared_ptr<ScriptRoutine> Box(engine::Routine r) {
    return std::make_shared<ScriptRoutine>(std::move(r));
}

// The script function behind a handler. Off the main thread the event goes to the main thread with
// a copy of its bytes and the transfer goes on (unless the script has already said stop).
HttpDownloadHandler::EventHandler Handler(const LuaFunction& f) {
    // An invalid function gives an empty handler, so the lambda below can call f without checking
    // it again.
    if (!f.IsValid()) return nullptr;
    // Shared by every copy of the handler and every posted call. It is atomic because the main
    // thread sets it while a transfer thread reads it.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    return [f, stopped](const HttpDownloadHandler::Event& e) -> bool {
        // For "tran" only the first count bytes are the event's data; the min keeps the copy
        // inside the buffer. With a 1024-byte buffer, a count of 300 copies 300 bytes and a count
        // of 2000 copies 1024.
        const size_t n = e.name == "tran" ? static_cast<size_t>(e.count) : e.bytes.size();
        std::vector<uint8_t> bytes(
            e.bytes.begin(), e.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, e.bytes.size())));
        // Captures everything by value: the posted form runs after this handler has returned, when
        // the reference e may no longer be valid.
        auto call = [f, stopped, name = e.name, bytes = std::move(bytes), count = e.count,
                     length = e.length] {
            // Stays false if the script throws, so an error while handling "tran" stops the
            // transfer just as an answer of false does.
            bool goOn = false;
            try {
                goOn = f.Call<bool>(name, bytes, count, length);
            } catch (const engine::lua::LuaError& err) {
                engine::lua::detail::LogInvokeFailure(err);
            }
            // Answers to other events never set the flag.
            if (name == "tran" && !goOn) *stopped = true;
            return goOn;
        };
        // The call must stay on the left of the ||: with the operands swapped, events other than
        // "tran" would short-circuit and never reach the script. Their answer is ignored and the
        // result is true.
        if (engine::Application::IsMainThread()) return call() || e.name != "tran";
        // Once stopped, events of every name are refused here and no longer posted.
        if (*stopped) return false;
        // The script's answer comes too late for this event, so a stop acts on a later one. If
        // chunk 2 arrives before the main thread has handled chunk 1, it is posted too, and the
        // script sees it even after answering false to chunk 1.
        engine::MainThreadDispatcher::Post([call] { (void)call(); });
        return true;
    };
}

}  // namespace

void RegisterWebRequestUtilityLua(engine::lua::Registry& r) {
    r.Class<W>("WebRequestUtility")
        .Function("Get", [](S a, Fn cb) { W::Get(a, Text(cb)); })
        .Function("GetSync",
                  [](S a) {
                      // The pair reaches the script as two results, error first.
                      auto res = W::GetSync(a);
                      return std::make_tuple(res.error, res.text);
                  })
        .Function("GetBytes",
                  [](S a) {
                      auto res = W::GetBytes(a);
                      return std::make_tuple(res.error, res.bytes);
                  })
        .Function("GetBytesAsync", [](S a, Fn cb) { W::GetBytesAsync(a, Bytes(cb)); })
        .Function("WaitGet",
                  [](S a, Fn cb, std::optional<int> t) { return Box(W::WaitGet(a, Bytes(cb), Timeout(t))); })
        .Function("Download", [](S a, S target, Fn cb,
                                 Fn progress) { W::Download(a, target, Done(cb), Progress(progress)); })
        .Function("DownloadSync", [](S a, S target) { return W::DownloadSync(a, target); })
        // DownloadFile(address, target) waits here and answers the error; with a callback it is a
        // routine for a script routine to yield.
        .Function(
            "DownloadFile",
            [](lua_State* L, S a, S target, Fn cb, Fn progress, std::optional<int> t) -> engine::lua::LuaRef {
                // The callback alone selects the form; progress and the time limit are not used by
                // the waiting one.
                if (!cb) {
                    W::Error e = W::DownloadFile(a, target);
                    engine::lua::Push(L, e);
                } else {
                    engine::lua::Push(
                        L, Box(W::DownloadFile(a, target, Done(cb), Progress(progress), Timeout(t))));
                }
                // Both branches leave one value on top of the stack. The reference must be taken
                // before the pop, which then restores the stack to its earlier height.
                engine::lua::LuaRef out = engine::lua::LuaRef::FromStack(L, -1);
                lua_pop(L, 1);
                return out;
            })
        .Function("DownloadFileAsync",
                  [](S a, S target, Fn cb, Fn progress, std::optional<int> t) {
                      // The download is already started when the script receives this object,
                      // unlike the boxed routines, which wait to be yielded.
                      auto c = std::make_shared<ScriptCoroutine>();
                      c->handle = W::DownloadFileAsync(a, target, Done(cb), Progress(progress), Timeout(t));
                      return c;
                  })
        .Function("DownloadFileAppend",
                  [](S a, S target, Fn cb, Fn progress, std::optional<int> t) {
                      return Box(W::DownloadFileAppend(a, target, Done(cb), Progress(progress), Timeout(t)));
                  })
        .Function("DownloadFileAsyncNative",
                  [](S a, S target, Fn cb, Fn progress, std::optional<int> t) {
                      // Passes 0 when the script gives no time limit, not kDefaultTimeout as the
                      // other download forms do.
                      W::DownloadFileAsyncNative(a, target, Done(cb), Progress(progress), t.value_or(0));
                  })
        .Function("Post",
                  [](S a, S body, S contentType, Fn cb) {
                      // Built by hand because this callback takes a status string where Text
                      // expects a W::Error. Without a script function it stays empty.
                      W::PostCallback done;
                      if (cb)
                          done = [f = *cb](const std::string& status, const std::string& text) {
                              f.Invoke(status, text);
                          };
                      W::Post(a, body, contentType, std::move(done));
                  })
        .Function("ApplyAddressRule", [](S a) { return W::ApplyAddressRule(a); });

    // bufferSize is a static member, so a script that sets it changes the one value shared by all
    // handlers, while contentLength and GetData read a single handler.
    r.Class<HttpDownloadHandler>("HttpDownloadHandler")
        .Function("New", [](LuaFunction f) { return std::make_shared<HttpDownloadHandler>(Handler(f)); })
        .Property(
            "bufferSize", [] { return HttpDownloadHandler::bufferSize; },
            [](int32_t n) { HttpDownloadHandler::bufferSize = n; })
        .InstanceProperty("contentLength", [](const HttpDownloadHandler& h) { return h.contentLength(); })
        .Method("GetData", [](const HttpDownloadHandler& h) { return h.GetData(); });
}

}  // namespace angler
