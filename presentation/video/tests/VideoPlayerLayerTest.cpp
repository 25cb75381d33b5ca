// VideoPlayerLayer against the fake media player: the objects CreatePlayer builds, the fitted
// picture, one listener per event, play and pause, the check texts and the play line without its
// query string, and the listeners leaving with the layer.
#include "presentation/video/VideoPlayerLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/MediaPlayer.h"
#include "engine/net/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "presentation/PresentationReset.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using From = test::LogCapture::From;

// Each test starts with a layer already made in an 800 by 800 container, with stretching off and
// nothing played yet.
class VideoPlayerLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This must come before CreatePlayer, since the tests drive the player through its fake
        // backend, which the assertion on fake below requires.
        engine::SetMediaBackendFactory(engine::FakeMediaBackendFactory());
        auto box = engine::GameObject::Create("container");
        container = box->AddComponent<engine::RectTransform>();
        container->SetSizeDelta({800, 800});
        layer = VideoPlayerLayer::CreatePlayer(container, false);
        ASSERT_TRUE(layer);
        fake = layer->mediaPlayer->fake();
        ASSERT_NE(fake, nullptr);
    }

    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
    test::LogCapture logs{test::LogCapture::Logs::SystemAndEngine};
    engine::Ref<engine::RectTransform> container;
    engine::Ref<VideoPlayerLayer> layer;
    // A plain pointer that owns nothing; SetUp takes it from the layer's player and it is used
    // only while that player is alive.
    engine::FakeMediaBackend* fake = nullptr;
};

TEST_F(VideoPlayerLayerTest, CreatePlayerBuildsThePictureAndThePlayerUnderTheContainer) {
    engine::Transform* box = container->transform().get();
    // The count is asserted before the children are fetched, because the indexes below rely on it:
    // the picture is child 0 and the player child 1.
    ASSERT_EQ(box->childCount(), 2);
    auto image = box->GetChild(0)->gameObject();
    auto playerGo = box->GetChild(1)->gameObject();
    EXPECT_EQ(image->name(), "videoImg");
    EXPECT_EQ(playerGo->name(), "mediaPlayer");
    EXPECT_TRUE(image->GetComponent<engine::RawImage>());
    EXPECT_EQ(image->GetComponent<VideoPlayerLayer>(), layer);
    EXPECT_EQ(layer->mediaCanvas->sizeDelta(), (engine::Vector2{800, 800}));
    EXPECT_EQ(image->transform()->localPosition(), engine::Vector3{});
    EXPECT_FALSE(layer->mediaPlayer->m_AutoStart);
    ASSERT_EQ(layer->mediaPlayer->m_TargetMaterials.size(), 1u);
    // The player's one target is the picture object itself, which is how the video reaches the
    // RawImage.
    EXPECT_EQ(layer->mediaPlayer->m_TargetMaterials[0], image);
    EXPECT_EQ(layer->parentTrans, container);
}

// The width limits the fit here: 1920x1080 into 800x800 gives 800 wide and 800 * 1080 / 1920 = 450
// high. With no size known, or with stretch on, the whole container is used.
TEST_F(VideoPlayerLayerTest, FixedRectKeepsTheAspectUnlessStretchedOrUnknown) {
    EXPECT_EQ(layer->GetFixedRect(), (engine::Vector2{800, 800}));  // size not known yet
    fake->ScriptVideoSize(1920, 1080);
    layer->Play("movie.mp4");
    EXPECT_EQ(layer->GetFixedRect(), (engine::Vector2{800, 450}));
    layer->stretch = true;
    EXPECT_EQ(layer->GetFixedRect(), (engine::Vector2{800, 800}));
    layer->stretch = false;
    // OnSizeChanged only starts a delayed update, so the canvas still has its old size straight
    // after the call.
    layer->OnSizeChanged();
    EXPECT_EQ(layer->mediaCanvas->sizeDelta(), (engine::Vector2{800, 800}));  // after the timer's delay
    // The picture is moved off centre on purpose; the last check then shows that the delayed
    // update puts the position back to zero as well as fitting the size.
    layer->mediaCanvas->transform()->SetLocalPosition({5, 5, 0});
    ASSERT_TRUE(sp.StepUntil([&] { return layer->mediaCanvas->sizeDelta() == engine::Vector2{800, 450}; }, 10));
    EXPECT_EQ(layer->mediaCanvas->transform()->localPosition(), engine::Vector3{});
}

