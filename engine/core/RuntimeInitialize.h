// RuntimeInitialize: the engine's run-at-load hook. Code that must reset process-wide state when
// the game starts registers a function (usually from a static initialiser beside its class); the
// player program calls RunAll once at start-up, before the first scene, and tests call it to get
// a fresh-start state. Functions run in registration order.
// Main thread only for RunAll; registration may happen during static initialisation.
// Does not: run anything by itself, or order hooks across files beyond registration order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class RuntimeInitialize {
public:
    // Returns true, so a static `const bool` can register.
    static bool Add(std::string name, std::function<void()> hook);
    static void RunAll();
    static std::vector<std::string> Names();
};

}  // namespace engine
