// PhysicUtil: buffer, Lua tables and queries of the physics helpers.
#include "presentation/ui/PhysicUtil.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "engine/core/AsciiText.h"
#include "engine/lua/Lua.h"
#include "engine/physics/PhysicsLua.h"
#include "shell/LauncherServices.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler {

namespace {

// A hit and the z it sorts by (the scratch of the overlap's sort, sized with the buffer).
struct Ranked {
    float z = 0;
    engine::Ref<engine::Collider> collider;
};

struct PhysicState {
    std::vector<engine::Ref<engine::Collider>> colliders;
    std::vector<Ranked> ranked;
    bool hasBuffer = false;
    int32_t maxHitNum = 0;
    int32_t layerMask = 0;
    engine::lua::LuaTable physicTable;
    engine::lua::LuaTable resultTable;
    size_t destroyCount = 0;
};
PhysicState& P() {
    static PhysicState s;
    return s;
}

engine::QueryTriggerInteraction ToQuery(int q) {
    switch (q) {
        case 1: return engine::QueryTriggerInteraction::Ignore;
        case 2: return engine::QueryTriggerInteraction::Collide;
        default: return engine::QueryTriggerInteraction::UseGlobal;
    }
}

void DropBuffer(PhysicState& s) {
    s.colliders.clear();
    s.colliders.shrink_to_fit();
    s.ranked.clear();
    s.ranked.shrink_to_fit();
    s.hasBuffer = false;
}

using HitOut = engine::lua::Out<std::shared_ptr<engine::RaycastHit>>;

void RegisterPhysicUtilLua(engine::lua::Registry& r) {
    using engine::Quaternion;
    using engine::Vector3;
    r.Class<PhysicUtil>("PhysicUtil")
        .Function("Init", [](int32_t opacity, int32_t maxHitNum,
                             int32_t layerMask) { PhysicUtil::Init(opacity, maxHitNum, layerMask); })
        .Function("Clear", [] { PhysicUtil::Clear(); })
        .Function("Destroy", [] { PhysicUtil::Destroy(); })
        // ok, hit = CS.PhysicUtil.Raycast(ray[, maxDistance, layerMask, queryTriggerInteraction])
        .Function("Raycast",
                  [](engine::Ray ray, HitOut& hit, std::optional<float> maxDistance, std::optional<int32_t> mask,
                     std::optional<int> query) {
                      hit.value = std::make_shared<engine::RaycastHit>();
                      return PhysicUtil::Raycast(ray, *hit.value, maxDistance.value_or(engine::Physics::kInfinity),
                                                 mask.value_or(engine::Physics::kDefaultRaycastLayers),
                                                 query.value_or(0));
                  })
        // ok, hit = CS.PhysicUtil.Boxcast(center, extents, direction[, orientation, maxDistance, ...])
        .Function("Boxcast",
                  [](Vector3 center, Vector3 extents, Vector3 direction, HitOut& hit,
                     std::optional<Quaternion> orientation, std::optional<float> maxDistance,
                     std::optional<int32_t> mask, std::optional<int> query) {
                      hit.value = std::make_shared<engine::RaycastHit>();
                      return PhysicUtil::Boxcast(center, extents, direction, *hit.value,
                                                 orientation.value_or(Quaternion::identity()),
                                                 maxDistance.value_or(engine::Physics::kInfinity),
                                                 mask.value_or(engine::Physics::kDefaultRaycastLayers),
                                                 query.value_or(0));
                  })
        .Function("Linecast",
                  [](Vector3 start, Vector3 end, HitOut& hit, std::optional<float> maxDistance,
                     std::optional<int32_t> mask, std::optional<int> query) {
                      hit.value = std::make_shared<engine::RaycastHit>();
                      return PhysicUtil::Linecast(start, end, *hit.value,
                                                  maxDistance.value_or(engine::Physics::kInfinity),
                                                  mask.value_or(engine::Physics::kDefaultRaycastLayers),
                                                  query.value_or(0));
                  })
        .Function("OverlapBoxNonAlloc", [](Vector3 center, Vector3 halfExtents, std::optional<Quaternion> orientation) {
            PhysicUtil::OverlapBoxNonAlloc(center, halfExtents, orientation.value_or(Quaternion::identity()));
        })
        .Property("MaxHitNum", [] { return PhysicUtil::MaxHitNum(); })
        .Property("LayerMask", [] { return PhysicUtil::LayerMask(); });
}
}  // namespace

