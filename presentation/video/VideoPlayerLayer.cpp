/*
 * Builds a picture object and a player object side by side under a container, then steers the
 * player through the layer that sits on the picture. Most operations pass through Check first, so
 * they turn into a logged no-op once one of the three linked objects is gone. Listener handles are
 * kept in one member per event, because the same handle is needed to take a listener off again.
 * Playback waits for a call to Play, and the picture is fitted to the video only when
 * OnSizeChanged is called. Teardown unhooks the listeners before it lets go of the player.
 */
#include "presentation/video/VideoPlayerLayer.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/net/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "foundation/timer/Timer.h"

namespace angler {

using engine::Debug;
using engine::MediaPlayerEvents;
using engine::Ref;

namespace {

// Shortens a number for the log: 0.5 becomes "0.500000" and then "0.5", while 100 becomes "100.",
// then "100". The zeros of 100 survive because the loop stops at the point.
std::string Num(float v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

// The picture starts with the container's full size even when stretch is false, since the video's
// dimensions play no part here; the fit comes later through OnSizeChanged.
Ref<VideoPlayerLayer> VideoPlayerLayer::CreatePlayer(const Ref<engine::RectTransform>& container, bool stretch) {
    engine::RectTransform* box = container.get();
    if (!box) {
        Debug::LogWarning("[VideoPlayerLayer] parentTrans is NULL");
        return {};
    }
    engine::Rect r = box->rect();
    Ref<engine::GameObject> image = engine::GameObject::Create("videoImg");
    image->AddComponent<engine::RawImage>();
    Ref<engine::RectTransform> imageRect = engine::RectTransform::Require(*image);
    imageRect->SetSizeDelta({r.width, r.height});
    image->transform()->SetLocalPosition({0, 0, 0});
    // Passing false keeps the local values, so the position of zero set above is now relative to
    // the container.
    image->transform()->SetParent(box->transform(), false);

    Ref<engine::GameObject> playerGo = engine::GameObject::Create("mediaPlayer");
    Ref<engine::MediaPlayer> player = playerGo->AddComponent<engine::MediaPlayer>();
    player->m_TargetMaterials = {image};
    playerGo->transform()->SetParent(box->transform(), false);
    // Keeps the player from starting by itself, before the caller has given a path and added
    // listeners.
    player->m_AutoStart = false;

    Ref<VideoPlayerLayer> layer = image->AddComponent<VideoPlayerLayer>();
    layer->mediaPlayer = player;
    layer->mediaCanvas = imageRect;
    layer->parentTrans = container;
    layer->stretch = stretch;
    return layer;
}

// Runs anew for each operation because the three objects can be destroyed independently of the
// layer. Every failing call logs, so code that must stay quiet reads mediaPlayer directly.
bool VideoPlayerLayer::Check() const {
    if (!mediaPlayer) {
        Debug::LogWarning("[VideoPlayerLayer] mediaPlayer is NULL");
        return false;
    }
    if (!mediaCanvas) {
        Debug::LogWarning("[VideoPlayerLayer] mediaCanvas is NULL");
        return false;
    }
    if (!parentTrans) {
        Debug::LogWarning("[VideoPlayerLayer] parentTrans is NULL");
        return false;
    }
    return true;
}

// Without a '?' find gives npos, and substr then returns the whole path.
std::string VideoPlayerLayer::WithoutQuery(const std::string& path) { return path.substr(0, path.find('?')); }

void VideoPlayerLayer::Play(const std::string& path) {
    if (!Check()) return;
    engine::MediaPlayer& mp = *mediaPlayer;
    // A running video is stopped before the path changes, so the new one never replaces the path
    // of a player in mid-play.
    if (mp.IsPlaying()) {
        Debug::LogWarning("[VideoPlayerLayer] mediaPlayer is playing, now stop it!");
        mp.Stop();
    }
    // An empty path leaves the player's current one in place, so the call below plays that again.
    if (!path.empty()) {
        mp.SetPath(path);
        Debug::Log("[VideoPlayerLayer] mediaPlayer play video url:" + WithoutQuery(path));
    }
    mp.Play();
}

void VideoPlayerLayer::SetPosition(float position) {
    if (!Check()) return;
    Debug::LogWarning("[VideoPlayerLayer] SetPosition from " + Num(mediaPlayer->position()) + " to " + Num(position));
    mediaPlayer->SetPosition(position);
}

void VideoPlayerLayer::SetVolume(int volume) {
    if (!Check()) return;
    Debug::LogWarning("[VideoPlayerLayer] SetVolume from " + std::to_string(mediaPlayer->volume()) + " to " +
                      std::to_string(volume));
    mediaPlayer->SetVolume(volume);
}

bool VideoPlayerLayer::Loop() const {
    const engine::MediaPlayer* mp = mediaPlayer.get();
    return mp ? mp->loop() : false;
}

void VideoPlayerLayer::SetLoop(bool loop) {
    if (engine::MediaPlayer* mp = mediaPlayer.get()) mp->SetLoop(loop);
}

// Derived from the player, not stored: a video that was stopped or never started also reads as
// paused.
bool VideoPlayerLayer::Pause() const {
    const engine::MediaPlayer* mp = mediaPlayer.get();
    return mp ? !mp->IsPlaying() : false;
}

void VideoPlayerLayer::SetPause(bool pause) {
    if (!Check()) return;
    if (pause) {
        mediaPlayer->Pause();
    } else {
        // Resumes on the player directly; going through the layer's Play would stop a video that
        // is already running.
        mediaPlayer->Play();
    }
}

// With stretch the test ends before Check, so no warning is logged and the container's size is
// returned as it is.
engine::Vector2 VideoPlayerLayer::GetFixedRect() const {
    const engine::RectTransform* box = parentTrans.get();
    engine::Rect r = box ? box->rect() : engine::Rect{};
    float w = r.width, h = r.height;
    if (!stretch && Check()) {
        float vw = static_cast<float>(mediaPlayer->videoWidth());
        float vh = static_cast<float>(mediaPlayer->videoHeight());
        // While the player reports 0 by 0 there is no ratio to keep, so the container's size is
        // used.
        if (vw != 0 || vh != 0) {
            // The smaller factor makes both sides fit. For a 400 x 300 container and a 1920 x 1080
            // video the factors are about 0.208 and 0.278, so the picture becomes 400 x 225.
            float k = std::min(w / vw, h / vh);
            return {vw * k, vh * k};
        }
    }
    return {w, h};
}

void VideoPlayerLayer::OnSizeChanged() {
    if (!Check()) return;
    Ref<VideoPlayerLayer> self(this);
    // The size is worked out when the timer fires, not at the call, so it uses the container's
    // rectangle and the stretch setting of that moment. The layer and its picture may be destroyed
    // during the delay, hence both are tested again inside.
    Timer::DelayDo(0.001f, [self](const std::any&) {
        VideoPlayerLayer* layer = self.get();
        if (!layer) return;
        engine::RectTransform* picture = layer->mediaCanvas.get();
        if (!picture) return;
        picture->SetSizeDelta(layer->GetFixedRect());
        picture->transform()->SetLocalPosition({0, 0, 0});
    });
}

// Shared by the ten Add methods: takes the old listener off the event, then wraps the new action
// in a handle and keeps that handle for the later removal.
template <class... A>
void VideoPlayerLayer::Replace(engine::MediaEvent<A...> MediaPlayerEvents::*event, Held<A...>& held,
                               std::function<void(A...)> action) {
    // An empty action leaves the present listener in place; taking it off is the job of Drop.
    if (!action) return;
    // The old handle must be removed before held is overwritten, or the player would go on calling
    // a listener that the layer can no longer name.
    if (held && Check()) {
        (mediaPlayer->events().*event).RemoveListener(held);
        held.reset();
    }
    if (!Check()) return;
    held = engine::MediaEvent<A...>::MakeListener(std::move(action));
    (mediaPlayer->events().*event).AddListener(held);
}

template <class... A>
void VideoPlayerLayer::Drop(engine::MediaEvent<A...> MediaPlayerEvents::*event, Held<A...>& held) {
    // When the check fails the handle is kept, so RemoveAll can still use it if the player itself
    // is alive.
    if (!Check()) return;
    if (held) (mediaPlayer->events().*event).RemoveListener(held);
    held.reset();
}

// Event and member must be paired alike in the Add method, the Remove method and RemoveAll.
// Opening, Playing, Paused and Stopped share one listener type, as do Buffering and
// PositionChanged, so a mix-up among them would still compile.
void VideoPlayerLayer::AddPathPreparedEvent(std::function<void(std::string)> a) {
    Replace(&MediaPlayerEvents::PathPrepared, AddPathPrepared, std::move(a));
}
void VideoPlayerLayer::AddOpeningEvent(std::function<void()> a) {
    Replace(&MediaPlayerEvents::Opening, AddOpening, std::move(a));
}
void VideoPlayerLayer::AddBufferingEvent(std::function<void(float)> a) {
    Replace(&MediaPlayerEvents::Buffering, AddBuffering, std::move(a));
}
void VideoPlayerLayer::AddImageReadyEvent(std::function<void(Ref<engine::Texture2D>)> a) {
    Replace(&MediaPlayerEvents::ImageReady, AddImageReady, std::move(a));
}
void VideoPlayerLayer::AddPreparedEvent(std::function<void(int, int)> a) {
    Replace(&MediaPlayerEvents::Prepared, AddPrepared, std::move(a));
}
void VideoPlayerLayer::AddPlayingEvent(std::function<void()> a) {
    Replace(&MediaPlayerEvents::Playing, AddPlaying, std::move(a));
}
void VideoPlayerLayer::AddPausedEvent(std::function<void()> a) {
    Replace(&MediaPlayerEvents::Paused, AddPaused, std::move(a));
}
void VideoPlayerLayer::AddStoppedEvent(std::function<void()> a) {
    Replace(&MediaPlayerEvents::Stopped, AddStopped, std::move(a));
}
void VideoPlayerLayer::AddTimeChangedEvent(std::function<void(int64_t)> a) {
    Replace(&MediaPlayerEvents::TimeChanged, AddTimeChanged, std::move(a));
}
void VideoPlayerLayer::AddPositionChangedEvent(std::function<void(float)> a) {
    Replace(&MediaPlayerEvents::PositionChanged, AddPositionChanged, std::move(a));
}

void VideoPlayerLayer::RemovePathPreparedEvent() { Drop(&MediaPlayerEvents::PathPrepared, AddPathPrepared); }
void VideoPlayerLayer::RemoveOpeningEvent() { Drop(&MediaPlayerEvents::Opening, AddOpening); }
void VideoPlayerLayer::RemoveBufferingEvent() { Drop(&MediaPlayerEvents::Buffering, AddBuffering); }
void VideoPlayerLayer::RemoveImageReadyEvent() { Drop(&MediaPlayerEvents::ImageReady, AddImageReady); }
void VideoPlayerLayer::RemovePreparedEvent() { Drop(&MediaPlayerEvents::Prepared, AddPrepared); }
void VideoPlayerLayer::RemovePlayingEvent() { Drop(&MediaPlayerEvents::Playing, AddPlaying); }
void VideoPlayerLayer::RemovePausedEvent() { Drop(&MediaPlayerEvents::Paused, AddPaused); }
void VideoPlayerLayer::RemoveStoppedEvent() { Drop(&MediaPlayerEvents::Stopped, AddStopped); }
void VideoPlayerLayer::RemoveTimeChangedEvent() { Drop(&MediaPlayerEvents::TimeChanged, AddTimeChanged); }
void VideoPlayerLayer::RemovePositionChangedEvent() {
    Drop(&MediaPlayerEvents::PositionChanged, AddPositionChanged);
}

// A new event needs a line in both halves: one to take its listener off the player, one to release
// the handle.
void VideoPlayerLayer::RemoveAll() {
    // Straight from the player: the picture's own layout may already be gone in the same teardown.
    if (engine::MediaPlayer* mp = mediaPlayer.get()) {
        MediaPlayerEvents& ev = mp->events();
        ev.PathPrepared.RemoveListener(AddPathPrepared);
        ev.Opening.RemoveListener(AddOpening);
        ev.Buffering.RemoveListener(AddBuffering);
        ev.ImageReady.RemoveListener(AddImageReady);
        ev.Prepared.RemoveListener(AddPrepared);
        ev.Playing.RemoveListener(AddPlaying);
        ev.Paused.RemoveListener(AddPaused);
        ev.Stopped.RemoveListener(AddStopped);
        ev.TimeChanged.RemoveListener(AddTimeChanged);
        ev.PositionChanged.RemoveListener(AddPositionChanged);
    }
    // The handles are released even when the player is already gone, which frees what the
    // listeners captured.
    AddPathPrepared.reset();
    AddOpening.reset();
    AddBuffering.reset();
    AddImageReady.reset();
    AddPrepared.reset();
    AddPlaying.reset();
    AddPaused.reset();
    AddStopped.reset();
    AddTimeChanged.reset();
    AddPositionChanged.reset();
}

// RemoveAll reaches the events through mediaPlayer, so the reference is cleared only afterwards.
// Clearing it does not destroy the player's object, which belongs to the container.
void VideoPlayerLayer::OnDestroy() {
    RemoveAll();
    mediaPlayer = {};
}

}  // namespace angler
