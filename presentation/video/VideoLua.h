// VideoLua: the video layer as the scripts see it under CS.VideoPlayerLayer:
//   CS.VideoPlayerLayer.CreatePlayer(container, stretch): container is a 2D layout transform, its
//     object or any component of it
//   layer:Play(path), :SetPosition(p), :SetVolume(v), :OnSizeChanged(), layer.Loop, layer.Pause
//   layer:AddPathPreparedEvent(function(path) end) and the nine other Add...Event
// The layer that starts the presentation adds RegisterVideoLua once
// (engine::lua::Registry::Global().Add) before the Lua states that need it are made.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterVideoLua(engine::lua::Registry& r);

}  // namespace angler
