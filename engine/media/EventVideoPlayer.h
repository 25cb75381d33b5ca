// EventVideoPlayer: the platform's second video player component, as far as the system listens to
// it: one event list whose entries carry an event code (1 ready to play, 2 started, 3 first frame
// ready, 4 finished playing, 5 closing, 6 error; the platform may send others) and an error code.
// Listeners are shared handles added and removed by identity (MediaEvent, MediaPlayer.h). The
// platform raises events through Raise; so do tests.
// Main thread only. Does not: open, decode or play anything (the other player, MediaPlayer.h, is
// the one the video layer drives).
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/media/MediaPlayer.h"

namespace engine {

class EventVideoPlayer final : public Component {
public:
    enum class EventType : int32_t {
        ReadyToPlay = 1,
        Started = 2,
        FirstFrameReady = 3,
        FinishedPlaying = 4,
        Closing = 5,
        Error = 6,
    };
    using Events = MediaEvent<int32_t, int32_t>;  // event code, error code

    Events& events() { return events_; }
    void Raise(int32_t eventCode, int32_t errorCode = 0) { events_.Invoke(eventCode, errorCode); }

private:
    Events events_;
};

}  // namespace engine
