// LogLua: the scripts' view of logging, under CS: Log (every script-facing static and property),
// LogInfo (construction, MessageFlag, Format, Parameter, GetOutFormatStr, ToString, IsHaveParam,
// outStr), the LogMessageType values, and the appenders (ILogAppender's IsExclude, Level and Write
// on every appender; New for EngineConsoleAppender, ConsoleAppender and DebugAppender; FileAppender's
// statics). Argument arrays are Lua sequences; the background forms (FileAppender's batch writers,
// Log.ReadDecodingLog) return a ScriptOperation that a script routine can wait on.
// Main thread only, as every binding; the background work behind an operation never calls Lua.
// Does not offer LogFolderRootPath, GetMessageType, SetMessageLevel or the two-argument WriteLine,
// nor the exception forms of Log.Error (a script has no exception object to hand over).
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterLogLua(engine::lua::Registry& r);

}  // namespace angler
