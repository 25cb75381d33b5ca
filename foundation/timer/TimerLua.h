// TimerLua: the script-facing side of the timers, the main-thread dispatcher and StringBuff,
// described for the binding layer. The shell's start-up adds RegisterTimerLua once
// (engine::lua::Registry::Global().Add); every Lua state created after that sees, under CS:
//   Timer (DelayDo, DelayDoWithArg, DelayDoSafe, DelayDoSafeWithArg, RepeatDo, RepeatDoWithArg,
//   RepeatDoSafe, RepeatDoSafeWithArg; instances: Pause, Resume, Clear), TimerHandle (Id, Alive,
//   Cancel, Pause, Resume), TimerEvent (Id, Times, Interval, ExecuteTime, PausedTime, Paused,
//   Execute), Loom (Initialize, QueueOnMainThread, maxThreads, numThreads), DestroyDetector (Get,
//   onDestroy), StringBuff (New, Instance, Clear, Add, AddNewLine, Inert, ToString).
// Loom.RunAsync is not offered to scripts: a Lua function must never run off the main thread.
// Script callbacks get their argument back as the Lua value; a script error in a timer callback is
// the timer's warning "Error: (FrameTimer.Event) Timer Error:" with the Lua message.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterTimerLua(engine::lua::Registry& r);

}  // namespace angler
