// Registration of VideoPlayerLayer's script-facing members.
#include "presentation/video/VideoLua.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/lua/EffectKindsLua.h"
#include "engine/lua/Lua.h"
#include "engine/net/Texture2D.h"
#include "engine/ui/RectTransform.h"
#include "presentation/video/VideoPlayerLayer.h"

namespace angler {

namespace {

// The container's layout from whatever the script handed over.
engine::Ref<engine::RectTransform> LayoutOf(engine::Object* o) {
    // A null argument passes through both casts as null, so the function then returns an empty
    // reference.
    engine::GameObject* go = dynamic_cast<engine::GameObject*>(o);
    if (!go) {
        // A component, the layout transform included, is traced back to its object first, so that
        // one lookup at the end serves all accepted kinds.
        if (auto* c = dynamic_cast<engine::Component*>(o)) go = c->gameObject().get();
    }
    return go ? go->GetComponent<engine::RectTransform>() : engine::Ref<engine::RectTransform>{};
}

}  // namespace

void RegisterVideoLua(engine::lua::Registry& r) {
    engine::lua::RegisterEffectKindsLua(r);
    // The frame texture an image-ready listener receives (the resource layer describes more of it).
    r.Class<engine::Texture2D>("Texture2D")
        .Base<engine::Object>()
        .InstanceProperty("width", [](const engine::Texture2D& t) { return t.width(); })
        .InstanceProperty("height", [](const engine::Texture2D& t) { return t.height(); });
    using L = VideoPlayerLayer;
    // Pause is not a plain flag: reading it tells whether the player is not playing, and writing
    // false starts playback. A Play without a path becomes an empty string, which makes the layer
    // play whatever path the player already has.
    r.Class<L>("VideoPlayerLayer")
        .Base<engine::Component>()
        .ComponentType()
        .Function("CreatePlayer",
                  [](engine::Object* container, std::optional<bool> stretch) {
                      // A container without a usable layout arrives as an empty reference, for
                      // which CreatePlayer logs a warning and returns nothing. A missing stretch
                      // means false, so the video keeps its aspect ratio.
                      return L::CreatePlayer(LayoutOf(container), stretch.value_or(false));
                  })
        .Method("Play", [](L& l, std::optional<std::string> path) { l.Play(path.value_or(std::string())); })
        .Method("SetPosition", &L::SetPosition)
        .Method("SetVolume", &L::SetVolume)
        .Method("OnSizeChanged", &L::OnSizeChanged)
        .InstanceProperty("Loop", [](const L& l) { return l.Loop(); }, [](L& l, bool v) { l.SetLoop(v); })
        .InstanceProperty("Pause", [](const L& l) { return l.Pause(); }, [](L& l, bool v) { l.SetPause(v); })
        .Field("stretch", &L::stretch)
        .Method("AddPathPreparedEvent", [](L& l, std::function<void(std::string)> a) { l.AddPathPreparedEvent(a); })
        .Method("AddOpeningEvent", [](L& l, std::function<void()> a) { l.AddOpeningEvent(a); })
        .Method("AddBufferingEvent", [](L& l, std::function<void(float)> a) { l.AddBufferingEvent(a); })
        .Method("AddImageReadyEvent",
                [](L& l, std::function<void(engine::Ref<engine::Texture2D>)> a) { l.AddImageReadyEvent(a); })
        .Method("AddPreparedEvent", [](L& l, std::function<void(int, int)> a) { l.AddPreparedEvent(a); })
        .Method("AddPlayingEvent", [](L& l, std::function<void()> a) { l.AddPlayingEvent(a); })
        .Method("AddPausedEvent", [](L& l, std::function<void()> a) { l.AddPausedEvent(a); })
        .Method("AddStoppedEvent", [](L& l, std::function<void()> a) { l.AddStoppedEvent(a); })
        .Method("AddTimeChangedEvent", [](L& l, std::function<void(int64_t)> a) { l.AddTimeChangedEvent(a); })
        .Method("AddPositionChangedEvent", [](L& l, std::function<void(float)> a) { l.AddPositionChangedEvent(a); });
}

}  // namespace angler
