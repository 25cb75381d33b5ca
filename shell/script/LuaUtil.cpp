// LuaUtil: the id registry and the operations by id.
#include "shell/script/LuaUtil.h"

#include <stdexcept>
#include <string>

#include "engine/core/Debug.h"
#include "engine/ui/Text.h"
#include "foundation/util/QString.h"
#include "shell/script/SceneObjectExtend.h"

namespace angler {

namespace {
using GO = LuaUtil::GO;

std::vector<GO>& Objs() {
    static auto* list = new std::vector<GO>();  // kept to the end of the process
    return *list;
}

// The registered object (null when the id is past the end or the object is gone).
engine::GameObject* At(int32_t id) {
    if (id < 0) throw std::out_of_range("LuaUtil: id " + std::to_string(id) + " is out of range");
    auto& list = Objs();
    if (static_cast<size_t>(id) >= list.size()) return nullptr;
    return list[static_cast<size_t>(id)].get();
}

void Show(const GO& obj, const std::string& text) {
    auto t = obj->GetComponent<engine::Text>();
    if (!t) throw std::invalid_argument("LuaUtil: " + obj->name() + " has no Text");
    t->SetText(text);
}

LuaUtil::V3 Tuple(engine::Vector3 v) { return {v.x, v.y, v.z}; }
}  // namespace

int32_t LuaUtil::AddObjToList(const GO& obj) {
    if (!obj) return -1;
    auto& list = Objs();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == obj) return static_cast<int32_t>(i);
    list.push_back(obj);
    return static_cast<int32_t>(list.size() - 1);
}

void LuaUtil::ClearObjsId() { Objs().clear(); }
size_t LuaUtil::Count() { return Objs().size(); }

void LuaUtil::SetText(const GO& obj, int64_t value) {
    if (!obj) return;
    std::string& b = QString::GetShareStringBuilder();
    b.append(std::to_string(value));
    Show(obj, b);
}

std::string LuaUtil::CommaText(int64_t value, int32_t prefixKind) {
    const bool negative = value < 0;
    // The magnitude as unsigned, so the lowest value has one too.
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string& b = QString::GetShareStringBuilder();
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    b.append(digits, 0, first);
    for (size_t i = first; i < digits.size(); i += 3) {
        b.push_back(',');
        b.append(digits, i, 3);
    }
    std::string sign;
    switch (prefixKind) {
        case 1: sign = negative ? "-" : "+"; break;
        case 2: sign = "-"; break;
        case 3: sign = negative ? "x-" : "x"; break;
        default: sign = negative ? "-" : ""; break;
    }
    return sign + b;
}

void LuaUtil::SetTextWithComma(const GO& obj, int64_t value, int32_t prefixKind) {
    if (!obj) return;
    Show(obj, CommaText(value, prefixKind));
}

void LuaUtil::SetPos(const GO& obj, float x, float y, float z) {
    if (obj) obj->transform()->SetPosition({x, y, z});
}
void LuaUtil::SetLocalPos(const GO& obj, float x, float y, float z) {
    if (obj) obj->transform()->SetLocalPosition({x, y, z});
}
void LuaUtil::SetScale(const GO& obj, float x, float y, float z) {
    if (obj) obj->transform()->SetLocalScale({x, y, z});
}

