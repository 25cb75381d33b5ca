// The scripts' view of the web-request utility and of the download handler, against an in-process
// resserve on 127.0.0.1 and real files: every registered member called once from a real Lua state,
// the routine forms yielded from a script routine, and handler events raised on the main thread and
// on a worker (handed to the main thread).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Object.h"
#include "foundation/net/HttpDownloadHandler.h"
#include "foundation/net/WebRequestUtility.h"
#include "foundation/net/WebRequestUtilityLua.h"
#include "foundation/timer/ScriptRoutine.h"
#include "testing/LuaTestSupport.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class WebRequestUtilityLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        player_.folder().WriteFile("www/hello.txt", "hello world");
        player_.folder().WriteFile("www/part.bin", "0123456789");
        server_ = std::make_unique<test::Resserve>(player_.folder().Join("www"));
        auto go = engine::GameObject::Create("main");
        WebRequestUtility::SetMainBehaviour(go->AddComponent<engine::Component>());
        engine::lua::Registry::Global().Add(&RegisterWebRequestUtilityLua);
        engine::lua::Registry::Global().Add(&RegisterYieldersLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
        Exec("dir = '" + player_.folder().path() + "'; url = '" + server_->Url("") +
             "'; W = CS.WebRequestUtility; got = {}");
    }
    void TearDown() override {
        lua_.reset();
        WebRequestUtility::WaitForNativeDownloads(10);
        WebRequestUtility::SetMainBehaviour({});
        server_.reset();
    }
    // Steps frames, with a short real pause so loopback transfers move, until the script's global
    // holds a value (10 s bound).
    bool StepUntilSet(const std::string& global) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Eval("return got." + global + " ~= nil") != "true") {
            if (std::chrono::steady_clock::now() > end) return false;
            player_.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    test::SteppedPlayer player_;
    std::unique_ptr<test::Resserve> server_;
};

TEST_F(WebRequestUtilityLuaTest, EveryFormAnswers) {
    ExpectEach({
        {"return W.ApplyAddressRule('/a/b')", "file:///a/b"},
        {"local e, t = W.GetSync(url .. '/hello.txt'); return tostring(e) .. ' ' .. t", "nil hello world"},
        {"local e, b = W.GetBytes(dir .. '/www/hello.txt'); return tostring(e) .. ' ' .. b",
         "nil hello world"},
        {"local e, t = W.GetSync(url .. '/missing.txt'); return e ~= nil and t == nil", "true"},
        {"return W.DownloadSync(url .. '/hello.txt', dir .. '/out/sync.txt')", "nil"},
        {"return W.DownloadFile(url .. '/hello.txt', dir .. '/out/file.txt')", "nil"},
        {R"(
            W.Get(url .. '/hello.txt', function(e, t) got.get = tostring(e) .. ' ' .. t end)
            W.GetBytesAsync(url .. '/hello.txt', function(e, b) got.bytes = tostring(e) .. ' ' .. #b end)
            W.Download(url .. '/hello.txt', dir .. '/out/async.txt', function(e) got.download = tostring(e) end)
            W.Post(url .. '/echo', ' carp ', 'text/plain', function(s, t) got.post = s .. ':' .. t end)
            W.DownloadFileAsyncNative(url .. '/hello.txt', dir .. '/out/native.txt', function(e) got.native = tostring(e) end)
            local c = W.DownloadFileAsync(url .. '/hello.txt', dir .. '/out/fileasync.txt', function(e) got.fileasync = tostring(e) end)
            return c ~= nil)",
         "true"},
        {R"(
            CS.Yielders.StartCoroutine(function()
                coroutine.yield(W.WaitGet(url .. '/hello.txt', function(e, b) got.waitget = b end))
                coroutine.yield(W.DownloadFile(url .. '/hello.txt', dir .. '/out/routine.txt',
                                               function(e) got.routine = tostring(e) end, nil, 5))
                coroutine.yield(W.DownloadFileAppend(url .. '/part.bin', dir .. '/out/part.bin',
                                                     function(e) got.append = tostring(e) end))
                got.sequence = tostring(got.waitget) .. '|' .. tostring(got.routine) .. '|' .. tostring(got.append)
            end)
            return 'started')",
         "started"},
    });
    for (const char* g : {"get", "bytes", "download", "post", "native", "fileasync", "sequence"}) {
        ASSERT_TRUE(StepUntilSet(g)) << g;
    }
    ExpectEach({
        {"return got.get", "nil hello world"},
        {"return got.bytes", "nil 11"},
        {"return got.download .. got.native .. got.fileasync", "nilnilnil"},
        {"return got.post", "succ:carp"},
        {"return got.sequence", "hello world|nil|nil"},
    });
    for (const char* f :
         {"sync.txt", "file.txt", "async.txt", "native.txt", "fileasync.txt", "routine.txt"}) {
        EXPECT_EQ(player_.folder().ReadFile(std::string("out/") + f), "hello world") << f;
    }
    EXPECT_EQ(player_.folder().ReadFile("out/part.bin"), "0123456789");
}

TEST_F(WebRequestUtilityLuaTest, DownloadHandlerReportsToTheScriptOnTheMainThreadOnly) {
    ExpectEach({
        {"CS.HttpDownloadHandler.bufferSize = 4; return CS.HttpDownloadHandler.bufferSize", "4"},
        {R"(
            seen = {}
            handler = CS.HttpDownloadHandler.New(function(name, bytes, count, length)
                seen[#seen + 1] = name .. ':' .. bytes .. ':' .. count .. ':' .. length
                return name ~= 'tran' or bytes ~= 'stop'
            end)
            return handler.contentLength)",
         "0"},
    });
    HttpDownloadHandler::bufferSize = 1024;
    auto handler = lua_->Globals().RawGet<std::shared_ptr<HttpDownloadHandler>>("handler");
    ASSERT_TRUE(handler);
    handler->ReceiveContentLengthHeader(8);
    std::vector<uint8_t> chunk = {'f', 'i', 's', 'h', 'x'};
    EXPECT_TRUE(handler->ReceiveData(chunk, 4));
    // From another thread: nothing runs in Lua there; the event waits for the main thread.
    std::vector<uint8_t> stop = {'s', 't', 'o', 'p'};
    bool answer = false;
    std::thread([&] { answer = handler->ReceiveData(stop, 4); }).join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(Eval("return #seen"), "2");
    engine::MainThreadDispatcher::Drain();
    EXPECT_EQ(Eval("return #seen"), "3");
    // The script said stop: a later chunk from the worker is refused without asking it again.
    std::thread([&] { answer = handler->ReceiveData(stop, 4); }).join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(handler->ReceiveData(stop, 4));  // on the main thread the script answers itself
    handler->CompleteContent();
    ExpectEach({
        {"return #seen", "5"},
        {"return seen[1]", "recv_length::8:8"},
        {"return seen[2]", "tran:fish:4:8"},
        {"return seen[3] .. '|' .. seen[4]", "tran:stop:4:8|tran:stop:4:8"},
        {"return seen[5]", "complete:fishstopstopstop:16:16"},
        {"return handler:GetData()", "fishstopstopstop"},
        {"return handler.contentLength", "8"},
    });
}

}  // namespace
}  // namespace angler
