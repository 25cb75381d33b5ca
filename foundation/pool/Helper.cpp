#include "foundation/pool/Helper.h"

#include <mutex>
#include <unordered_map>

namespace angler {
namespace {

struct Factories {
    std::mutex mutex;
    std::unordered_map<const Type*, const void*> byType;
};

Factories& F() {
    static Factories* f = new Factories;  // types stay known for the process, like Assembly's
    return *f;
}

}  // namespace

bool Helper::InScene(const engine::Component& component) {
    engine::GameObject* go = component.gameObject().get();
    if (go == nullptr) return false;
    engine::Scene scene = go->scene();
    return scene.IsValid() && scene.isLoaded() && !scene.name().empty();
}

void Helper::AddFactory(const Type& type, Factory factory) {
    auto& f = F();
    std::lock_guard lock(f.mutex);
    auto it = f.byType.find(&type);
    if (it != f.byType.end()) return;
    f.byType.emplace(&type, new Factory(factory));
}

const Helper::Factory* Helper::FindFactory(std::string_view typeName) {
    const Type* type = GameEngine::Utility::Assembly::GetType(typeName);
    if (type == nullptr) return nullptr;
    auto& f = F();
    std::lock_guard lock(f.mutex);
    auto it = f.byType.find(type);
    return it == f.byType.end() ? nullptr : static_cast<const Factory*>(it->second);
}

}  // namespace angler
