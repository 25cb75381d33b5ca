// LogLua: thin adapters from script values to the facade's and the appenders' C++ forms.
#include "foundation/log/LogLua.h"

#include <optional>
#include <stdexcept>

#include "engine/lua/Lua.h"
#include "foundation/log/ConsoleAppender.h"
#include "foundation/log/DebugAppender.h"
#include "foundation/log/EngineConsoleAppender.h"
#include "foundation/log/FileAppender.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogInfo.h"
#include "foundation/timer/ScriptRoutine.h"
#include "foundation/util/FormatArgLua.h"
#include "foundation/util/QString.h"
#include "foundation/util/UtilLua.h"

namespace angler {
namespace {

using engine::lua::LuaRef;
using engine::lua::LuaTable;
using Args = std::optional<LuaTable>;
using Appender = std::shared_ptr<ILogAppender>;

void Write(LogMessageType level, std::optional<std::string> format, const Args& args) {
    if (!Log::IsEnabled(level)) return;  // the script's arguments are not even converted
    Log::WriteLine(level, format.value_or(""), FormatArgsFromLua(args));
}

int64_t LuaInteger(const LuaRef& v) {
    auto core = v.LockState();
    if (!core) return 0;
    lua_State* L = v.State();
    v.PushRef(L);
    const int64_t n = static_cast<int64_t>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return n;
}

// The argument-missing error of AddAppender and RemoveAppender, named as the facade names it.
const Appender& Required(const Appender& a) {
    if (!a) throw std::invalid_argument("Value cannot be null. (Parameter 'appender')");
    return a;
}

std::shared_ptr<FileAppender::Batch> BatchFromLua(const std::optional<LuaTable>& entries) {
    auto batch = std::make_shared<FileAppender::Batch>();
    if (!entries) return batch;
    for (const auto& info : entries->Entries<int64_t, std::shared_ptr<LogInfo>>()) {
        if (info.second) batch->push_back(std::make_unique<LogInfo>(*info.second));
    }
    return batch;
}

template <class F>
std::shared_ptr<ScriptOperation> Operation(F future) {
    return std::make_shared<ScriptOperation>(std::move(future));
}

// The appender members every class shares, registered on each class so that a script sees them
// whatever class it holds.
template <class B>
B& AppenderMembers(B& b) {
    return b
        .InstanceProperty(
            "IsExclude", [](const ILogAppender& a) { return a.IsExclude(); },
            [](ILogAppender& a, bool v) { a.SetIsExclude(v); })
        .InstanceProperty(
            "Level", [](const ILogAppender& a) { return a.Level(); },
            [](ILogAppender& a, LogMessageType v) { a.SetLevel(v); })
        .Method("Write", [](ILogAppender& a, LogMessageType level, std::optional<std::string> format,
                            Args args) { a.Write(level, format.value_or(""), FormatArgsFromLua(args)); });
}

}  // namespace

void RegisterLogLua(engine::lua::Registry& r) {
    {
        struct LogMessageTypeTag {};
        auto e = r.Class<LogMessageTypeTag>("LogMessageType");
        for (int32_t v = 0; v < kLogMessageTypeCount; ++v) {
            const auto type = static_cast<LogMessageType>(v);
            e.Property(std::string(LogMessageTypeName(type)).c_str(), [type] { return type; });
        }
        AddLuaEnum("LogMessageType", [](int64_t v) {
            if (v < 0 || v >= kLogMessageTypeCount) return std::to_string(v);
            return std::string(LogMessageTypeName(static_cast<LogMessageType>(v)));
        });
    }

    struct LogTag {};
    r.Class<LogTag>("Log")
        .Function("Init", [] { Log::Init(); })
        .Function("WriteLine", [](LogMessageType l, std::optional<std::string> f, Args a) { Write(l, f, a); })
        .Function("Debug",
                  [](std::optional<std::string> f, Args a) { Write(LogMessageType::MSG_DEBUG, f, a); })
        .Function("Info", [](std::optional<std::string> f, Args a) { Write(LogMessageType::MSG_INFO, f, a); })
        .Function("Notice",
                  [](std::optional<std::string> f, Args a) { Write(LogMessageType::MSG_NOTICE, f, a); })
        .Function("Warn",
                  [](std::optional<std::string> f, Args a) { Write(LogMessageType::MSG_WARNING, f, a); })
        // Error(text), Error(format, a), Error(format, a, b), Error(format, a, b, c).
        .Function("Error",
                  [](std::optional<std::string> f, std::optional<LuaRef> a, std::optional<LuaRef> b,
                     std::optional<LuaRef> c) {
                      if (!Log::IsEnabled(LogMessageType::MSG_ERROR)) return;
                      FormatArgs args;
                      for (const auto* v : {&a, &b, &c}) {
                          if (*v) args.push_back(FormatArgFromLua(**v));
                      }
                      Log::WriteLine(LogMessageType::MSG_ERROR, f.value_or(""), args);
                  })
        .Function("AddAppender", [](Appender a) { Log::AddAppender(Required(a)); })
        .Function("RemoveAppender", [](Appender a) { Log::RemoveAppender(Required(a)); })
        .Function("AddConsoleAppender", [] { Log::AddConsoleAppender(); })
        .Function("ParseLogMessageType", [](std::string t) { return Log::ParseLogMessageType(t); })
        .Function("SetLogLevel", [](std::string t) { Log::SetLogLevel(t); })
        .Function("ApplicationLogToFile",
                  [](std::string m, std::optional<std::string> st, int32_t kind) {
                      Log::ApplicationLogToFile(m, st.value_or(""), kind);
                  })
        // LogToFile(text, fileName, level) or LogToFile(level, fileName).
        .Function("LogToFile",
                  [](LuaRef first, std::string fileName, std::optional<LogMessageType> level) {
                      if (first.Type() == LUA_TNUMBER && !level) {
                          Log::LogToFile(static_cast<LogMessageType>(LuaInteger(first)), fileName);
                          return;
                      }
                      Log::LogToFile(FormatArgFromLua(first).ToString(), fileName,
                                     level.value_or(LogMessageType::MSG_INFO));
                  })
        .Function("ConfigLogFile", [](std::string p, LogMessageType l) { Log::ConfigLogFile(p, l); })
        .Function("RemoveLogFile", [](std::string n) { Log::RemoveLogFile(n); })
        .Function("ReadDecodingLog", [](std::string p) { return Operation(Log::ReadDecodingLog(p)); })
        .Property(
            "File_Size", [] { return Log::File_Size(); }, [](int64_t v) { Log::SetFile_Size(v); })
        .Property("LogFileName", [] { return std::string(Log::LogFileName); })
        .Property(
            "LogToFileType", [] { return Log::LogToFileType(); },
            [](LogMessageType v) { Log::SetLogToFileType(v); })
        .Property(
            "WriteFilePath", [] { return Log::WriteFilePath(); },
            [](std::string v) { Log::SetWriteFilePath(v); });

    r.Class<LogInfo>("LogInfo")
        .Function("New",
                  [](LogMessageType level, std::optional<std::string> format, Args args) {
                      const FormatArgs a = FormatArgsFromLua(args);
                      return std::make_shared<LogInfo>(level, format.value_or(""), a);
                  })
        .Method("MessageFlag", [](const LogInfo& i) { return i.MessageFlag(); })
        .Method("Format", [](const LogInfo& i) { return i.Format(); })
        .Method("Parameter",
                [](const LogInfo& i) {
                    std::vector<std::string> out;
                    for (const auto& a : i.Parameter()) out.push_back(a.ToString());
                    return out;
                })
        .Method("GetOutFormatStr", [](const LogInfo& i) { return i.GetOutFormatStr(); })
        .Method("ToString", [](LogInfo& i) { return i.ToString(); })
        .Method("IsHaveParam", [](const LogInfo& i) { return i.IsHaveParam(); })
        .InstanceProperty(
            "outStr", [](const LogInfo& i) { return i.outStr; },
            [](LogInfo& i, std::optional<std::string> v) { i.outStr = std::move(v); });

    auto base = r.Class<ILogAppender>("ILogAppender");
    AppenderMembers(base);

    auto file = r.Class<FileAppender>("FileAppender");
    file.Base<ILogAppender>()
        .Function("GetAppender", [](std::string p) { return FileAppender::GetAppender(p); })
        .Function("CreateAppender", [](std::string p) { return FileAppender::CreateAppender(p); })
        .Function("WriteLogsAsyncToBytes",
                  [](std::string p, std::optional<LuaTable> entries) {
                      return Operation(FileAppender::WriteLogsAsyncToBytes(p, BatchFromLua(entries)));
                  })
        .Function("WriteEncodingLogsAsyncToBytes",
                  [](std::string p, std::optional<LuaTable> entries) {
                      return Operation(FileAppender::WriteEncodingLogsAsyncToBytes(p, BatchFromLua(entries)));
                  })
        .Function("ReadBytesToStringLogs",
                  [](std::string p) { return FileAppender::ReadBytesToStringLogs(p); })
        .Function("WriteLogsAsync", [](std::string p, std::vector<std::string> lines, bool create) {
            return Operation(FileAppender::WriteLogsAsync(p, std::move(lines), create));
        });
    AppenderMembers(file);

    auto engineConsole = r.Class<EngineConsoleAppender>("EngineConsoleAppender");
    engineConsole.Base<ILogAppender>().Function("New",
                                                [] { return std::make_shared<EngineConsoleAppender>(); });
    AppenderMembers(engineConsole);
    auto console = r.Class<ConsoleAppender>("ConsoleAppender");
    console.Base<ILogAppender>().Function("New", [] { return std::make_shared<ConsoleAppender>(); });
    AppenderMembers(console);
    auto debug = r.Class<DebugAppender>("DebugAppender");
    debug.Base<ILogAppender>().Function("New", [] { return std::make_shared<DebugAppender>(); });
    AppenderMembers(debug);
}

}  // namespace angler
