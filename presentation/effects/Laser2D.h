// Laser2D: a laser beam between two world points: the line renderer on the same object draws it,
// particle effects sit at both ends turned along the beam, and the freeform 2D light on the same
// object is shaped as a capsule around it (two half circles of circleVertices points together,
// joined by the beam's two sides). The light's shape is set through its non-public members
// "m_ShapePath" and "UpdateMesh", found by name on the light's run-time type (engine::MemberTable);
// a member that is not found is skipped. A fresh laser shows a demonstration beam from (-6, 0, 2) to
// (8, 0, 2) until the scripts set their own.
// circleVertices must be an even count of 2 or more: any other value keeps the light's previous
// shape and logs one warning per offending value (the plain rule would leave unset points at the
// light's origin, or size an array negatively).
// Main thread only. Does not: animate, collide, or own the particle systems it plays.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class LineRenderer;
class Light2D;
}  // namespace engine

namespace angler::Laser {

class Laser2D : public engine::Component {
public:
    float lightRadius = 0.5f;
    int circleVertices = 10;
    engine::Ref<engine::GameObject> startParticles;
    engine::Ref<engine::GameObject> endParticles;
    engine::Ref<engine::LineRenderer> line;
    engine::Ref<engine::Light2D> lit;

    // Line renderer and light on or off; the end effects' particle systems (and those of their
    // active descendants) played or stopped.
    void SetEnable(bool enable);
    void SetPositions(engine::Vector3 start, engine::Vector3 end);

    // The capsule for a beam from start to end in this object's local frame (circleVertices + 2
    // points), or empty when the ends coincide or circleVertices is not usable. No side effects.
    std::vector<engine::Vector3> BuildCapsule(engine::Vector3 start, engine::Vector3 end) const;

    void Awake() override;

private:
    int warnedVertices_ = 10;  // the last unusable count warned about
};

}  // namespace angler::Laser
