// SceneObjectContainer: a scene component holding a list of tagged components (set up in the
// editor; here by whoever builds the object) from which scripts fetch components by type and tag.
// Get walks the entries in order: every entry with a live Object is selected for All, else the ones
// whose Tag equals ct, or with bLessThan the ones whose Tag is at most ct; for each selected entry
// the component of the asked type on the Object's scene object, when there is one, goes into a new
// entry with the entry's Tag. An empty list gives no array at all (nullopt); no match gives an
// empty one.
// Main thread only. Does not: cache lookups, watch the entries' objects.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Object.h"

namespace angler {

enum class ComponentTag : int32_t {
    None = 0,
    First = 1,
    Second = 2,
    Third = 3,
    Fourth = 4,
    Fifth = 5,
    Sixth = 6,
    Seventh = 7,
    Eighth = 8,
    Ninth = 9,
    Tenth = 10,
    All = 11,
};

struct ComponentWithTag {
    ComponentTag Tag = ComponentTag::None;
    engine::Ref<engine::Component> Object;
};

class SceneObjectContainer : public engine::Component {
public:
    // The component of one type on an object (the binding's per-class lookup, or GetComponent<T>).
    using Lookup = engine::Ref<engine::Component> (*)(const engine::GameObject&);

    std::vector<ComponentWithTag> objects;

    std::optional<std::vector<ComponentWithTag>> Get(Lookup type, ComponentTag ct = ComponentTag::All,
                                                     bool bLessThan = false) const;
    template <class T>
    std::optional<std::vector<ComponentWithTag>> Get(ComponentTag ct = ComponentTag::All, bool bLessThan = false) const {
        return Get([](const engine::GameObject& g) -> engine::Ref<engine::Component> { return g.GetComponent<T>(); },
                   ct, bLessThan);
    }
};

}  // namespace angler
