// DownloadComponentLua: the component and its four event records for scripts (the event component
// they travel through is PoolLua's).
#include "foundation/net/DownloadComponentLua.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/Lua.h"
#include "foundation/net/DownloadComponent.h"
#include "foundation/pool/TaskBase.h"

namespace angler {
namespace {

using engine::lua::LuaRef;
using C = DownloadComponent;

// User data given by a script is a LuaRef and goes back as it came. The pointer form of any_cast
// yields null instead of throwing, so an empty value or one of another C++ type reaches scripts as
// an empty reference.
LuaRef UserData(const std::any& value) {
    if (const auto* ref = std::any_cast<LuaRef>(&value)) return *ref;
    return {};
}

// Scripts see the task pool's records (CS.TaskInfo).
std::shared_ptr<TaskInfo> Info(TaskInfo info) { return std::make_shared<TaskInfo>(std::move(info)); }

std::vector<std::shared_ptr<TaskInfo>> Infos(std::vector<TaskInfo> infos) {
    std::vector<std::shared_ptr<TaskInfo>> out;
    out.reserve(infos.size());
    for (auto& i : infos) out.push_back(Info(std::move(i)));
    return out;
}

// The value's Lua type, and its text or whole number.
bool IsText(const LuaRef& v) { return v.Type() == LUA_TSTRING; }
// True only for Lua's integer subtype: 3 passes, 3.0 and 2.5 do not. A reference without a state
// answers false before anything is pushed. The pop leaves the stack as it was found.
bool IsWholeNumber(const LuaRef& v) {
    lua_State* L = v.State();
    if (L == nullptr || v.Type() != LUA_TNUMBER) return false;
    v.Push(L);
    const bool whole = lua_isinteger(L, -1);
    lua_pop(L, 1);
    return whole;
}
// Call only after IsText. The string is copied before the pop, since Lua guarantees the characters
// only while the value is on the stack.
std::string Text(const LuaRef& v) {
    lua_State* L = v.State();
    v.Push(L);
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
}
// Call only after IsWholeNumber: lua_tointeger answers 0 for a value it cannot convert, which
// would pass for a real priority.
int WholeNumber(const LuaRef& v) {
    lua_State* L = v.State();
    v.Push(L);
    const auto n = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return static_cast<int>(n);
}

// The optional arguments are read left to right, and i moves on only when one is taken, so a
// script may leave out the tag or the priority. With ("p", "u", 5, "x") the 5 is not a text, so
// the tag stays empty; it becomes the priority, and "x" is then the user data although it is a
// text.
int AddDownload(C& c, const std::string& path, const std::string& uri, LuaRef a, LuaRef b, LuaRef d) {
    std::vector<LuaRef> rest{a, b, d};
    size_t i = 0;
    std::string tag;
    int priority = 0;
    if (i < rest.size() && IsText(rest[i])) tag = Text(rest[i++]);
    if (i < rest.size() && IsWholeNumber(rest[i])) priority = WholeNumber(rest[i++]);
    std::any user;
    // With nothing left, or an empty reference next, user stays an any without a value, which
    // UserData turns back into an empty reference for the events.
    if (i < rest.size() && rest[i]) user = rest[i];
    return c.manager().AddDownload(path, uri, std::move(tag), priority, std::move(user));
}

}  // namespace

void RegisterDownloadComponentLua(engine::lua::Registry& r) {
    // Properties given one function are read-only to scripts. Info wraps whatever record the
    // manager returns, so GetDownloadInfo hands scripts an object and not nil.
    r.Class<C>("DownloadComponent")
        .ComponentType()
        .InstanceProperty(
            "Paused", [](const C& c) { return c.paused(); }, [](C& c, bool p) { c.SetPaused(p); })
        .InstanceProperty(
            "Timeout", [](const C& c) { return c.timeout(); }, [](C& c, float s) { c.SetTimeout(s); })
        .InstanceProperty(
            "FlushSize", [](const C& c) { return c.flushSize(); }, [](C& c, int n) { c.SetFlushSize(n); })
        .InstanceProperty("TotalAgentCount", [](C& c) { return c.manager().totalAgentCount(); })
        .InstanceProperty("FreeAgentCount", [](C& c) { return c.manager().freeAgentCount(); })
        .InstanceProperty("WorkingAgentCount", [](C& c) { return c.manager().workingAgentCount(); })
        .InstanceProperty("WaitingTaskCount", [](C& c) { return c.manager().waitingTaskCount(); })
        .InstanceProperty("CurrentSpeed", [](C& c) { return c.manager().currentSpeed(); })
        .InstanceProperty("EventComponent", [](const C& c) { return c.eventComponent(); })
        .Method("AddDownloadAgentHelper", [](C& c, int i) { c.AddDownloadAgentHelper(i); })
        .Method("RemoveDownloadAgentHelper", [](C& c, int i) { return c.RemoveDownloadAgentHelper(i); })
        .Method("AddDownload", &AddDownload)
        .Method("RemoveDownload", [](C& c, int id) { return c.manager().RemoveDownload(id); })
        .Method("RemoveDownloads", [](C& c, std::string tag) { return c.manager().RemoveDownloads(tag); })
        .Method("RemoveAllDownloads", [](C& c) { return c.manager().RemoveAllDownloads(); })
        .Method("GetDownloadInfo", [](C& c, int id) { return Info(c.manager().GetDownloadInfo(id)); })
        .Method("GetDownloadInfos", [](C& c, std::string tag) { return Infos(c.manager().GetDownloadInfos(tag)); })
        .Method("GetAllDownloadInfos", [](C& c) { return Infos(c.manager().GetAllDownloadInfos()); });

    using R = DownloadEventArgs;
    // The shared fields are bound once here and reach the four records through Base. The getters
    // return copies, so a text read during the handler stays usable after the record has gone back
    // to the pool.
    r.Class<R>("DownloadEventArgs")
        .Base<GameEventArgs>()
        .InstanceProperty("SerialId", [](const R& e) { return e.serialId; })
        .InstanceProperty("DownloadPath", [](const R& e) { return e.downloadPath; })
        .InstanceProperty("DownloadUri", [](const R& e) { return e.downloadUri; })
        .InstanceProperty("CurrentLength", [](const R& e) { return e.currentLength; })
        .InstanceProperty("ErrorMessage", [](const R& e) { return e.errorMessage; })
        .InstanceProperty("UserData", [](const R& e) { return UserData(e.userData); });
    // EventId belongs to the class and not to a record, so a script can subscribe before any event
    // exists. CurrentLength of this event is the size of the partial file found at the start.
    r.Class<DownloadStartEventArgs>("DownloadStartEventArgs")
        .Base<R>()
        .Property("EventId", [] { return DownloadStartEventArgs::EventId(); });
    r.Class<DownloadUpdateEventArgs>("DownloadUpdateEventArgs")
        .Base<R>()
        .Property("EventId", [] { return DownloadUpdateEventArgs::EventId(); });
    r.Class<DownloadSuccessEventArgs>("DownloadSuccessEventArgs")
        .Base<R>()
        .Property("EventId", [] { return DownloadSuccessEventArgs::EventId(); });
    // CurrentLength is 0 in this event; the reason is in ErrorMessage.
    r.Class<DownloadFailureEventArgs>("DownloadFailureEventArgs")
        .Base<R>()
        .Property("EventId", [] { return DownloadFailureEventArgs::EventId(); });
}

}  // namespace angler
