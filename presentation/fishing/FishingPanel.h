// FishingPanel and FishingNode: the scene side of the fish path tool. A panel holds one path's
// waypoints as small sphere objects below it (FishingNode, each sharing its waypoint record), keeps
// the path's header, samples the curve through the spheres for drawing (CatmullRom), and sets
// every segment's Duration in proportion to the segment's length along the path tween's
// constant-speed curve (EquiDistribution), measured by the tween library itself so that the swim
// player's seek lands exactly on the waypoints of a path evened out here.
//
// Sharing: a node's Data is the waypoint record itself, not a copy. Reload shares the records of
// the path it is given (pointers into its list that keep the path alive), so evening out the panel
// writes the Durations into that path; the path's waypoint list must not be resized meanwhile.
// The evened-out moving time is TotalCatmDuration (the Durations of every waypoint but the last),
// so stays take no part in it, whatever their sign.
//
// Main thread only. Does not: draw, edit waypoints on its own, or write files (the tool does).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "presentation/fishing/CatmullRom.h"
#include "presentation/fishing/FishingData.h"

namespace angler {

using FishingDataPtr = std::shared_ptr<FishingData>;

class FishingNode : public engine::Component {
public:
    FishingDataPtr Data = std::make_shared<FishingData>();
    // The drawing points of the segment that starts here (empty for the last node).
    std::vector<engine::Vector3> CatmullNode;
    static const engine::Vector3 offset;  // (-0.6, 0.35, 0): kept for the editor; the tool reads nothing of it
};

class FishingPanel : public engine::Component {
public:
    using DrawingPoints = std::vector<std::vector<engine::Vector3>>;

    int32_t _segmentNum = 50;  // curve samples per segment for drawing
    CatmullRom catmullRow;
    std::vector<engine::Ref<FishingNode>> Nodes;  // the spheres in hierarchy order
    std::optional<std::vector<engine::Vector3>> controlPoints;
    uint32_t ID = 0;
    std::string Desc;
    bool Is3D = false;
    float Duration = 0.0f;  // TotalDuration at the last refresh
    std::optional<DrawingPoints> drawingCache;

    // A sphere at the waypoint (scale 0.3, a child keeping its values as local ones, no material,
    // no collider) with a FishingNode whose Data is `wayData` itself.
    engine::Ref<FishingNode> CreateSphere(const FishingDataPtr& wayData);
    engine::Ref<FishingNode> AddWayPoint(const FishingDataPtr& wayData, bool refreashNodes);
    void RemoveWayPoint(const engine::Ref<FishingNode>& node);
    // RefreshNodes one frame later (refused, logged, while the panel is inactive).
    void DelayRefreshNodes();
    void ResetConfig();
    // Spheres for every waypoint of `datas` (sharing its records), its header, and a refresh one
    // frame later.
    void Reload(const FishingDatasPtr& datas);
    // Nodes from the hierarchy (inactive included), control points, Duration, EquiDistribution.
    void RefreshNodes();

    float TotalDuration() const;      // Duration + positive StaySec over every node but the last
    float TotalCatmDuration() const;  // Duration over every node but the last
    float RealDuration() const;       // the same per velocity, positive stays included
    // Sets the Durations of every node but the last from the measured curve (see the top).
    void EquiDistribution();
    // The per-segment drawing points (cached), or null: no control points, two or fewer of them, or
    // a split that does not match the nodes.
    const DrawingPoints* GetDrawingPoints();
};

}  // namespace angler
