// Injection: a serializable pair of a name and a scene object, readable and writable by scripts.
// Nothing else in the system uses it.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace angler {

struct Injection {
    std::string name;
    engine::Ref<engine::GameObject> value;
};

}  // namespace angler