// The listeners write into one list, so the test checks both which of them were kept and the order
// of the events: path, size, image, playing. The time event is raised by hand after Play.
TEST_F(VideoPlayerLayerTest, EachEventKeepsOneListenerOfTheLayer) {
    std::vector<std::string> heard;
    layer->AddPlayingEvent([&] { heard.push_back("first"); });
    layer->AddPlayingEvent([&] { heard.push_back("second"); });
    layer->AddPlayingEvent(nullptr);  // nothing: the second stays
    layer->AddPreparedEvent([&](int w, int h) { heard.push_back(std::to_string(w) + "x" + std::to_string(h)); });
    layer->AddPathPreparedEvent([&](std::string p) { heard.push_back("path " + p); });
    layer->AddImageReadyEvent([&](engine::Ref<engine::Texture2D> t) { heard.push_back(t ? "image" : "none"); });
    layer->AddTimeChangedEvent([&](int64_t ms) { heard.push_back(std::to_string(ms) + "ms"); });
    fake->ScriptVideoSize(640, 360);
    layer->Play("a.mp4");
    fake->RaiseTimeChanged(33);
    EXPECT_EQ(heard, (std::vector<std::string>{"path a.mp4", "640x360", "image", "second", "33ms"}));
    engine::MediaPlayerEvents& ev = layer->mediaPlayer->events();
    // Two adds and a null add leave one listener on the player's own event, so the replaced one is
    // really removed there and not just silenced.
    EXPECT_EQ(ev.Playing.Count(), 1);
    layer->RemovePlayingEvent();
    EXPECT_EQ(ev.Playing.Count(), 0);
    // A listener someone else added stays when the layer's own goes.
    int other = 0;
    ev.Stopped.AddListener(engine::MediaEvent<>::MakeListener([&] { ++other; }));
    layer->AddStoppedEvent([&] { heard.push_back("stopped"); });
    layer->RemoveStoppedEvent();
    // The clip is still playing, so playing again stops it first and raises Stopped once. The
    // outside listener hears that, which shows that RemoveStoppedEvent took only the layer's own.
    layer->Play("");
    EXPECT_EQ(other, 1);
}

TEST_F(VideoPlayerLayerTest, PlayAndPauseDriveThePlayer) {
    layer->Play("https://cdn.example/v/intro.mp4?token=s3cret&sig=1");
    EXPECT_TRUE(layer->mediaPlayer->IsPlaying());
    EXPECT_FALSE(layer->Pause());
    // This text would also match a line that went on with the query string, so the next check,
    // that the token appears nowhere, is what proves the cut.
    EXPECT_EQ(logs.CountContaining("[VideoPlayerLayer] mediaPlayer play video url:https://cdn.example/v/intro.mp4", From::Engine), 1u);
    EXPECT_EQ(logs.CountContaining("s3cret", From::Engine), 0u);
    layer->SetPause(true);
    EXPECT_TRUE(layer->Pause());
    layer->SetPause(false);
    EXPECT_FALSE(layer->Pause());
    // Clears the calls of the first play and the pauses, so that the list compared below holds
    // only what the replay does.
    fake->ClearCalls();
    // An empty address keeps the path already set, query string included; the running clip is
    // stopped before it is started again.
    layer->Play("");  // again, the same address
    EXPECT_EQ(logs.CountContaining("[VideoPlayerLayer] mediaPlayer is playing, now stop it!", From::Engine), 1u);
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"Stop", "Play"}));
    EXPECT_EQ(layer->mediaPlayer->path(), "https://cdn.example/v/intro.mp4?token=s3cret&sig=1");
    layer->mediaPlayer->Stop();
    // Pause is true for a stopped player too, not only after SetPause(true): it tells that a
    // player exists and is not playing.
    EXPECT_TRUE(layer->Pause());
    layer->SetLoop(true);
    EXPECT_TRUE(layer->Loop());
    layer->SetVolume(30);
    layer->SetPosition(0.25f);
    // The line gives the old value and then the new one, so 100 and 0 are the volume and position
    // the player had before these calls.
    EXPECT_EQ(logs.CountContaining("[VideoPlayerLayer] SetVolume from 100 to 30", From::Engine), 1u);
    EXPECT_EQ(logs.CountContaining("[VideoPlayerLayer] SetPosition from 0 to 0.25", From::Engine), 1u);
    EXPECT_EQ(layer->mediaPlayer->volume(), 30);
}

