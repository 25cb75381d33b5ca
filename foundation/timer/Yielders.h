// Yielders: shared wait objects for frame routines. WaitForSeconds hands out one object per exact
// duration (cached for the process), so routines that wait the same time allocate nothing;
// WaitForSecondsRealtime makes a new wait per call; WaitForFixedSeconds is a routine that waits on
// fixed steps until the fixed clock has moved on by the given seconds. Main thread only.
#pragma once

#include <map>

#include "engine/core/Routine.h"

namespace angler {

class Yielders {
public:
    static const engine::WaitForSeconds& WaitForSeconds(float seconds);
    static engine::Routine WaitForFixedSeconds(float seconds);
    static engine::WaitForSecondsRealtime WaitForSecondsRealtime(float seconds) {
        return engine::WaitForSecondsRealtime(seconds);
    }
    static const engine::WaitForEndOfFrame& EndOfFrame();
    static const engine::WaitForFixedUpdate& FixedUpdate();
    static size_t CachedCount();
};

}  // namespace angler
