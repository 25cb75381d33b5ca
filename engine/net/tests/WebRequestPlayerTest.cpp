// Web requests on the player loop: the BeforeUpdate hook polls the main thread's loop each frame
// (again after a player reset), and a frame routine awaits a request's operation.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "engine/net/WebRequest.h"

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

}  // namespace
}  // namespace engine
