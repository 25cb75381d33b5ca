#include "engine/core/RuntimeInitialize.h"

#include "engine/core/Guard.h"

namespace engine {

namespace {
struct Hook {
    std::string name;
    std::function<void()> fn;
};
// Function-local: safe to use from other files' static initialisers.
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
}  // namespace

bool RuntimeInitialize::Add(std::string name, std::function<void()> hook) {
    Hooks().push_back({std::move(name), std::move(hook)});
    return true;
}

void RuntimeInitialize::RunAll() {
    std::vector<Hook> list = Hooks();
    for (const Hook& h : list) {
        if (h.fn) Guarded(h.name, h.fn);
    }
}

std::vector<std::string> RuntimeInitialize::Names() {
    std::vector<std::string> out;
    for (const Hook& h : Hooks()) out.push_back(h.name);
    return out;
}

}  // namespace engine