void LuaUtil::SetPosById(int32_t id, float x, float y, float z) {
    const bool inRange = id >= 0 && static_cast<size_t>(id) < Count();
    engine::GameObject* g = At(id);
    if (!g) {
        if (inRange) engine::Debug::Log("obj is null");
        return;
    }
    g->transform()->SetPosition({x, y, z});
}
void LuaUtil::SetLocalPosById(int32_t id, float x, float y, float z) {
    const bool inRange = id >= 0 && static_cast<size_t>(id) < Count();
    engine::GameObject* g = At(id);
    if (!g) {
        if (inRange) engine::Debug::Log("obj is null");
        return;
    }
    g->transform()->SetLocalPosition({x, y, z});
}
void LuaUtil::SetScaleById(int32_t id, float x, float y, float z) {
    if (engine::GameObject* g = At(id)) g->transform()->SetLocalScale({x, y, z});
}
void LuaUtil::SetTextById(int32_t id, int64_t value) {
    if (engine::GameObject* g = At(id)) SetText(GO(g), value);
}
void LuaUtil::SetTextWithCommaById(int32_t id, int64_t value, int32_t prefixKind) {
    if (engine::GameObject* g = At(id)) SetTextWithComma(GO(g), value, prefixKind);
}
void LuaUtil::SetRotateById(int32_t id, float x, float y, float z) {
    if (engine::GameObject* g = At(id)) g->transform()->SetRotation(engine::Quaternion::Euler(x, y, z));
}
void LuaUtil::SetLocalRotateById(int32_t id, float x, float y, float z) {
    if (engine::GameObject* g = At(id)) g->transform()->SetLocalRotation(engine::Quaternion::Euler(x, y, z));
}
LuaUtil::V3 LuaUtil::GetPositionById(int32_t id) {
    engine::GameObject* g = At(id);
    return g ? Tuple(g->transform()->position()) : V3{0.0f, 0.0f, 0.0f};
}
LuaUtil::V3 LuaUtil::GetLocalPositionById(int32_t id) {
    engine::GameObject* g = At(id);
    return g ? Tuple(g->transform()->localPosition()) : V3{0.0f, 0.0f, 0.0f};
}
LuaUtil::V3 LuaUtil::GetScaleById(int32_t id) {
    engine::GameObject* g = At(id);
    return g ? Tuple(g->transform()->localScale()) : V3{0.0f, 0.0f, 0.0f};
}
LuaUtil::V3 LuaUtil::GetRotationById(int32_t id) {
    engine::GameObject* g = At(id);
    return g ? Tuple(g->transform()->eulerAngles()) : V3{0.0f, 0.0f, 0.0f};
}
LuaUtil::V3 LuaUtil::GetLocalRotationById(int32_t id) {
    engine::GameObject* g = At(id);
    return g ? Tuple(g->transform()->localEulerAngles()) : V3{0.0f, 0.0f, 0.0f};
}
void LuaUtil::DestroyObj(int32_t id) {
    if (engine::GameObject* g = At(id)) SceneObjectExtend::Destroy(GO(g));
}
void LuaUtil::DestroyImmediateObj(int32_t id) {
    if (engine::GameObject* g = At(id)) SceneObjectExtend::DestroyImmediate(GO(g));
}
LuaUtil::GO LuaUtil::CloneObj(int32_t id) {
    engine::GameObject* g = At(id);
    return g ? SceneObjectExtend::Clone(GO(g)) : GO{};
}
void LuaUtil::SetActiveObj(int32_t id, bool active) {
    if (engine::GameObject* g = At(id)) g->SetActive(active);
}
bool LuaUtil::IsActiveSelfObj(int32_t id) {
    engine::GameObject* g = At(id);
    return g && g->activeSelf();
}
void LuaUtil::SetParentObj(int32_t child, int32_t parent, bool keepWorld) {
    engine::GameObject* c = At(child);
    engine::GameObject* p = At(parent);
    if (!c || !p) return;
    c->transform()->SetParent(p->transform(), keepWorld);
}
bool LuaUtil::IsLegal(int32_t id) { return At(id) != nullptr; }
void LuaUtil::SetAsFirstSiblingObj(int32_t id) {
    if (engine::GameObject* g = At(id)) g->transform()->SetAsFirstSibling();
}
void LuaUtil::SetAsLastSiblingObj(int32_t id) {
    if (engine::GameObject* g = At(id)) g->transform()->SetAsLastSibling();
}
void LuaUtil::SetSiblingIndexObj(int32_t id, int32_t index) {
    if (engine::GameObject* g = At(id)) g->transform()->SetSiblingIndex(index);
}

}  // namespace angler
