// WidgetsLua: the interface widgets as the scripts see them under CS:
//   CS.LifeBar: StartLifeBar(isWin, index), GetLifeTotalTime(index, isWin), OnLifeBarEnd (a
//     function), bar, clotsRoot, clots, clotsAmount, fxEffct, fadeDuration, shakeInterval,
//     shakeMagnitude, lastTurnDuration, upDown (a list of {upDowns = {{x, y, z, w}, ...}}),
//     isVictory, debugOn, upDownIndex
//   CS.RectGuide: AddPointerDownAction/UpAction/ClickAction(function(data) end),
//     GetRaycastResults(data), ExEvents(obj, data, kind), SetHole(centre, range); mCenterObj,
//     material
//   CS.TransmissionClick, CS.MaskedObject (Initialize(canvas, maskRect)), CS.CanvasInitHandler
//     (_camera, _canvas, _planeDistance)
// with the event records and mask kinds they stand on (engine/ui/EventSystemLua.h). The layer that
// starts the presentation adds RegisterWidgetsLua once (engine::lua::Registry::Global().Add) before
// the Lua states that need it are made.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterWidgetsLua(engine::lua::Registry& r);

}  // namespace angler