void PhysicUtil::Init(int32_t opacity, int32_t maxHitNum, int32_t layerMask) {
    auto& s = P();
    const size_t n = opacity > 0 ? static_cast<size_t>(opacity) : 0;
    s.colliders.assign(n, {});
    s.ranked.assign(n, {});
    s.hasBuffer = true;
    s.maxHitNum = maxHitNum;
    s.layerMask = layerMask;
    engine::lua::LuaState* lua = LuaEnvUtil::LuaEnv();
    if (!lua || lua->IsDisposed()) {
        s.resultTable = {};
        s.physicTable = {};
        return;
    }
    s.resultTable = lua->NewTable(maxHitNum > 0 ? maxHitNum : 0, 0);
    for (int32_t k = 1; k <= maxHitNum; ++k) s.resultTable.RawSet(k, 0);
    s.physicTable = lua->NewTable();
    s.physicTable.RawSet("OverlapBoxResult", s.resultTable);
    lua->Globals().RawSet("PhysicUtil", s.physicTable);
}

void PhysicUtil::Clear() {
    auto& s = P();
    DropBuffer(s);
    s.resultTable = {};
}

void PhysicUtil::Destroy() {
    auto& s = P();
    ++s.destroyCount;
    DropBuffer(s);
    s.resultTable = {};
    s.physicTable = {};
}

bool PhysicUtil::Raycast(const engine::Ray& ray, engine::RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                         int queryTriggerInteraction) {
    hitInfo = {};
    return engine::Physics::Raycast(ray, &hitInfo, maxDistance, layerMask, ToQuery(queryTriggerInteraction));
}

bool PhysicUtil::Boxcast(engine::Vector3 center, engine::Vector3 extents, engine::Vector3 direction,
                         engine::RaycastHit& hitInfo, engine::Quaternion orientation, float maxDistance,
                         int32_t layerMask, int queryTriggerInteraction) {
    hitInfo = {};
    return engine::Physics::BoxCast(center, extents, direction, &hitInfo, orientation, maxDistance, layerMask,
                                    ToQuery(queryTriggerInteraction));
}

bool PhysicUtil::Linecast(engine::Vector3 start, engine::Vector3 end, engine::RaycastHit& hitInfo,
                          float /*maxDistance*/, int32_t layerMask, int queryTriggerInteraction) {
    hitInfo = {};
    return engine::Physics::Linecast(start, end, &hitInfo, layerMask, ToQuery(queryTriggerInteraction));
}

void PhysicUtil::OverlapBoxNonAlloc(engine::Vector3 center, engine::Vector3 halfExtents,
                                    engine::Quaternion orientation) {
    auto& s = P();
    // Before Init, or after Clear or Destroy, there is nowhere to put hits: nothing to do.
    if (!s.hasBuffer || !s.resultTable.IsValid()) return;
    std::fill(s.colliders.begin(), s.colliders.end(), engine::Ref<engine::Collider>{});
    const int count = engine::Physics::OverlapBoxNonAlloc(center, halfExtents, std::span(s.colliders), orientation,
                                                          s.layerMask);
    for (int32_t k = 1; k <= s.maxHitNum; ++k) s.resultTable.RawSet(k, 0);
    if (count <= 0) return;
    // The engine fills slots [0, count) and the rest are empty, so sorting the hits is sorting the
    // whole buffer with the empty slots last.
    const auto n = static_cast<size_t>(count);
    for (size_t i = 0; i < n; ++i) {
        engine::Collider* c = s.colliders[i].get();
        engine::Transform* t = c ? c->transform().get() : nullptr;
        s.ranked[i] = {t ? t->position().z : 0.0f, s.colliders[i]};
    }
    std::sort(s.ranked.begin(), s.ranked.begin() + static_cast<std::ptrdiff_t>(n),
              [](const Ranked& a, const Ranked& b) { return a.z < b.z; });
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<int64_t>(i) >= s.maxHitNum) break;
        engine::Collider* c = s.ranked[i].collider.get();
        engine::Transform* t = c ? c->transform().get() : nullptr;
        if (!t) break;
        s.resultTable.RawSet(static_cast<int64_t>(i) + 1, ParseName(t->name()));
    }
    for (size_t i = 0; i < n; ++i) s.ranked[i].collider = {};
}

int32_t PhysicUtil::ParseName(std::string_view name) {
    std::string_view t = engine::TrimAscii(name);
    if (t.empty()) return 0;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return 0;
    int64_t value = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return 0;
        value = value * 10 + (ch - '0');
        if (value > int64_t{1} << 31) return 0;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}

int32_t PhysicUtil::MaxHitNum() {
    return P().maxHitNum;
}
int32_t PhysicUtil::LayerMask() {
    return P().layerMask;
}
size_t PhysicUtil::BufferSize() {
    return P().hasBuffer ? P().colliders.size() : 0;
}
bool PhysicUtil::HasTables() {
    return P().physicTable.IsValid() || P().resultTable.IsValid();
}
size_t PhysicUtil::DestroyCount() {
    return P().destroyCount;
}

void InstallPhysicUtilLauncherServices() {
    engine::lua::Registry::Global().Add(&RegisterPhysicUtilLua);
    LauncherServices::Get().physicDestroy = [] { PhysicUtil::Destroy(); };
}

}  // namespace angler
