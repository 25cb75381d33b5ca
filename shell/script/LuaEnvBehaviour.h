// LuaEnvBehaviour: an empty component type that scripts can add to objects (a marker their own
// code looks for). No fields, no behaviour.
#pragma once

#include "engine/core/Object.h"

namespace angler {

class LuaEnvBehaviour : public engine::Component {};

}  // namespace angler
