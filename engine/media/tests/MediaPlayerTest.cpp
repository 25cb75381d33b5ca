// The media player: listeners by identity, the null backend behind the default seam, and the
// scriptable fake's event order.
#include "engine/media/MediaPlayer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/net/Texture2D.h"

namespace engine {
namespace {

// The backend factory is set through a free function, so a fake installed by one test would still
// be there for the next. TearDown puts null back, which the tests below rely on to get the default
// backend.
class MediaPlayerTest : public test::EngineTest {
protected:
    void TearDown() override {
        SetMediaBackendFactory(nullptr);
        EngineTest::TearDown();
    }
};

TEST(MediaEventTest, ListenersAreAddedAndRemovedByIdentity) {
    MediaEvent<int> event;
    std::vector<std::string> heard;
    auto a = MediaEvent<int>::MakeListener([&](int v) { heard.push_back("a" + std::to_string(v)); });
    // Its body matches that of a, but it comes from a separate MakeListener call, so
    // RemoveListener must not take one for the other.
    auto twin = MediaEvent<int>::MakeListener([&](int v) { heard.push_back("a" + std::to_string(v)); });
    auto late = MediaEvent<int>::MakeListener([&](int) { heard.push_back("late"); });
    // Both b and the event it adds to are in use while Invoke runs, so this checks that the list
    // may grow in the middle of a raise.
    auto b = MediaEvent<int>::MakeListener([&](int v) {
        heard.push_back("b" + std::to_string(v));
        event.AddListener(late);  // added while raising: heard from the next raise on
    });
    event.AddListener(a);
    event.AddListener(b);
    // Adding a second time makes a second entry, while the null below adds none: a, b, a gives the
    // count of 3.
    event.AddListener(a);
    event.AddListener(nullptr);
    EXPECT_EQ(event.Count(), 3);
    EXPECT_FALSE(event.RemoveListener(twin));  // same code, another listener
    event.Invoke(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a1"}));
    // The list is now a, b, a, late. Taking the last a leaves a, b, late; taking the first would
    // leave b, a, late and change the order heard below.
    EXPECT_TRUE(event.RemoveListener(a));  // the last occurrence goes
    heard.clear();
    event.Invoke(2);
    // b adds late once more during this raise, yet late is heard once, from the entry made in the
    // first raise.
    EXPECT_EQ(heard, (std::vector<std::string>{"a2", "b2", "late"}));
}

TEST(MediaEventTest, AThrowingListenerIsLoggedAndTheNextRuns) {
    test::LogCatcher logs;
    MediaEvent<> event;
    int ran = 0;
    // Added first on purpose: if the exception left Invoke, the counting listener after it would
    // not run and ran would stay 0.
    event.AddListener(MediaEvent<>::MakeListener([] { throw std::runtime_error("codec gone"); }));
    event.AddListener(MediaEvent<>::MakeListener([&] { ++ran; }));
    event.Invoke();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(logs.Contains("codec gone"));
}

TEST_F(MediaPlayerTest, NullBackendKeepsSettingsAndNeverPlays) {
    Ref<MediaPlayer> mp = GameObject::Create("mp")->AddComponent<MediaPlayer>();
    // fake() gives null when the backend is not the scriptable one, so it also tells which backend
    // the player got.
    EXPECT_EQ(mp->fake(), nullptr);
    int events = 0;
    mp->events().Playing.AddListener(MediaEvent<>::MakeListener([&] { ++events; }));
    mp->SetPath("intro.mp4");
    mp->SetVolume(40);
    mp->SetLoop(true);
    mp->Play();
    // A step after Play leaves room for a late start; the player must still report no playback and
    // raise no Playing event.
    player().Step(0.1);
    EXPECT_FALSE(mp->IsPlaying());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(mp->path(), "intro.mp4");
    EXPECT_EQ(mp->volume(), 40);
    EXPECT_TRUE(mp->loop());
    EXPECT_EQ(mp->videoWidth(), 0);
}

TEST_F(MediaPlayerTest, FakeRaisesTheOpeningEventsInOrderAndRecordsCalls) {
    // Installed before the component is added, because the player's backend is asked for below
    // before any step has run.
    SetMediaBackendFactory(FakeMediaBackendFactory());
    Ref<MediaPlayer> mp = GameObject::Create("mp")->AddComponent<MediaPlayer>();
    mp->m_AutoStart = false;
    ASSERT_NE(mp->fake(), nullptr);
    // Scripted before Play, since the size is reported by the prepared event and by videoWidth()
    // as soon as Play returns.
    mp->fake()->ScriptVideoSize(1920, 1080);
    std::vector<std::string> heard;
    MediaPlayerEvents& ev = mp->events();
    ev.PathPrepared.AddListener(MediaEvent<std::string>::MakeListener([&](std::string p) { heard.push_back("path:" + p); }));
    ev.Opening.AddListener(MediaEvent<>::MakeListener([&] { heard.push_back("opening"); }));
    ev.Prepared.AddListener(MediaEvent<int, int>::MakeListener(
        [&](int w, int h) { heard.push_back("prepared:" + std::to_string(w) + "x" + std::to_string(h)); }));
    // A null texture would be heard as "image:0", so the expected "image:1920" proves that a
    // texture of the scripted width came with the event.
    ev.ImageReady.AddListener(MediaEvent<Ref<Texture2D>>::MakeListener(
        [&](Ref<Texture2D> t) { heard.push_back("image:" + std::to_string(t ? t->width() : 0)); }));
    ev.Playing.AddListener(MediaEvent<>::MakeListener([&] { heard.push_back("playing"); }));
    ev.Paused.AddListener(MediaEvent<>::MakeListener([&] { heard.push_back("paused"); }));
    ev.Stopped.AddListener(MediaEvent<>::MakeListener([&] { heard.push_back("stopped"); }));
    ev.TimeChanged.AddListener(MediaEvent<int64_t>::MakeListener([&](int64_t ms) { heard.push_back("time:" + std::to_string(ms)); }));
    player().Step(0.1);  // no auto start
    EXPECT_TRUE(heard.empty());
    mp->SetPath("a.mp4");
    mp->Play();
    EXPECT_TRUE(mp->IsPlaying());
    EXPECT_EQ(mp->videoWidth(), 1920);
    mp->fake()->RaiseTimeChanged(40);
    mp->Pause();
    mp->Play();  // resumes: Playing only
    mp->Stop();
    mp->Stop();  // already stopped: no event
    // The first Play accounts for the five entries from path to playing, all raised without a step
    // in between. The second Play, after Pause, adds a single "playing".
    EXPECT_EQ(heard, (std::vector<std::string>{"path:a.mp4", "opening", "prepared:1920x1080", "image:1920", "playing",
                                               "time:40", "paused", "playing", "stopped"}));
    // Calls are recorded even when they raise nothing: two Stop entries here stand against one
    // "stopped" above.
    EXPECT_EQ(mp->fake()->calls(),
              (std::vector<std::string>{"SetPath:a.mp4", "Play", "Pause", "Play", "Stop", "Stop"}));
}

TEST_F(MediaPlayerTest, AutoStartPlaysASetPathAtStartAndDestructionIsQuiet) {
    SetMediaBackendFactory(FakeMediaBackendFactory());
    Ref<GameObject> go = GameObject::Create("mp");
    Ref<MediaPlayer> mp = go->AddComponent<MediaPlayer>();
    mp->SetPath("loop.mp4");
    int stopped = 0;
    mp->events().Stopped.AddListener(MediaEvent<>::MakeListener([&] { ++stopped; }));
    // Play is not called in this test, so playback after this step can come only from the auto
    // start, which is left at its default.
    player().Step(0.1);
    EXPECT_TRUE(mp->IsPlaying());
    // Destroyed while playing and with the listener still attached, so a Stopped event raised by
    // the teardown would be counted.
    Object::DestroyImmediate(go);
    EXPECT_EQ(stopped, 0);
}

}  // namespace
}  // namespace engine
