// FishFollow: makes its object follow a target (a transform or a fixed point) and turn and stretch
// towards a second, linked one, raising an event when a followed or linked point leaves the play
// area: a rectangle of worldMax centred on the origin, built on Start (a zero worldMax leaves it all
// zero, so every point off the origin is outside). The edges count as inside.
// Each frame (Update): with `follow` and a live target the object moves onto the target's world
// position; then with `link` it looks at the linked point (target2's position when there is one,
// else linkPos) with worldUp as up and stretches each axis whose `length` is not 0 to the distance
// times that length. lockZ puts every followed and linked point at z.
// Leaving the area: a followed point turns following off (and linking, when nothing is linked) and
// raises OnTargetOutScreen; a linked point sets link to follow (linking goes on only while
// following) and raises OnTarget2OutScreen. Events are raised only when set.
// Main thread only. Does not: smooth or limit the motion, look at cameras or the screen.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace angler {

class FishFollow : public engine::Component {
public:
    // The follower and the point that left the area.
    using OnOutScreenEvent = std::function<void(engine::Ref<FishFollow>, engine::Vector3)>;
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        float xMin() const { return x; }
        float xMax() const { return x + width; }
        float yMin() const { return y; }
        float yMax() const { return y + height; }
        bool Contains(engine::Vector3 p) const { return !(p.x < xMin() || p.x > xMax() || p.y < yMin() || p.y > yMax()); }
    };

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> target2;
    bool follow = false;
    bool link = false;
    engine::Vector3 linkPos;
    engine::Vector3 length{0, 1, 0};
    engine::Vector3 worldUp;
    float z = 0;
    bool lockZ = false;
    engine::Vector2 worldMax{0, 0};
    Rect rect;
    OnOutScreenEvent OnTargetOutScreen;
    OnOutScreenEvent OnTarget2OutScreen;

    void SetTarget(engine::Vector3 position);
    void SetTarget(const engine::Ref<engine::Transform>& t);
    void SetTarget2(engine::Vector3 position);
    void SetTarget2(const engine::Ref<engine::Transform>& t);
    void Recover();

    static void Follow(FishFollow& follow, engine::Vector3 position);
    static void Link(FishFollow& follow, engine::Vector3 position);

    void Start() override;
    void Update() override;
};

}  // namespace angler
