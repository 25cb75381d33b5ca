/*
 * Answers questions about live objects by combining the engine's object table with two side maps,
 * one of flags and one of pinned sizes. Both maps are shared static state keyed by Ref, and a
 * lookup falls back to a default or an estimate when it finds no entry. Null refs are ignored on
 * writes and read as zero.
 */
#include "engine/profiling/ObjectMemory.h"

#include <unordered_map>

#include "engine/core/Events.h"
#include "engine/net/Texture2D.h"

namespace engine {

namespace {

struct Side {
    std::unordered_map<Ref<Object>, int> flags;
    std::unordered_map<Ref<Object>, int64_t> sizes;
};
Side& S() {
    static Side s;
    return s;
}

}  // namespace

std::vector<Ref<Object>> ObjectMemory::AllLoadedObjects() {
    std::vector<Ref<Object>> out;
    for (Object* o : detail::LiveObjects()) out.emplace_back(o);
    return out;
}

int ObjectMemory::GetHideFlags(const Ref<Object>& object) {
    if (!object) return HideFlagsNone;
    auto it = S().flags.find(object);
    return it == S().flags.end() ? HideFlagsNone : it->second;
}

void ObjectMemory::SetHideFlags(const Ref<Object>& object, int flags) {
    if (!object) return;
    // Drop entries of destroyed objects so the side table never outgrows the live ones for long.
    for (auto it = S().flags.begin(); it != S().flags.end();)
        it = it->first.get() ? std::next(it) : S().flags.erase(it);
    S().flags[object] = flags;
}

int64_t ObjectMemory::GetRuntimeMemorySizeLong(const Ref<Object>& object) {
    Object* o = object.get();
    if (!o) return 0;
    auto it = S().sizes.find(object);
    // A pinned size wins over the estimates below.
    if (it != S().sizes.end()) return it->second;
    if (auto* t = dynamic_cast<Texture2D*>(o)) return int64_t(t->pixels().size());
    // Widening the width first keeps the whole product in 64 bits: 1920 × 1080 × 8 gives
    // 16,588,800.
    if (auto* r = dynamic_cast<RenderTexture*>(o)) return int64_t(r->width) * r->height * 8;
    return 64 + int64_t(o->name().size());
}

void ObjectMemory::SetRuntimeMemorySizeForTests(const Ref<Object>& object, int64_t bytes) {
    if (object) S().sizes[object] = bytes;
}

void ObjectMemory::Reset() {
    S().flags.clear();
    S().sizes.clear();
}

}  // namespace engine
