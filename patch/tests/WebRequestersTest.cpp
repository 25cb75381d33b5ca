// Tests of the web requesters: plain paths, file:// and http addresses, a second send ignored,
// errors before and after sending, and file requests that leave no file when aborted or failed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Player.h"
#include "engine/lua/Lua.h"
#include "foundation/util/WholeFile.h"
#include "patch/FileDownloaderHandler.h"
#include "patch/WebRequesters.h"
#include "testing/LuaTestSupport.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

// Loopback replies take real time: step a frame, then give the network a moment (bounded, ~5 s).
template <class R>
bool Poll(R& r) {
    // The two clocks differ: at 0.02 a turn the player moves on by up to 50 s, while the 2 ms
    // sleeps add up to about 5 s of real time.
    for (int i = 0; i < 2500 && !r.IsDone(); ++i) {
        engine::Player::Current().Step(0.02);
        // Asked again after the frame, so a request that this frame finished costs no sleep.
        if (!r.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // False means the turns ran out first, so callers assert on it before they read a result.
    return r.IsDone();
}

// One stored file is read through three addresses, with a fresh requester for each because a
// requester takes only its first send.
TEST(WebDataRequester, ReadsEveryAddressForm) {
    engine::Player::Reset();
    test::TempDir dir;
    const std::string path = dir.WriteFile("src/ResourceList.bytes", "list-bytes");
    test::Resserve server(dir.path());
    for (const std::string& url : {path, "file://" + path, server.Url("/src/ResourceList.bytes")}) {
        WebDataRequester r;
        // Before a send the getters must already answer: an empty error, not done, zero progress.
        EXPECT_EQ(r.GetError(), "");
        EXPECT_FALSE(r.IsDone());
        EXPECT_EQ(r.Progress(), 0.0f);
        r.SendRequest(url, 5);
        // No frame has been stepped since the send, so even the plain path has no data yet.
        EXPECT_FALSE(r.GetData());
        r.SendRequest("/nowhere", 5);  // ignored: a request exists
        ASSERT_TRUE(Poll(r)) << url;
        EXPECT_FALSE(r.HasError()) << r.GetError();
        ASSERT_TRUE(r.GetText());
        EXPECT_EQ(*r.GetText(), "list-bytes") << url;
        // The first address still standing here shows that the second send replaced neither the
        // target nor the reply.
        EXPECT_EQ(r.URL, url);
        // Dispose lets go of the received bytes, so the text has to be read before it.
        r.Dispose();
        EXPECT_FALSE(r.GetData());
    }
}

TEST(WebDataRequester, ErrorNamesTheAddress) {
    engine::Player::Reset();
    test::TempDir dir;
    test::Resserve server(dir.path());
    WebDataRequester r;
    r.SendRequest(server.Url("/missing.bytes"), 5);
    ASSERT_TRUE(Poll(r));
    EXPECT_TRUE(r.HasError());
    // With a start position of 0, rfind matches only at the front; the test fixes the prefix and
    // leaves the wording after it open.
    EXPECT_EQ(r.GetError().rfind("URL : " + server.Url("/missing.bytes") + " Error : ", 0), 0u)
        << r.GetError();
}

// The data requester receives lists: a reply above the list cap fails the request as it arrives.
TEST(WebDataRequester, RefusesAReplyAboveTheListCap) {
    engine::Player::Reset();
    test::TempDir dir;
    const std::string path = dir.WriteFile("src/Version.bytes", "0123456789");
    test::Resserve server(dir.path());
    // The cap is set by a static call and not on a requester, so it holds for both addresses until
    // ResetCaps.
    WholeFile::SetCapBytes(WholeFile::Cap::List, 5);
    for (const std::string& url : {path, server.Url("/src/Version.bytes")}) {
        WebDataRequester r;
        r.SendRequest(url, 5);
        ASSERT_TRUE(Poll(r)) << url;
        EXPECT_TRUE(r.HasError()) << url;
        // The body "0123456789" is 10 bytes against a cap of 5, and the local path must report the
        // same sizes as the http address.
        EXPECT_EQ(r.GetError(),
                  "URL : " + url + " Error : the reply of 10 bytes is above the cap of 5 bytes");
    }
    WholeFile::ResetCaps();
    // The same ten bytes pass once the caps are reset, which shows that the cap alone made the
    // requests above fail.
    WebDataRequester whole;
    whole.SendRequest(server.Url("/src/Version.bytes"), 5);
    ASSERT_TRUE(Poll(whole));
    EXPECT_EQ(whole.GetText(), "0123456789");
}

TEST(WebFileRequester, CopiesIntoPlaceOnlyWhenWhole) {
    engine::Player::Reset();
    test::TempDir dir;
    const std::string src = dir.WriteFile("pkg/video.mp4", std::string(100000, 'v'));
    test::Resserve server(dir.path());
    const std::string save = dir.Join("out/sub/video.mp4");

    WebFileRequester copy;
    copy.SendRequest(src, save);
    ASSERT_TRUE(Poll(copy));
    EXPECT_FALSE(copy.HasError()) << copy.GetError();
    EXPECT_EQ(std::filesystem::file_size(save), 100000u);
    EXPECT_FALSE(std::filesystem::exists(save + ".part"));
    copy.Dispose();

    // A failed download leaves the old file and no partial one.
    tools::ResFault cut;
    // The connection breaks after 1000 of the 100000 bytes, so the request fails with part of the
    // body already sent.
    cut.resetAfterBytes = 1000;
    server.server().AddFault("/pkg/video.mp4", cut);
    WebFileRequester failed;
    // Shrinking the earlier copy to 10 bytes marks it: afterwards 10 means untouched, while 1000
    // would be a partial write and 100000 a full one.
    std::filesystem::resize_file(save, 10);
    failed.SendRequest(server.Url("/pkg/video.mp4"), save);
    ASSERT_TRUE(Poll(failed));
    EXPECT_TRUE(failed.HasError());
    EXPECT_EQ(std::filesystem::file_size(save), 10u);
    EXPECT_FALSE(std::filesystem::exists(save + ".part"));
    // The next fault uses the same path, so the cut is removed first.
    server.server().ClearFaults();

    // Aborted while running: no file at the save path.
    tools::ResFault slow;
    // The server sends headers and then nothing, so the request cannot complete by itself before
    // the abort.
    slow.silenceAfterHeaders = true;
    server.server().AddFault("/pkg/video.mp4", slow);
    const std::string fresh = dir.Join("out/fresh.mp4");
    WebFileRequester aborted;
    aborted.SendRequest(server.Url("/pkg/video.mp4"), fresh);
    // Five frames, 0.1 s of player time, let the request get under way, so that Abort meets a
    // running one.
    engine::Player::Current().StepFrames(5, 0.02);
    aborted.Abort();
    // Abort need not finish within the call: the requester is stepped until done and must then
    // report an error.
    ASSERT_TRUE(Poll(aborted));
    EXPECT_TRUE(aborted.HasError());
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_FALSE(std::filesystem::exists(fresh + ".part"));
    server.server().ClearFaults();
}

// A real request (file and loopback http) writes its body through the handler, chunk by chunk
// (a receive buffer far smaller than the body), into the file Init made with its folder.
TEST(FileDownloaderHandler, WritesARequestsBodyIntoTheFile) {
    engine::Player::Reset();
    test::TempDir dir;
    std::string body;
    // The counted numbers make 23890 bytes in which a lost, repeated or swapped chunk changes the
    // text, which a run of one letter would not show for a swap.
    for (int i = 0; i < 5000; ++i) body += std::to_string(i) + ",";
    const std::string src = dir.WriteFile("pkg/data.bin", body);
    test::Resserve server(dir.path());
    int n = 0;
    for (const std::string& url : {src, server.Url("/pkg/data.bin")}) {
        // Each address gets its own folder, out/1 and then out/2, so the second pass cannot
        // succeed on the file left by the first.
        const std::string save = dir.Join("out/" + std::to_string(++n) + "/data.bin");
        auto handler = std::make_unique<FileDownloaderHandler>();
        handler->Init(save);
        ASSERT_TRUE(std::filesystem::exists(save));
        // The request takes ownership of the handler below; this plain pointer only watches it, so
        // its uses all come before the request's Dispose.
        FileDownloaderHandler* h = handler.get();
        EXPECT_FALSE(h->IsFinished);
        auto request = engine::WebRequest::Get(url);
        request->SetDownloadHandler(std::move(handler));
        auto op = request->SendWebRequest();
        // The same bounded wait as Poll, written out because the operation is a pointer with
        // isDone and not IsDone.
        for (int i = 0; i < 2500 && !op->isDone(); ++i) {
            engine::Player::Current().Step(0.02);
            if (!op->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(op->isDone()) << url;
        EXPECT_EQ(request->result(), engine::WebRequest::Result::Success) << request->error();
        EXPECT_TRUE(h->IsFinished);
        // Close gives up the stream, and the file is compared only after that.
        h->Close();
        EXPECT_EQ(h->m_DownloadStream, nullptr);
        EXPECT_EQ(dir.ReadFile("out/" + std::to_string(n) + "/data.bin"), body) << url;
        request->Dispose();
    }
}

// The script face: one snippet per row, in order, in one state.
class FileDownloaderHandlerLua : public test::LuaTest {};

TEST_F(FileDownloaderHandlerLua, ScriptsMakeWriteAndCloseOne) {
    engine::Player::Reset();
    test::TempDir dir;
    // The registration has to be in the registry before the state is made on the next line.
    engine::lua::Registry::Global().Add(&RegisterFileDownloaderHandlerLua);
    lua_ = std::make_unique<engine::lua::LuaState>();
    Exec("save = '" + dir.Join("a/b/c.bin") + "'");
    struct Row {
        std::string lua, expected;
    };
    // The rows share the globals h and save, so their order matters: make, open, write, clear,
    // close. In the third row the length counts and not the string: 6 of the 7 characters of
    // '-world!' are taken, so the file ends as "hello-world". In the last row ReceiveData returns
    // false because no stream is open.
    const std::vector<Row> rows = {
        {"h = CS.FileDownloaderHandler.New() return tostring(h.IsFinished) .. ',' .. "
         "tostring(h.m_DownloadStream)",
         "false,nil"},
        {"h:Init(save) return tostring(h.m_DownloadStream == save) .. ',' .. tostring(h.IsFinished)",
         "true,false"},
        {"return tostring(h:ReceiveData('hello', 5)) .. ',' .. tostring(h:ReceiveData('-world!', 6)) .. ',' "
         ".. "
         "tostring(h.IsFinished)",
         "true,true,true"},
        {"h:Clear() return tostring(h.IsFinished) .. ',' .. tostring(h.m_DownloadStream)", "false,nil"},
        {"h.IsFinished = true h:Close() return tostring(h.IsFinished) .. ',' .. tostring(h:ReceiveData('x', "
         "1))",
         "true,false"},
    };
    for (const auto& row : rows) EXPECT_EQ(Eval(row.lua), row.expected) << row.lua;
    EXPECT_EQ(dir.ReadFile("a/b/c.bin"), "hello-world");
    // Drops the state, and the script's h with it, while the temporary folder still exists.
    lua_.reset();
}

}  // namespace
}  // namespace angler
