// The scripts' own web request against an in-process resserve on 127.0.0.1, from a real Lua state:
// a GET into memory, an HttpDownloadHandler attached by the script (its events, and "tran" answered
// false), an error reply, Abort and Dispose while the body still drips in, and a script routine
// that yields on the send (also when it keeps nothing but the operation).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/net/WebRequest.h"
#include "foundation/net/HttpDownloadHandler.h"
#include "foundation/net/WebRequestLua.h"
#include "foundation/net/WebRequestUtilityLua.h"
#include "foundation/timer/ScriptRoutine.h"
#include "testing/LuaTestSupport.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class WebRequestLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::SetMainThread();
        player_.folder().WriteFile("www/hello.txt", "hello world");
        player_.folder().WriteFile("www/alphabet.txt", "abcdefghijklmnopqrstuvwxyz");
        player_.folder().WriteFile("www/slow.bin", std::string(4000, 's'));
        server_ = std::make_unique<test::Resserve>(player_.folder().Join("www"));
        auto& registry = engine::lua::Registry::Global();
        registry.Add(&RegisterWebRequestUtilityLua);
        registry.Add(&RegisterYieldersLua);
        registry.Add(&RegisterWebRequestLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
        Exec("url = '" + server_->Url("") + "'; got = {}; W = CS.WebRequest");
    }
    void TearDown() override {
        lua_.reset();
        HttpDownloadHandler::bufferSize = 1024;
        server_.reset();
    }
    // Steps frames until the script's condition holds, waiting in the main thread's web-request
    // loop for news from the network between frames (a hang guard, not a deadline).
    bool StepUntil(const std::string& condition) {
        auto& loop = engine::WebRequestLoop::ThreadDefault();
        for (int i = 0; i < 8000; ++i) {
            if (Eval("return " + condition) == "true") return true;
            player_.Step();
            if (loop.Poll(5) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Eval("return " + condition) == "true";
    }
    // A handler whose script function notes every event as "name:bytes:count:length" in `list`.
    void MakeRecordingHandler(const std::string& name, const std::string& list,
                              const std::string& tranAnswer) {
        Exec(list + " = {}; " + name + " = CS.HttpDownloadHandler.New(function(n, bytes, count, length) " +
             list + "[#" + list + " + 1] = n .. ':' .. bytes .. ':' .. count .. ':' .. length; return " +
             tranAnswer + " end)");
    }

    test::SteppedPlayer player_;
    std::unique_ptr<test::Resserve> server_;
};

TEST_F(WebRequestLuaTest, GetKeepsTheBodyAndAnErrorReplyReadsAsOne) {
    ExpectEach({
        {R"(
            req = W.Get(url .. '/hello.txt')
            req:SetRequestHeader('X-Fish', 'carp')
            op = req:SendWebRequest()
            return req:GetRequestHeader('X-Fish') .. ' ' .. tostring(req.isDone) .. ' ' .. req.result .. ' ' ..
                   tostring(op.isDone) .. ' [' .. req.downloadHandler.text .. ']')",
         "carp false InProgress false []"},
        {"missing = W.Get(url .. '/missing.txt'); missing:SendWebRequest(); return missing.url",
         server_->Url("/missing.txt")},
        {"local ok, e = pcall(function() req:SendWebRequest() end); return ok", "false"},
    });
    ASSERT_TRUE(StepUntil("req.isDone and missing.isDone"));
    ExpectEach({
        {"return tostring(op.isDone) .. ' ' .. req.result .. ' ' .. tostring(req.error) .. ' ' .. "
         "req.responseCode",
         "true Success nil 200"},
        {"return req.downloadHandler.text .. '|' .. req.downloadHandler.data", "hello world|hello world"},
        {"return req.downloadHandler == req.downloadHandler", "true"},
        {"return req.downloadedBytes .. ' ' .. req.downloadProgress", "11 1.0"},
        {"return req:GetResponseHeader('Content-Length')", "11"},
        {"local ok = pcall(function() req.timeout = 3 end); return ok", "false"},
        {"local ok = pcall(function() req.downloadHandler = nil end); return ok", "false"},
        {"return missing.result .. ' ' .. missing.responseCode .. ' ' .. missing.error",
         "ProtocolError 404 HTTP/1.1 404 Not Found"},
    });
    EXPECT_EQ(server_->server().LastRequestHeaders("/hello.txt").count("X-Fish"), 1u);
}

