// MediaHandler: a component placed beside the platform's second video player (EventVideoPlayer)
// that turns the player's events into six script callbacks: ready to play (code 1), started (2),
// first frame ready (3), finished playing (4), closing (5), error (6); other codes call nothing and
// the error code is not passed on. It listens from its creation until ReleaseHandler (also run
// when it is destroyed); the setters do nothing when no player was found at creation.
// Main thread only. Does not: drive the player.
#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "engine/media/EventVideoPlayer.h"

namespace angler {

class MediaHandler : public engine::Component {
public:
    using Action = std::function<void()>;

    engine::Ref<engine::EventVideoPlayer> player;
    Action _OnReadyToPlay, _OnFirstFrameReady, _OnStarted, _OnClosing, _OnError, _OnFinishedPlaying;

    void OnReadyToPlay(Action cb) { Set(_OnReadyToPlay, std::move(cb)); }
    void OnFirstFrameReady(Action cb) { Set(_OnFirstFrameReady, std::move(cb)); }
    void OnStarted(Action cb) { Set(_OnStarted, std::move(cb)); }
    void OnClosing(Action cb) { Set(_OnClosing, std::move(cb)); }
    void OnError(Action cb) { Set(_OnError, std::move(cb)); }
    void OnFinished(Action cb) { Set(_OnFinishedPlaying, std::move(cb)); }
    void ReleaseHandler();

    void Awake() override;
    void OnDestroy() override;

private:
    void Set(Action& slot, Action cb) {
        if (player) slot = std::move(cb);
    }
    void OnEvent(int32_t eventCode);
    engine::EventVideoPlayer::Events::Listener listener_;
};

}  // namespace angler
