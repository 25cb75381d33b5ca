// VideoPlayerLayer: a video inside any 2D layout rectangle of the interface. CreatePlayer builds,
// under the container, a raw-image object "videoImg" that shows the picture (carrying this layer)
// and an object "mediaPlayer" with the platform's media player (engine/media/MediaPlayer.h) that
// decodes into it; the layer drives the player, keeps one listener of its own per player event,
// fits the picture to the container (the whole container with `stretch`, else the largest picture
// of the video's aspect ratio that fits), and logs what it does on the engine console.
//
// Check(): the player, the picture's layout (mediaCanvas) and the container's (parentTrans) must
// all be there; the first missing one is logged as a warning ("[VideoPlayerLayer] mediaPlayer is
// NULL", "... mediaCanvas is NULL", "... parentTrans is NULL") and the operation does nothing. Play,
// SetPosition, SetVolume, writing Pause, OnSizeChanged and every Add/Remove of a listener run it
// first; Loop and reading Pause only need the player (false without one).
// Listeners: each Add...Event replaces the listener this layer holds on that event (none given:
// nothing happens), so each event carries at most one of this layer's listeners; destroying the
// layer removes all ten from the player and drops the player.
// The play line "[VideoPlayerLayer] mediaPlayer play video url:" names the address without its
// query string (it may carry access tokens).
// Main thread only; the player's events arrive there. Does not: decode, or own the player's
// object (the scripts destroy the container).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/media/MediaPlayer.h"

namespace engine {
class RectTransform;
class Texture2D;
}  // namespace engine

namespace angler {

class VideoPlayerLayer : public engine::Component {
public:
    engine::Ref<engine::MediaPlayer> mediaPlayer;
    engine::Ref<engine::RectTransform> mediaCanvas;
    engine::Ref<engine::RectTransform> parentTrans;
    bool stretch = false;

    static engine::Ref<VideoPlayerLayer> CreatePlayer(const engine::Ref<engine::RectTransform>& container,
                                                      bool stretch);

    void Play(const std::string& path);
    void SetPosition(float position);
    void SetVolume(int volume);
    bool Loop() const;
    void SetLoop(bool loop);
    // True while the player is not playing (false without a player).
    bool Pause() const;
    // true pauses, false plays.
    void SetPause(bool pause);
    // After 0.001 s on the global timer: the picture takes GetFixedRect() and sits at the centre.
    void OnSizeChanged();
    engine::Vector2 GetFixedRect() const;
    bool Check() const;

    void AddPathPreparedEvent(std::function<void(std::string)> action);
    void AddOpeningEvent(std::function<void()> action);
    void AddBufferingEvent(std::function<void(float)> action);
    void AddImageReadyEvent(std::function<void(engine::Ref<engine::Texture2D>)> action);
    void AddPreparedEvent(std::function<void(int, int)> action);
    void AddPlayingEvent(std::function<void()> action);
    void AddPausedEvent(std::function<void()> action);
    void AddStoppedEvent(std::function<void()> action);
    void AddTimeChangedEvent(std::function<void(int64_t)> action);
    void AddPositionChangedEvent(std::function<void(float)> action);

    void RemovePathPreparedEvent();
    void RemoveOpeningEvent();
    void RemoveBufferingEvent();
    void RemoveImageReadyEvent();
    void RemovePreparedEvent();
    void RemovePlayingEvent();
    void RemovePausedEvent();
    void RemoveStoppedEvent();
    void RemoveTimeChangedEvent();
    void RemovePositionChangedEvent();

    // The address as the play line shows it: everything before the first '?'.
    static std::string WithoutQuery(const std::string& path);

    void OnDestroy() override;

private:
    template <class... A>
    using Held = typename engine::MediaEvent<A...>::Listener;
    template <class... A>
    void Replace(engine::MediaEvent<A...> engine::MediaPlayerEvents::*event, Held<A...>& held,
                 std::function<void(A...)> action);
    template <class... A>
    void Drop(engine::MediaEvent<A...> engine::MediaPlayerEvents::*event, Held<A...>& held);
    void RemoveAll();

    Held<std::string> AddPathPrepared;
    Held<> AddOpening;
    Held<float> AddBuffering;
    Held<engine::Ref<engine::Texture2D>> AddImageReady;
    Held<int, int> AddPrepared;
    Held<> AddPlaying;
    Held<> AddPaused;
    Held<> AddStopped;
    Held<int64_t> AddTimeChanged;
    Held<float> AddPositionChanged;
};

}  // namespace angler
