// MediaHandler: the player's event codes to the six callbacks.
#include "shell/platform/adapters/MediaHandler.h"

namespace angler {

void MediaHandler::Awake() {
    player = GetComponent<engine::EventVideoPlayer>();
    if (!player) return;
    listener_ = engine::EventVideoPlayer::Events::MakeListener(
        [self = engine::Ref<MediaHandler>(this)](int32_t eventCode, int32_t) {
            if (MediaHandler* h = self.get()) h->OnEvent(eventCode);
        });
    player->events().AddListener(listener_);
}

void MediaHandler::OnEvent(int32_t eventCode) {
    Action* slot = nullptr;
    switch (eventCode) {
        case 1: slot = &_OnReadyToPlay; break;
        case 2: slot = &_OnStarted; break;
        case 3: slot = &_OnFirstFrameReady; break;
        case 4: slot = &_OnFinishedPlaying; break;
        case 5: slot = &_OnClosing; break;
        case 6: slot = &_OnError; break;
        default: return;
    }
    if (*slot) {
        Action call = *slot;  // the callback may release the handler
        call();
    }
}

void MediaHandler::ReleaseHandler() {
    _OnReadyToPlay = _OnFirstFrameReady = _OnStarted = _OnClosing = _OnError = _OnFinishedPlaying = nullptr;
    if (listener_) {
        if (auto* p = player.get()) p->events().RemoveListener(listener_);
        listener_.reset();
    }
}

void MediaHandler::OnDestroy() { ReleaseHandler(); }

}  // namespace angler