TEST_F(WebRequestLuaTest, AttachedHandlerReportsEveryEventAndFalseStopsTheTransfer) {
    Exec("CS.HttpDownloadHandler.bufferSize = 10");
    MakeRecordingHandler("whole", "seen", "true");
    MakeRecordingHandler("stopper", "stops", "n ~= 'tran'");
    // Handlers that end their own request from inside "tran": no further chunk reaches the script.
    Exec(R"(
        ticks = {}
        local function ender(name, how)
            return CS.HttpDownloadHandler.New(function(n, bytes)
                if n == 'tran' then ticks[#ticks + 1] = name .. ':' .. bytes; _G[name][how](_G[name]) end
                return true
            end)
        end
        c = W.Create(url .. '/alphabet.txt', 'GET'); c.downloadHandler = ender('c', 'Abort')
        d = W.Create(url .. '/alphabet.txt', 'GET'); d.downloadHandler = ender('d', 'Dispose'))");
    ExpectEach({
        {R"(
            c:SendWebRequest()
            d:SendWebRequest()
            a = W.Create(url .. '/alphabet.txt', 'GET')
            local before = tostring(a.downloadHandler)
            a.downloadHandler = whole
            a:SendWebRequest()
            b = W.Create(url .. '/alphabet.txt', 'GET')
            b.downloadHandler = stopper
            b:SendWebRequest()
            return before .. ' ' .. tostring(a.downloadHandler == whole))",
         "nil true"},
    });
    ASSERT_TRUE(StepUntil("a.isDone and b.isDone and c.isDone and d.isDone"));
    ExpectEach({
        {"return a.result .. ' ' .. tostring(a.error) .. ' ' .. #seen", "Success nil 5"},
        {"return seen[1]", "recv_length::26:26"},
        {"return seen[2] .. '|' .. seen[3] .. '|' .. seen[4]",
         "tran:abcdefghij:10:26|tran:klmnopqrst:10:26|tran:uvwxyz:6:26"},
        {"return seen[5]", "complete:abcdefghijklmnopqrstuvwxyz:26:26"},
        {"return whole:GetData() .. ' ' .. whole.contentLength", "abcdefghijklmnopqrstuvwxyz 26"},
        {"return b.result .. ' ' .. b.error", "DataProcessingError Download handler stopped the transfer"},
        {"return #stops .. ' ' .. stops[2] .. ' ' .. stopper:GetData()",
         "2 tran:abcdefghij:10:26 abcdefghij"},
        {"table.sort(ticks); return table.concat(ticks, '|')", "c:abcdefghij|d:abcdefghij"},
        {"return c.result .. ' ' .. c.error .. '|' .. d.result .. ' ' .. d.error",
         "ConnectionError Request aborted|ConnectionError Request aborted"},
    });
}

TEST_F(WebRequestLuaTest, AbortAndDisposeMidTransferEndTheRequestAndSilenceTheScript) {
    tools::ResFault drip;
    drip.dripBytes = 1;
    drip.dripIntervalMs = 20;
    server_->server().AddFault("/slow.bin", drip);
    Exec("CS.HttpDownloadHandler.bufferSize = 1");
    MakeRecordingHandler("h1", "seen1", "true");
    MakeRecordingHandler("h2", "seen2", "true");
    Exec(R"(
        aborted = W.Create(url .. '/slow.bin', 'GET'); aborted.downloadHandler = h1; aborted:SendWebRequest()
        disposed = W.Create(url .. '/slow.bin', 'GET'); disposed.downloadHandler = h2; disposed:SendWebRequest())");
    ASSERT_TRUE(StepUntil("#seen1 >= 3 and #seen2 >= 3 and aborted.downloadedBytes > 0"));
    ExpectEach({
        {"aborted:Abort(); disposed:Dispose(); n1, n2 = #seen1, #seen2; return aborted.isDone and "
         "disposed.isDone",
         "true"},
        {"return aborted.result .. ' ' .. aborted.error .. '|' .. disposed.result .. ' ' .. disposed.error",
         "ConnectionError Request aborted|ConnectionError Request aborted"},
        {"return tostring(disposed.downloadHandler)", "nil"},
        {"local ok = pcall(function() disposed:SendWebRequest() end); return ok", "false"},
    });
    // Frames go on while the server still drips: neither script function is called again.
    player_.Step(3);
    EXPECT_EQ(engine::WebRequestLoop::ThreadDefault().Poll(0), 0u);
    EXPECT_EQ(Eval("return #seen1 == n1 and #seen2 == n2 and seen1[n1]:sub(1, 4) == 'tran'"), "true");
    // Disposed before it was ever sent: done, aborted, and it will not be sent.
    ExpectEach({
        {R"(
            local q = W.Get(url .. '/hello.txt')
            q.timeout = 4
            local t = q.timeout
            q:Dispose()
            local ok = pcall(function() q:SendWebRequest() end)
            return t .. ' ' .. tostring(q.isDone) .. ' ' .. q.result .. ' ' .. q.error .. ' ' .. tostring(ok))",
         "4 true ConnectionError Request aborted false"},
    });
    EXPECT_EQ(server_->server().RequestCount("/hello.txt"), 0u);
}

TEST_F(WebRequestLuaTest, ScriptRoutineYieldsOnTheSend) {
    Exec(R"(
        CS.Yielders.StartCoroutine(function()
            local req = W.Get(url .. '/hello.txt')
            coroutine.yield(req:SendWebRequest())
            got.first = tostring(req.isDone) .. ' ' .. req.result .. ' ' .. req.downloadHandler.text
            -- Only the operation is kept: the request still runs to its end.
            local op = W.Post(url .. '/echo', 'carp', 'text/plain'):SendWebRequest()
            collectgarbage(); collectgarbage()
            coroutine.yield(op)
            got.second = tostring(op.isDone) .. ' [' .. op.error .. ']'
        end))");
    ASSERT_TRUE(StepUntil("got.second ~= nil"));
    ExpectEach({
        {"return got.first", "true Success hello world"},
        {"return got.second", "true []"},
    });
    EXPECT_EQ(server_->server().RequestCount("/echo"), 1u);
}

}  // namespace
}  // namespace angler
