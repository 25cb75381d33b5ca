/*
 * Records immediate-mode drawing as a list of commands instead of drawing it. Label and Box append
 * to a list under construction, and RunPass empties that list, calls the receivers and then
 * publishes it as the last pass. Skin, colour and both lists share one static state.
 */
#include "engine/ui/GUI.h"

#include "engine/core/Guard.h"
#include "engine/core/Object.h"

namespace engine {

namespace {

struct State {
    GUISkin skin;
    Color color = Color::white();
    std::vector<GUICommand> building;
    std::vector<GUICommand> last;
};
State& S() {
    static State s;
    return s;
}

void Record(GUICommand::Kind kind, Rect rect, const std::string& text, const GUIStyle& style) {
    GUICommand c;
    c.kind = kind;
    c.rect = rect;
    c.text = text;
    c.fontSize = style.fontSize;
    c.richText = style.richText;
    // The colour is copied at the call, so a later SetColor affects only the commands that follow.
    c.color = S().color;
    S().building.push_back(std::move(c));
}

}  // namespace

void GUI::Label(Rect rect, const std::string& text) {
    Label(rect, text, S().skin.label);
}
void GUI::Label(Rect rect, const std::string& text, const GUIStyle& style) {
    Record(GUICommand::Kind::Label, rect, text, style);
}
void GUI::Box(Rect rect, const std::string& text) {
    Box(rect, text, S().skin.box);
}
void GUI::Box(Rect rect, const std::string& text, const GUIStyle& style) {
    Record(GUICommand::Kind::Box, rect, text, style);
}
Color GUI::color() {
    return S().color;
}
void GUI::SetColor(Color c) {
    S().color = c;
}
GUISkin& GUI::skin() {
    return S().skin;
}

const std::vector<GUICommand>& GUI::RunPass() {
    State& s = S();
    // Drops whatever was recorded outside a pass.
    s.building.clear();
    for (const auto& ref : Object::FindObjectsOfType<Component>()) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* r = dynamic_cast<GUIReceiver*>(c)) Guarded("OnGUI", [r] { r->OnGUI(); });
    }
    s.last = std::move(s.building);
    // A moved-from vector has no specified content, so it is emptied explicitly.
    s.building.clear();
    return s.last;
}

const std::vector<GUICommand>& GUI::lastPass() {
    return S().last;
}

void GUI::Reset() {
    // Also empties the recorded commands.
    S() = State{};
}

}  // namespace engine
