// Web requests on the player loop: the BeforeUpdate hook polls the main thread's loop each frame
// (again after a player reset), a frame routine awaits a request's operation, and a request made
// during a frame is on the wire before the next frame's poll.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "engine/net/WebRequest.h"
#include "tools/resserve/ResServer.h"

namespace engine {
namespace {

// Steps frames (with a short real pause so the loopback transfer can move) until pred holds.
bool StepUntilReal(const std::function<bool()>& pred) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Player::Current().Step(1.0 / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Fetcher : public Component {
public:
    std::string url;
    std::string text;
    bool finished = false;
    Routine Fetch() {
        auto request = WebRequest::Get(url);
        co_await request->SendWebRequest();
        text = request->downloadHandler()->text();
        finished = true;
    }
};

TEST(WebRequestPlayerTest, FramesPollTheMainLoopAlsoAfterAReset) {
    test::TempFolder dir;
    std::string path = dir.path() + "/a.txt";
    std::ofstream(path) << "frame read";
    for (int round = 0; round < 2; ++round) {
        Player::Reset();
        auto r = WebRequest::Get(path);
        r->SendWebRequest();
        EXPECT_FALSE(r->isDone());
        Player::Current().Step(1.0 / 30);
        ASSERT_TRUE(r->isDone()) << "round " << round;
        EXPECT_EQ(r->downloadHandler()->text(), "frame read");
    }
}

TEST(WebRequestPlayerTest, RoutineAwaitsTheRequest) {
    test::TempFolder dir;
    std::string path = dir.path() + "/b.txt";
    std::ofstream(path) << "awaited";
    Player::Reset();
    auto go = GameObject::Create("fetch");
    auto f = go->AddComponent<Fetcher>();
    f->url = "file://" + path;
    f->StartCoroutine(f->Fetch());
    ASSERT_TRUE(StepUntilReal([&] { return f->finished; }));
    EXPECT_EQ(f->text, "awaited");
}

TEST(WebRequestPlayerTest, RequestMadeDuringAFrameIsOnTheWireBeforeTheNextPoll) {
    test::TempFolder dir;
    std::ofstream(dir.path() + "/c.txt") << "mid-frame";
    angler::tools::ResServerOptions o;
    o.root = dir.path();
    angler::tools::ResServer server(o);
    ASSERT_TRUE(server.Start());
    Player::Reset();
    std::shared_ptr<WebRequest> r;
    int hook = Player::Current().AddFrameHook(FramePhase::AfterUpdate, [&] {
        if (!r) {
            r = WebRequest::Get(server.baseUrl() + "/c.txt");
            r->SendWebRequest();
        }
    });
    Player::Current().Step(1.0 / 30);
    Player::Current().RemoveFrameHook(hook);
    ASSERT_TRUE(r);
    // No frame runs while we wait for the server to see the request.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.RequestCount("/c.txt") == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    EXPECT_EQ(server.RequestCount("/c.txt"), 1u);
    EXPECT_FALSE(r->isDone());  // its end shows at a frame's poll only
    ASSERT_TRUE(StepUntilReal([&] { return r->isDone(); }));
    EXPECT_EQ(r->downloadHandler()->text(), "mid-frame");
}

}  // namespace
}  // namespace engine
