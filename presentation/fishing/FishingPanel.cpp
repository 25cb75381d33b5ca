// The path tool's panel: waypoint spheres, totals, the evening-out of segment times and the drawing
// points.
#include "presentation/fishing/FishingPanel.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace angler {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

const Vector3 FishingNode::offset{-0.6f, 0.35f, 0.0f};

namespace {
// Formats for the log only. Very large components can need more room than the buffer has; snprintf
// then cuts the text short instead of writing past the end.
std::string VectorText(const CustomVector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(v.x), double(v.y), double(v.z));
    return buf;
}
}  // namespace

// Does not enter the new node into Nodes. That list is rebuilt from the hierarchy by RefreshNodes,
// so a caller needs a refresh before the totals and the curve include the sphere.
Ref<FishingNode> FishingPanel::CreateSphere(const FishingDataPtr& wayData) {
    Ref<GameObject> sphere = engine::Primitive::Create(engine::PrimitiveType::Sphere);
    Transform* t = sphere->transform().get();
    t->SetPosition(static_cast<Vector3>(wayData->WayPoint));
    t->SetLocalScale({0.3f, 0.3f, 0.3f});
    t->SetParent(transform(), false);  // the values above become local ones
    if (auto renderer = sphere->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterials({});
    // At once: a sphere must never be hit by a query, not even until the end of the frame.
    if (auto collider = sphere->GetComponent<engine::Collider>()) engine::Object::DestroyImmediate(collider);
    Ref<FishingNode> node = sphere->AddComponent<FishingNode>();
    // Replaces the record the node made for itself with the caller's, so that Durations written by
    // EquiDistribution land in the shared waypoint.
    node->Data = wayData;
    return node;
}

Ref<FishingNode> FishingPanel::AddWayPoint(const FishingDataPtr& wayData, bool refreashNodes) {
    Ref<FishingNode> node = CreateSphere(wayData);
    if (refreashNodes) DelayRefreshNodes();
    return node;
}

// Takes the node out of the list but does not destroy its sphere. The later refresh reads the
// hierarchy again, so a sphere still below the panel by then returns to Nodes.
void FishingPanel::RemoveWayPoint(const Ref<FishingNode>& node) {
    auto it = std::find(Nodes.begin(), Nodes.end(), node);
    if (it != Nodes.end()) Nodes.erase(it);
    if (isActiveAndEnabled()) DelayRefreshNodes();
}

void FishingPanel::DelayRefreshNodes() {
    // The panel is passed as a parameter, not captured: parameters are kept in the coroutine's
    // frame, while the lambda object is gone by the time the routine resumes. The reference is
    // checked again after the wait because the panel may have been destroyed meanwhile.
    StartCoroutine([](Ref<FishingPanel> self) -> engine::Routine {
        co_await engine::NextFrame{};
        if (FishingPanel* p = self.get()) p->RefreshNodes();
    }(Ref<FishingPanel>(this)));
}

void FishingPanel::ResetConfig() {
    catmullRow = CatmullRom();
    // Works on a copy of the child list, because destroying a child changes the list it is in.
    std::vector<Ref<Transform>> children = transform()->children();
    for (const Ref<Transform>& child : children)
        if (Transform* c = child.get()) engine::Object::DestroyImmediate(c->gameObject());
    Nodes.clear();
    controlPoints.reset();
    ID = 0;
    Desc.clear();
}

void FishingPanel::Reload(const FishingDatasPtr& datas) {
    GameObject* go = gameObject().get();
    if (!go || !datas) return;
    // The panel is inactive while its children are replaced. It has to be active again before
    // DelayRefreshNodes, which is refused on an inactive panel.
    go->SetActive(false);
    ResetConfig();
    // Each pointer aliases the path's ownership: it points at one waypoint but counts as a
    // reference to the whole FishingDatas.
    for (FishingData& w : datas->Datas) CreateSphere(FishingDataPtr(datas, &w));
    go->SetActive(true);
    DelayRefreshNodes();
    // The header is copied after ResetConfig, which would otherwise clear ID and Desc again.
    ID = datas->ID;
    Desc = datas->Desc;
    Is3D = datas->Is3D;
}

void FishingPanel::RefreshNodes() {
    GameObject* go = gameObject().get();
    Nodes = go ? go->GetComponentsInChildren<FishingNode>(true) : std::vector<Ref<FishingNode>>{};
    if (Nodes.empty()) {
        controlPoints.reset();
    } else {
        std::vector<Vector3> points;
        points.reserve(Nodes.size());
        // Control points for drawing come from where the spheres stand now, whereas
        // EquiDistribution measures the WayPoint values in the records.
        for (const auto& n : Nodes) points.push_back(n->transform()->localPosition());
        controlPoints = std::move(points);
        Duration = TotalDuration();
        EquiDistribution();
    }
    // The cached curve belongs to the previous control points, so it is dropped even when no nodes
    // are left.
    drawingCache.reset();
}

// With Durations 5, 4, 5 and stays 2, -1, 3 the result is 5 + 2 + 4 = 11: the negative stay is
// ignored and the last node does not count.
float FishingPanel::TotalDuration() const {
    float total = 0.0f;
    for (size_t i = 0; i + 1 < Nodes.size(); ++i) {
        const FishingData& d = *Nodes[i]->Data;
        total += d.Duration;
        if (d.StaySec > 0.0f) total += d.StaySec;
    }
    return total;
}

float FishingPanel::TotalCatmDuration() const {
    float total = 0.0f;
    for (size_t i = 0; i + 1 < Nodes.size(); ++i) total += Nodes[i]->Data->Duration;
    return total;
}

float FishingPanel::RealDuration() const {
    float total = 0.0f;
    for (size_t i = 0; i + 1 < Nodes.size(); ++i) {
        const FishingData& d = *Nodes[i]->Data;
        // Velocity scales time, so a Duration of 6 and a stay of 1 at velocity 2 take 3 + 0.5 =
        // 3.5 seconds.
        total += d.Duration / d.Velocity;
        if (d.StaySec > 0.0f) total += d.StaySec / d.Velocity;
    }
    return total;
}

void FishingPanel::EquiDistribution() {
    // The moving time alone: the stays are not part of the curve (see the header).
    const float d = TotalCatmDuration();
    std::vector<Vector3> points;
    points.reserve(Nodes.size());
    for (const auto& n : Nodes) {
        points.push_back(static_cast<Vector3>(n->Data->WayPoint));
        engine::Debug::Log(VectorText(n->Data->WayPoint));
    }
    // A single waypoint has no segment to measure, so its record is left unchanged.
    if (points.size() < 2) return;
    Ref<Transform> self = transform();
    // The tween runs on the panel's own transform and moves it at every seek, so the position is
    // remembered here and put back at the end.
    const Vector3 kept = self->localPosition();
    self->SetLocalPosition(points[0]);  // the path then starts exactly at waypoint 0
    engine::Tween path = engine::Tweens::LocalPath(self, points, d,
                                                   Is3D ? engine::PathMode::Full3D : engine::PathMode::TopDown2D, 10);
    path.Pause().SetAutoKill(false);  // measured, never played; the end must stay readable
    float previous = 0.0f;
    for (size_t j = 0; j + 1 < Nodes.size(); ++j) {
        // Waypoint 0 is the start, so segment j ends at waypoint j + 1. Positions are times from
        // the start of the path, and each Duration is the difference from the one before: 2, 5 and
        // 9 give 2, 3 and 4.
        path.GotoWaypoint(int(j) + 1);
        const float at = path.Position();
        Nodes[j]->Data->Duration = at - previous;
        previous = at;
    }
    // With auto-kill off the tween would otherwise stay alive on this transform. It is killed
    // before the position is restored, so it can no longer move the panel.
    engine::Tweens::Kill(self);
    self->SetLocalPosition(kept);
}

// The returned pointer refers to drawingCache and becomes invalid when RefreshNodes resets it, so
// callers should ask again rather than keep it.
const FishingPanel::DrawingPoints* FishingPanel::GetDrawingPoints() {
    if (drawingCache) return &*drawingCache;
    if (!controlPoints) RefreshNodes();
    if (!controlPoints || controlPoints->size() <= 2) return nullptr;
    drawingCache = catmullRow.SplitWayPoints(*controlPoints, _segmentNum);
    if (Nodes.size() != drawingCache->size() + 1) return nullptr;
    // Segment i starts at node i, so four nodes share three lists and the last node, which starts
    // no segment, is emptied.
    for (size_t i = 0; i < drawingCache->size(); ++i) Nodes[i]->CatmullNode = (*drawingCache)[i];
    Nodes.back()->CatmullNode.clear();
    return &*drawingCache;
}

}  // namespace angler
