// GUI: the immediate-mode interface, recorded. Components that draw in the immediate-mode pass
// implement GUIReceiver::OnGUI; GUI::RunPass() calls it on every such component that is enabled
// on an active object (component table order) and records what they draw: each Label and Box with
// its rectangle, text, style font size, rich-text flag and the drawing colour at the call. The
// records of the last pass stay readable (GUI::lastPass) until the next pass. The skin's box and
// label styles are shared, like the engine's; Reset puts them and the colour back (tests).
// Main thread only. Does not: lay out, measure or render text, or take input.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GUIStyle {
    int fontSize = 0;  // 0: the font's own size
    bool richText = true;
};

struct GUISkin {
    GUIStyle box;
    GUIStyle label;
};

struct GUICommand {
    enum class Kind { Label, Box };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    int fontSize = 0;
    bool richText = true;
    Color color = Color::white();
};

class GUIReceiver {
public:
    virtual ~GUIReceiver() = default;
    virtual void OnGUI() = 0;
};

class GUI {
public:
    static void Label(Rect rect, const std::string& text);
    static void Label(Rect rect, const std::string& text, const GUIStyle& style);
    static void Box(Rect rect, const std::string& text);
    static void Box(Rect rect, const std::string& text, const GUIStyle& style);
    static Color color();
    static void SetColor(Color c);
    static GUISkin& skin();

    // One immediate-mode pass over the receivers; returns the commands drawn.
    static const std::vector<GUICommand>& RunPass();
    static const std::vector<GUICommand>& lastPass();
    static void Reset();
};

}  // namespace engine
