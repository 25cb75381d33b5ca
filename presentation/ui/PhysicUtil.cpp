// PhysicUtil: buffer and Lua tables of the physics-query helpers.
#include "presentation/ui/PhysicUtil.h"

#include <vector>

#include "engine/lua/Lua.h"
#include "shell/LauncherServices.h"
#include "shell/script/LuaEnvUtil.h"

namespace angler {

namespace {
struct PhysicState {
    std::vector<int> colliders;  // collider slots; no physics engine yet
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

void RegisterPhysicUtilLua(engine::lua::Registry& r) {
    r.Class<PhysicUtil>("PhysicUtil")
        .Function("Init", [](int32_t opacity, int32_t maxHitNum,
                             int32_t layerMask) { PhysicUtil::Init(opacity, maxHitNum, layerMask); })
        .Function("Clear", [] { PhysicUtil::Clear(); })
        .Function("Destroy", [] { PhysicUtil::Destroy(); });
}
}  // namespace

void PhysicUtil::Init(int32_t opacity, int32_t maxHitNum, int32_t layerMask) {
    auto& s = P();
    s.colliders.assign(opacity > 0 ? static_cast<size_t>(opacity) : 0, 0);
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
    s.colliders.clear();
    s.hasBuffer = false;
    s.resultTable = {};
}

void PhysicUtil::Destroy() {
    auto& s = P();
    ++s.destroyCount;
    s.colliders.clear();
    s.hasBuffer = false;
    s.resultTable = {};
    s.physicTable = {};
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
