/*
 * Shows a laser between two points as a line, particle groups at both ends and a capsule-shaped
 * light around the segment. Awake looks up the line and the light first, since the two calls after
 * it use them. SetPositions moves the line and the particles, then takes an outline from
 * BuildCapsule and gives it to the light through the engine's member table. An absent line or
 * light is skipped, and input that yields no outline leaves the light's shape as it was.
 */
#include "presentation/effects/Laser2D.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/MemberTable.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"

namespace angler::Laser {

using engine::Quaternion;
using engine::Vector3;

namespace {

// The rotation that turns the x axis onto `dir` (unit length) by the shortest arc.
Quaternion RightTo(Vector3 dir) {
    Vector3 from = Vector3::right();
    float d = Vector3::Dot(from, dir);
    // For the opposite direction both the cross product and 1 + d vanish, which leaves no axis to
    // normalize, so a half turn about y is chosen.
    if (d < -0.999999f) return Quaternion::AngleAxis(180.0f, Vector3::up());
    Vector3 c = Vector3::Cross(from, dir);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

void PlayOrStop(const engine::Ref<engine::GameObject>& root, bool play) {
    for (const auto& ps : engine::ParticleSystem::GetActiveInChildren(root)) {
        if (engine::ParticleSystem* p = ps.get()) {
            if (play) {
                p->Play(false);
            } else {
                p->Stop(false);
            }
        }
    }
}

void PlaceAlong(const engine::Ref<engine::GameObject>& go, Vector3 at, Vector3 dir) {
    engine::GameObject* g = go.get();
    if (!g) return;
    engine::Transform* t = g->transform().get();
    if (!t) return;
    t->SetPosition(at);
    // A zero direction gives no rotation: the object is moved but keeps the one it had.
    if (dir.sqrMagnitude() > 0) t->SetRotation(RightTo(dir));
}

// The limit applies to the squared distance, so points closer than 0.00001 count as one.
bool SamePoint(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }

}  // namespace

void Laser2D::Awake() {
    line = GetComponent<engine::LineRenderer>();
    lit = GetComponent<engine::Light2D>();
    SetEnable(true);
    SetPositions({-6, 0, 2}, {8, 0, 2});
}

void Laser2D::SetEnable(bool enable) {
    if (engine::LineRenderer* l = line.get()) l->SetEnabled(enable);
    if (engine::Light2D* l = lit.get()) l->SetEnabled(enable);
    PlayOrStop(startParticles, enable);
    PlayOrStop(endParticles, enable);
}

// Returns circleVertices + 2 points in local space, half around each end. With 4 vertices, radius
// 1, no transform and a segment from (0,0) to (2,0), phi starts at 90 degrees and steps by 90:
// (0,1), (-1,0), (0,-1), then (2,-1), (3,0), (2,1). The second loop goes on from the phi the first
// one left.
std::vector<Vector3> Laser2D::BuildCapsule(Vector3 s, Vector3 e) const {
    if (SamePoint(s, e)) return {};
    const int n = circleVertices;
    // An odd count would leave a point unset: 5 gives h = 2, so indices 0 to 5 of 7 are filled.
    if (n < 2 || n % 2 != 0) return {};
    engine::Transform* self = transform().get();
    if (!self) return {};
    Vector3 delta = e - s;
    Vector3 normal = Vector3::Cross(Vector3::forward(), delta).normalized();
    // Only the rotation is undone here, not the scale, so lightRadius is in local units.
    Vector3 nL = Quaternion::Inverse(self->rotation()) * normal;
    Vector3 sL = self->InverseTransformPoint(s);
    Vector3 eL = self->InverseTransformPoint(e);
    const float r = lightRadius;
    const int h = n / 2;
    const double pi = std::numbers::pi;
    double theta = std::atan2(static_cast<double>(delta.y), static_cast<double>(delta.x)) * 180.0 / pi;
    // A negative x scale mirrors local space, so the angles run backwards; the reversal at the end
    // restores the same winding.
    float sign = self->lossyScale().x < 0 ? -1.0f : 1.0f;
    float phi = static_cast<float>(sign * theta * pi / 180.0 + pi / 2);
    float step = static_cast<float>(sign * 2.0 * pi / n);

    std::vector<Vector3> pts(static_cast<size_t>(n + 2));
    pts[0] = sL + nL * r;
    for (int k = 1; k <= h; ++k) {
        phi += step;
        pts[static_cast<size_t>(k)] = {sL.x + r * std::cos(phi), sL.y + r * std::sin(phi), sL.z};
    }
    pts[static_cast<size_t>(h + 1)] = eL - nL * r;
    for (int k = h + 2; k <= 2 * h + 1; ++k) {
        phi += step;
        pts[static_cast<size_t>(k)] = {eL.x + r * std::cos(phi), eL.y + r * std::sin(phi), eL.z};
    }
    if (sign < 0) std::reverse(pts.begin(), pts.end());
    return pts;
}

void Laser2D::SetPositions(Vector3 start, Vector3 end) {
    if (engine::LineRenderer* l = line.get()) {
        if (l->positionCount() < 2) l->SetPositionCount(2);
        l->SetPosition(0, start);
        l->SetPosition(1, end);
    }
    Vector3 u = (end - start).normalized();
    PlaceAlong(startParticles, start, u);
    PlaceAlong(endParticles, end, u);
    if (SamePoint(start, end)) return;  // the light keeps its previous shape
    if (circleVertices < 2 || circleVertices % 2 != 0) {
        // Remembers the last bad count, so calling this every frame does not repeat the warning.
        if (warnedVertices_ != circleVertices) {
            warnedVertices_ = circleVertices;
            engine::Debug::LogWarning("[Laser2D] circleVertices " + std::to_string(circleVertices) +
                                      " is not an even count of 2 or more; the light keeps its shape");
        }
        return;
    }
    std::vector<Vector3> pts = BuildCapsule(start, end);
    engine::Light2D* light = lit.get();
    if (!light || pts.empty()) return;
    // The path must be set before UpdateMesh runs; a name the table does not find is skipped.
    if (const auto* field = engine::MemberTable::FindField(*light, "m_ShapePath")) {
        field->SetValue(*light, std::any(std::move(pts)));
    }
    if (const auto* method = engine::MemberTable::FindMethod(*light, "UpdateMesh")) method->Invoke(*light);
}

}  // namespace angler::Laser