TEST_F(VideoPlayerLayerTest, CheckNamesTheFirstMissingPartAndStopsTheOperation) {
    struct Case {
        const char* missing;
        std::string line;
    };
    // A listener must be there before the loop, so that AddPlayingEvent has one to remove and runs
    // its check twice.
    layer->AddPlayingEvent([] {});
    // These references keep the player and picture reachable once the layer's fields are cleared,
    // both to inspect the player and to put the parts back at the end.
    engine::Ref<engine::MediaPlayer> player = layer->mediaPlayer;
    engine::Ref<engine::RectTransform> picture = layer->mediaCanvas;
    // Parts are not put back between rounds, so the last round has all three missing. Each round
    // expects the line of the part cleared last, so mediaPlayer must be reported even with the
    // other two gone, and mediaCanvas even without parentTrans.
    for (const Case& c : {Case{"parentTrans", "[VideoPlayerLayer] parentTrans is NULL"},
                          Case{"mediaCanvas", "[VideoPlayerLayer] mediaCanvas is NULL"},
                          Case{"mediaPlayer", "[VideoPlayerLayer] mediaPlayer is NULL"}}) {
        std::string which = c.missing;
        if (which == "parentTrans") layer->parentTrans = {};
        if (which == "mediaCanvas") layer->mediaCanvas = {};
        if (which == "mediaPlayer") layer->mediaPlayer = {};
        // Both records are emptied each round, so the counts below belong to that round alone.
        logs.Clear();
        fake->ClearCalls();
        layer->Play("b.mp4");
        layer->SetVolume(5);
        layer->SetPause(true);
        layer->AddPlayingEvent([] {});  // holds one: the removal and the add each check
        // Play, SetVolume and SetPause give one line each and AddPlayingEvent two: 1 + 1 + 1 + 2 =
        // 5.
        EXPECT_EQ(logs.CountContaining(c.line, From::Engine), 5u) << which;
        EXPECT_TRUE(fake->calls().empty()) << which;
        // The count stays at one because the failed check stops the removal as well as the add;
        // the listener from before the loop is still in place.
        EXPECT_EQ(player->events().Playing.Count(), 1) << which;
    }
    // Without a player both getters answer false, so here a false Pause does not mean that
    // something is playing.
    EXPECT_FALSE(layer->Loop());
    EXPECT_FALSE(layer->Pause());
    layer->SetLoop(true);  // no player: nothing
    EXPECT_FALSE(player->loop());
    layer->mediaPlayer = player;
    layer->mediaCanvas = picture;
    layer->parentTrans = container;
    EXPECT_TRUE(layer->Check());
}

TEST_F(VideoPlayerLayerTest, DestroyedLayerTakesItsListenersAndDropsThePlayer) {
    layer->AddPlayingEvent([] {});
    layer->AddStoppedEvent([] {});
    layer->AddPositionChangedEvent([](float) {});
    // The player is on a sibling object and is held here, so it can still be examined after the
    // picture object, which carries the layer, is destroyed.
    engine::Ref<engine::MediaPlayer> player = layer->mediaPlayer;
    VideoPlayerLayer* raw = layer.get();
    engine::Object::DestroyImmediate(layer->gameObject());  // memory stays until the frame ends
    EXPECT_EQ(player->events().Playing.Count(), 0);
    EXPECT_EQ(player->events().Stopped.Count(), 0);
    EXPECT_EQ(player->events().PositionChanged.Count(), 0);
    logs.Clear();
    // The raw pointer may be used only because no frame is stepped after the destruction. The
    // layer has let go of its player, so Play and SetPosition each log one line and do nothing,
    // which makes the two counted below.
    raw->Play("c.mp4");
    raw->SetPosition(1);
    EXPECT_EQ(logs.CountContaining("[VideoPlayerLayer] mediaPlayer is NULL", From::Engine), 2u);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
}  // namespace angler
