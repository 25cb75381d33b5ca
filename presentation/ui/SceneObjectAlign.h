// SceneObjectAlign: a scene component that places the objects of one layer side by side along the
// world x axis, each taking `Space`, within the band [Min, Max] shared by every instance. The next
// free x of each layer (Offset) lives for the whole process and is emptied only by Clear; Repos
// runs each time the component is enabled (disabling does nothing) and may be called by scripts.
// With the defaults the objects enabled on one layer are centred at -350, -250, ..., 350 and the
// ninth starts the row again at -350.
// Main thread only; the shared offsets are not locked. Does not: move y or z, look at object sizes,
// free a place when an object goes.
#pragma once

#include <map>

#include "engine/core/Object.h"

namespace angler {

class SceneObjectAlign : public engine::Component {
public:
    float Space = 100.0f;

    static inline float Min = -400.0f;
    static inline float Max = 400.0f;

    void Repos();
    static void Clear() { Offset().clear(); }
    // layer -> the next free x (tests, diagnostics)
    static std::map<int, float>& Offset();

    void OnEnable() override { Repos(); }
};

}  // namespace angler
