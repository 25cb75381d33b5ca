/*
 * Update gathers the material names into showname and OnGUI draws that text, so the two share
 * nothing else.
 */
#include "components/ParticleMaterialChecker.h"

#include "engine/core/Device.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "foundation/util/StringUtility.h"

namespace angler {

namespace {
std::string WithoutInstanceSuffix(std::string name) {
    static const std::string kSuffix = " (Instance)";
    // Removes every occurrence, so "Fire (Instance) (Instance)" becomes "Fire". Each pass shortens
    // the name, which ends the loop.
    for (size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix))
        name.erase(at, kSuffix.size());
    return name;
}
}  // namespace

void ParticleMaterialChecker::Update() {
    std::string text;
    for (const auto& ps : engine::ParticleSystem::GetActiveInChildren(gameObject())) {
        engine::GameObject* go = ps ? ps->gameObject().get() : nullptr;
        engine::Ref<engine::Renderer> r =
            go ? go->GetComponent<engine::Renderer>() : engine::Ref<engine::Renderer>{};
        engine::Ref<engine::Material> m = r ? r->sharedMaterial() : engine::Ref<engine::Material>{};
        // A system without a renderer or material still adds an empty line, keeping one line per
        // active system.
        text += (m ? WithoutInstanceSuffix(m->name()) : std::string()) + "\n";
    }
    showname = std::move(text);
}

void ParticleMaterialChecker::OnGUI() {
    const engine::DeviceState& d = engine::Device::state();
    // The style is a local copy, so turning on rich text does not change the skin's label for
    // other users.
    engine::GUIStyle style = engine::GUI::skin().label;
    style.richText = true;
    engine::GUI::Label({0, 0, float(d.screenWidth), float(d.screenHeight)},
                       StringUtility::Format("<size=30>使用的材质 : {0}</size>", showname), style);
}

}  // namespace angler
