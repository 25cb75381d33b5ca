// Tests of the web requesters: plain paths, file:// and http addresses, a second send ignored,
// errors before and after sending, and file requests that leave no file when aborted or failed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Player.h"
#include "patch/WebRequesters.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

// Loopback replies take real time: step a frame, then give the network a moment (bounded, ~5 s).
template <class R>
bool Poll(R& r) {
    for (int i = 0; i < 2500 && !r.IsDone(); ++i) {
        engine::Player::Current().Step(0.02);
        if (!r.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return r.IsDone();
}

TEST(WebDataRequester, ReadsEveryAddressForm) {
    engine::Player::Reset();
    test::TempDir dir;
    const std::string path = dir.WriteFile("src/ResourceList.bytes", "list-bytes");
    test::Resserve server(dir.path());
    for (const std::string& url : {path, "file://" + path, server.Url("/src/ResourceList.bytes")}) {
        WebDataRequester r;
        EXPECT_EQ(r.GetError(), "");
        EXPECT_FALSE(r.IsDone());
        EXPECT_EQ(r.Progress(), 0.0f);
        r.SendRequest(url, 5);
        EXPECT_FALSE(r.GetData());
        r.SendRequest("/nowhere", 5);  // ignored: a request exists
        ASSERT_TRUE(Poll(r)) << url;
        EXPECT_FALSE(r.HasError()) << r.GetError();
        ASSERT_TRUE(r.GetText());
        EXPECT_EQ(*r.GetText(), "list-bytes") << url;
        EXPECT_EQ(r.URL, url);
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
    EXPECT_EQ(r.GetError().rfind("URL : " + server.Url("/missing.bytes") + " Error : ", 0), 0u)
        << r.GetError();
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
    cut.resetAfterBytes = 1000;
    server.server().AddFault("/pkg/video.mp4", cut);
    WebFileRequester failed;
    std::filesystem::resize_file(save, 10);
    failed.SendRequest(server.Url("/pkg/video.mp4"), save);
    ASSERT_TRUE(Poll(failed));
    EXPECT_TRUE(failed.HasError());
    EXPECT_EQ(std::filesystem::file_size(save), 10u);
    EXPECT_FALSE(std::filesystem::exists(save + ".part"));
    server.server().ClearFaults();

    // Aborted while running: no file at the save path.
    tools::ResFault slow;
    slow.silenceAfterHeaders = true;
    server.server().AddFault("/pkg/video.mp4", slow);
    const std::string fresh = dir.Join("out/fresh.mp4");
    WebFileRequester aborted;
    aborted.SendRequest(server.Url("/pkg/video.mp4"), fresh);
    engine::Player::Current().StepFrames(5, 0.02);
    aborted.Abort();
    ASSERT_TRUE(Poll(aborted));
    EXPECT_TRUE(aborted.HasError());
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_FALSE(std::filesystem::exists(fresh + ".part"));
    server.server().ClearFaults();
}

}  // namespace
}  // namespace angler
