// LauncherLua: the script-facing classes of the launcher, the environment record, the application
// helper (with the platform SDK surface of other builds, which does nothing here) and the two
// Android bridges, under CS.
#include <string>
#include <vector>

#include "engine/android/Java.h"
#include "engine/lua/Lua.h"
#include "engine/lua/LuaObject.h"
#include "foundation/log/LogLua.h"
#include "foundation/net/DownloadComponentLua.h"
#include "foundation/net/WebRequestLua.h"
#include "foundation/net/WebRequestUtilityLua.h"
#include "foundation/pool/PoolLua.h"
#include "foundation/pool/ReferencePoolLua.h"
#include "foundation/timer/ScriptRoutine.h"
#include "foundation/timer/TimerLua.h"
#include "foundation/util/UtilLua.h"
#include "foundation/util/ZipUtilsLua.h"
#include "shell/ApplicationHelper.h"
#include "shell/platform/adapters/AdaptersLua.h"
#include "shell/platform/windows/WindowsLua.h"
#include "shell/script/ScriptHelpersLua.h"
#include "shell/config/ConfigLua.h"
#include "shell/EnvHelper.h"
#include "shell/Launcher.h"
#include "shell/platform/android/AndroidUtil.h"
#include "shell/platform/android/LuaJavaInterface.h"

namespace angler {

namespace {

using engine::android::JavaValue;
using engine::lua::LuaFunction;

// Reads by length, so zero bytes inside a Lua string survive. lua_tolstring answers null for a
// missing argument, nil, a table or a boolean, which becomes an empty text here. A number is
// converted to a string in its stack slot, so call this on a number only where the slot's type no
// longer matters.
std::string ToText(lua_State* L, int idx) {
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return s ? std::string(s, len) : std::string();
}

// Chooses the variant's alternative by the Lua type of the slot. Strings are matched by lua_type,
// so a numeric-looking string such as "12" stays text and is not turned into a number. Both nil
// and an absent argument give the default-constructed value.
JavaValue FromLua(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TBOOLEAN:
            return JavaValue{lua_toboolean(L, idx) != 0};
        case LUA_TNUMBER:
            // Lua keeps integers and floats as separate subtypes: 3 goes out as int64_t, while 3.0
            // goes out as a double. Testing the subtype first keeps large integers exact, which a
            // trip through double would not above 2^53.
            if (lua_isinteger(L, idx)) return JavaValue{static_cast<int64_t>(lua_tointeger(L, idx))};
            return JavaValue{static_cast<double>(lua_tonumber(L, idx))};
        case LUA_TSTRING:
            return JavaValue{ToText(L, idx)};
        case LUA_TNIL:
        case LUA_TNONE:
            return JavaValue{};
        default:
            // A table, function, userdata or thread has no Java counterpart here, so only its type
            // name, such as "table", travels on as text.
            return JavaValue{std::string(luaL_typename(L, idx))};  // refused by the conversion
    }
}

// The reverse of FromLua: pushes exactly one Lua value whichever alternative is held, so a caller
// can count its results without looking at the variant.
void PushJava(lua_State* L, const JavaValue& v) {
    std::visit(
        [L](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // The types are compared exactly and at compile time, so a bool becomes a Lua boolean
            // and not the integer 1. The two integer widths share one branch, as do float and
            // double. Strings are pushed with their size to keep embedded zeros, and an
            // alternative not named here becomes nil.
            if constexpr (std::is_same_v<T, bool>)
                lua_pushboolean(L, x ? 1 : 0);
            else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>)
                lua_pushinteger(L, x);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                lua_pushnumber(L, x);
            else if constexpr (std::is_same_v<T, std::string>)
                lua_pushlstring(L, x.data(), x.size());
            else
                lua_pushnil(L);
        },
        v);
}

// Turns a script function into the callback type the Android bridge takes. The lambda holds its
// own copy of the LuaFunction, so the callback can be invoked after the registering call has
// returned.
AndroidUtil::ValueCallback Wrap(const LuaFunction& fn) {
    // An invalid function must become an empty callback. A wrapper around it would look set to the
    // receiver, which could then no longer tell that the script gave none.
    if (!fn.IsValid()) return {};
    return [fn](const std::string& value) { fn.Invoke(value); };
}

// CS.AndroidUtil.CallStaticMethod(class, method, signature, [callback,] args...) -> ok, result.
// Raises no Lua error: every C++ value lives inside the block.
int LuaCallStaticMethod(lua_State* L, bool original) {
    // The argument count is taken before anything is pushed, since the results pushed at the end
    // would raise it.
    const int top = lua_gettop(L);
    bool ok = false;
    JavaValue result;
    {
        // The three names are read leniently: a missing one gives an empty text and the call still
        // goes ahead, leaving the outcome to ok.
        std::string cls = ToText(L, 1), method = ToText(L, 2), sig = ToText(L, 3);
        int first = 4;
        // A function in slot 4 is recognised only for the non-original call. It moves the first
        // Java argument to slot 5, so the function itself is not converted. In the original call
        // slot 4 is an ordinary argument, and a function there would reach FromLua and turn into
        // the text "function".
        bool withCallback = !original && lua_isfunction(L, 4);
        if (withCallback) first = 5;
        std::vector<JavaValue> args;
        // With (cls, method, sig, 7, "a") top is 5 and first is 4, giving the int64_t 7 and the
        // text "a". With a function before the 7, top is 6 and first is 5, giving the same two.
        // With three arguments or fewer the loop does not run. A nil in the middle keeps its place
        // as a default value, so later arguments do not shift.
        for (int i = first; i <= top; ++i) args.push_back(FromLua(L, i));
        if (original)
            ok = AndroidUtil::CallOriginalStaticMethod(cls, method, sig, result, std::move(args));
        else if (withCallback)
            ok = AndroidUtil::CallStaticMethod(cls, method, sig, result, AndroidUtil::TextCallback{},
                                               std::move(args));
        else
            ok = AndroidUtil::CallStaticMethod(cls, method, sig, result, std::move(args));
    }
    // The script receives ok first and the value second, in push order. The value is pushed on
    // failure too, so there are two results on both paths; the returned 2 must match these pushes.
    lua_pushboolean(L, ok ? 1 : 0);
    PushJava(L, result);
    return 2;
}
// RawFunction takes a plain function pointer, which cannot carry a captured flag. This and
// LuaCallOriginal therefore fix the flag of the shared body.
int LuaCallStatic(lua_State* L) {
    return LuaCallStaticMethod(L, false);
}
int LuaCallOriginal(lua_State* L) {
    return LuaCallStaticMethod(L, true);
}

// Lambdas given to Method and InstanceProperty receive the object the script calls on, while those
// given to Function and Property receive none and go to static members. Script functions are
// captured by value, so a delayed callback keeps its own handle after the registering call ends.
// Properties read through their getter on each access and hold no copy.
void RegisterShellLua(engine::lua::Registry& r) {
    r.Class<Launcher>("Launcher")
        .Base<engine::Component>()
        .Method("StartRun", [](Launcher& l) { l.StartRun(); })
        .Method("InitFinished", [](Launcher& l) { l.InitFinished(); })
        .Method("CheckFinished", [](Launcher& l) { l.CheckFinished(); })
        .Method("Restart", [](Launcher& l) { l.Restart(); })
        .Method("DelayInvokeNextFrame",
                [](Launcher& l, LuaFunction cb) { l.DelayInvokeNextFrame([cb] { cb.Invoke(); }); })
        .Method("DelayInvokeSeconds",
                [](Launcher& l, float s, LuaFunction cb) { l.DelayInvokeSeconds(s, [cb] { cb.Invoke(); }); })
        .Property(
            "EnableDovAsset", [] { return Launcher::EnableDovAsset(); },
            [](bool v) { Launcher::SetEnableDovAsset(v); })
        .Property("Instance", [] { return Launcher::Instance(); })
        .Property(
            "CommandLine", [] { return Launcher::CommandLine(); },
            [](std::string v) { Launcher::SetCommandLine(std::move(v)); })
        .InstanceProperty("AppHelper", [](const Launcher& l) { return l.AppHelper(); });

    // These are process-wide values reached through static accessors, so scripts need no EnvHelper
    // object. CommandLine here goes through EnvHelper's own pair, not the pair that
    // Launcher.CommandLine uses. A property that scripts may assign needs the second lambda; the
    // launcher's Instance and AppHelper have only the first.
    r.Class<EnvHelper>("EnvHelper")
        .Property(
            "MainBehaviour", [] { return EnvHelper::MainBehaviour(); },
            [](engine::Ref<engine::Component> c) { EnvHelper::SetMainBehaviour(std::move(c)); })
        .Property(
            "MainCamera", [] { return EnvHelper::MainCamera(); },
            [](engine::Ref<engine::Component> c) { EnvHelper::SetMainCamera(std::move(c)); })
        .Property(
            "UIRoot", [] { return EnvHelper::UIRoot(); },
            [](engine::Ref<engine::Transform> t) { EnvHelper::SetUIRoot(std::move(t)); })
        .Function("init", [] { EnvHelper::init(); })
        .Function("GetGameName", [] { return EnvHelper::GetGameName(); })
        .Property(
            "GameName", [] { return EnvHelper::GameName(); },
            [](std::string v) { EnvHelper::SetGameName(std::move(v)); })
        .Property(
            "GameID", [] { return EnvHelper::GameID(); },
            [](std::string v) { EnvHelper::SetGameID(std::move(v)); })
        .Property(
            "CommandLine", [] { return EnvHelper::CommandLine(); },
            [](std::string v) { EnvHelper::SetCommandLine(std::move(v)); })
        .Property(
            "RuntimeVersion", [] { return EnvHelper::RuntimeVersion(); },
            [](std::string v) { EnvHelper::SetRuntimeVersion(std::move(v)); });

    // The registrar is kept in a variable because the loops further down go on adding functions to
    // this same class.
    auto helper = r.Class<ApplicationHelper>("ApplicationHelper");
    helper.Base<engine::Component>();
    helper
        .Function("AddQueue", [](LuaFunction f) { return ApplicationHelper::AddQueue([f] { f.Invoke(); }); })
        .Function("RemoveQueue", [](uint64_t id) { ApplicationHelper::RemoveQueue(id); })
        .Function("AddLuaDestroyFunc",
                  [](std::string name, LuaFunction f) {
                      // A nil function is passed on as an empty Action under the given name, not
                      // as a wrapper. The callee can then see that there is nothing to run.
                      ApplicationHelper::AddLuaDestroyFunc(
                          name, f.IsValid() ? ApplicationHelper::Action([f] { f.Invoke(); })
                                            : ApplicationHelper::Action{});
                  })
        .Function("RealPlatform", [] { return ApplicationHelper::RealPlatform(); })
        .Function("GetChannelID", [] { return ApplicationHelper::GetChannelID(); })
        .Function("GetPlatPre", [] { return ApplicationHelper::GetPlatPre(); })
        .Function("Quit", [] { ApplicationHelper::Quit(); })
        .Function("GetInternalPath", [] { return ApplicationHelper::GetInternalPath(); })
        .Function("GetAppVersionCode", [] { return ApplicationHelper::GetAppVersionCode(); })
        .Function("RebootApp", [] { ApplicationHelper::RebootApp(); })
        .Property("Pre_Key", [] { return std::string(ApplicationHelper::Pre_Key); })
        .Property("FacebookPermissions", [] { return ApplicationHelper::FacebookPermissions(); })
        .Property(
            "TempDisableReporter", [] { return ApplicationHelper::TempDisableReporter(); },
            [](bool v) { ApplicationHelper::SetTempDisableReporter(v); })
        .Property(
            "DisableReporter", [] { return ApplicationHelper::DisableReporter(); },
            [](bool v) { ApplicationHelper::SetDisableReporter(v); })
        .Method("UpdateActions",
                [](ApplicationHelper& h, LuaFunction u, LuaFunction d) {
                    // The two functions are tested separately, so a script may give one and pass
                    // nil for the other; the nil one arrives as an empty Action.
                    h.UpdateActions(u.IsValid() ? ApplicationHelper::Action([u] { u.Invoke(); })
                                                : ApplicationHelper::Action{},
                                    d.IsValid() ? ApplicationHelper::Action([d] { d.Invoke(); })
                                                : ApplicationHelper::Action{});
                })
        .Method("Cmdline", [](ApplicationHelper&, std::string text) { ApplicationHelper::Cmdline(text); })
        .Method("OnDispose", [](ApplicationHelper& h) { h.OnDispose(); })
        .Method("ForceUnloadUnusedAssets",
                [](ApplicationHelper& h, bool gc) { h.ForceUnloadUnusedAssets(gc); })
        .InstanceProperty(
            "EnableUnloadUnused", [](const ApplicationHelper& h) { return h.EnableUnloadUnused(); },
            [](ApplicationHelper& h, bool v) { h.SetEnableUnloadUnused(v); })
        .InstanceProperty(
            "UnloadUnusedAssetsInterval",
            [](const ApplicationHelper& h) { return h.UnloadUnusedAssetsInterval(); },
            [](ApplicationHelper& h, float v) { h.SetUnloadUnusedAssetsInterval(v); });
    // The SDK surface of other builds: answers fixed values and does nothing.
    for (const char* name : {"GetCFBundleShortVersionString",
                             "GetCFBundleVersion",
                             "GetCFBundleIdentifier",
                             "GetIDFV",
                             "GetIDFA",
                             "GetIOSModel",
                             "GetIOSVersion",
                             "GetBootTimeInSec",
                             "GetCountryCode",
                             "GetLanguage",
                             "GetDeviceName",
                             "GetCarrierInfo",
                             "GetMemory",
                             "GetDisk",
                             "GetSysFileTime",
                             "GetModel",
                             "GetTimeZone",
                             "GetMntId",
                             "GetDeviceInitTime",
                             "GetSaveInKeychainValue",
                             "GetBdaClickId",
                             "GetFaceBookProfileInfo"})
        helper.Function(name, [] { return std::string(); });
    // The answer is the text "false", not a boolean. In Lua a non-empty string counts as true, so
    // a script has to compare it with "false" instead of testing it directly.
    for (const char* name : {"GetAdvertisingTrackingAuthorityStatus", "IsNotificationEnabled"})
        helper.Function(name, [] { return std::string("false"); });
    // Unlike the two above, these answer real booleans, which a script can test directly.
    helper.Function("CheckATAuthSIM", [] { return true; }).Function("IsInstalledWeChat", [] {
        return false;
    });
    // These return no value. They are registered so that a script shared with other builds finds a
    // function under each name; calling an absent one would raise a Lua error for calling nil.
    for (const char* name : {"SignInWithApple",
                             "InitATAuthSDK",
                             "SignInWithATAuthSDK",
                             "SignWithOtherLogin",
                             "IntiTencentSDK",
                             "SignInLoginTencent",
                             "InitWeChatSDK",
                             "SignInWithWX",
                             "GotoNotificationSetting",
                             "OnManualSetNotificationPermissions",
                             "SaveValueInKeychain",
                             "RemoveValueInKeychain",
                             "StartBdaSdk",
                             "SetBdaUserUniqueId",
                             "InitFb",
                             "FB_Login",
                             "OnNormalFbLogin",
                             "OnLimitFbLogin",
                             "FB_LogOut",
                             "NotifyToCocos"})
        helper.Function(name, [] {});

    // The two synchronous calls are raw because the number and types of their arguments differ
    // from call to call, and a typed lambda has a fixed parameter list. The rest have fixed
    // signatures and use the typed binding.
    r.Class<AndroidUtil>("AndroidUtil")
        .Base<engine::Component>()
        .RawFunction("CallStaticMethod", &LuaCallStatic)
        .RawFunction("CallOriginalStaticMethod", &LuaCallOriginal)
        .Function("CallStaticMethodAsync",
                  [](std::string cls, std::string method, std::string key, LuaFunction cb) {
                      // Wrap turns a nil callback into an empty one, so the script may leave the
                      // answer unwanted.
                      return AndroidUtil::CallStaticMethodAsync(cls, method, key, Wrap(cb));
                  })
        .Function("CallHmsCoreStaticMethod",
                  [] {
                      // The lambda declares no parameters, so nothing a script passes reaches the
                      // bridge, which gets empty values. `none` only fills the result parameter
                      // and is dropped: the script gets ok and a null second result.
                      JavaValue none;
                      bool ok = AndroidUtil::CallHmsCoreStaticMethod({}, {}, {}, {}, none, {});
                      return std::make_tuple(ok, nullptr);
                  })
        .Function("CallHmsCoreStaticMethodAsync",
                  [] { return AndroidUtil::CallHmsCoreStaticMethodAsync({}, {}, {}, {}, {}); })
        .Function("JavaCallCSharp", [](std::string p) { AndroidUtil::JavaCallCSharp(p); })
        .Function("ReceiveKeyBack", [] { AndroidUtil::ReceiveKeyBack(); })
        .Function("ReceiveStreamingCopyCallback",
                  [](std::string t) { AndroidUtil::ReceiveStreamingCopyCallback(t); })
        .Function("SetBackAction",
                  [](LuaFunction cb) {
                      // Passing nil hands over an empty Action, so a script has a way to replace
                      // an earlier function with none.
                      AndroidUtil::SetBackAction(cb.IsValid() ? AndroidUtil::Action([cb] { cb.Invoke(); })
                                                              : AndroidUtil::Action{});
                  })
        .Property("MD5_KEY", [] { return std::string(AndroidUtil::MD5_KEY); });

    // The three call forms differ in how the answer travels: CallStaticAsync gives it to the
    // wrapped callback, CallStaticVoid has none, and CallStatic returns it directly. All take text
    // only, unlike AndroidUtil's raw calls with their typed arguments.
    r.Class<LuaJavaInterface>("LuaJavaInterface")
        .Base<engine::Component>()
        .Function("CallStaticAsync",
                  [](std::string cls, std::string method, std::string key, LuaFunction cb) {
                      LuaJavaInterface::CallStaticAsync(cls, method, key, Wrap(cb));
                  })
        .Function("CallStaticVoid",
                  [](std::string cls, std::string method, std::string text) {
                      LuaJavaInterface::CallStaticVoid(cls, method, text);
                  })
        .Function("CallStatic",
                  [](std::string cls, std::string method, std::string text) {
                      return LuaJavaInterface::CallStatic(cls, method, text);
                  })
        .Function("JavaCallCSharp", [](std::string p) { LuaJavaInterface::JavaCallCSharp(p); });
}

}  // namespace

// Hands the registry one function pointer per group of classes. No flag is kept here, so calling
// this again is harmless only as long as Registry::Add copes with a pointer it already has. A new
// group of script classes needs its own Add here to be reached through this method.
void Launcher::RegisterLua() {
    auto& registry = engine::lua::Registry::Global();
    registry.Add(&RegisterLogLua);
    registry.Add(&RegisterUtilLua);
    registry.Add(&RegisterZipUtilsLua);
    registry.Add(&RegisterTimerLua);
    registry.Add(&RegisterYieldersLua);
    registry.Add(&RegisterWebRequestUtilityLua);
    registry.Add(&RegisterWebRequestLua);
    registry.Add(&RegisterDownloadComponentLua);
    registry.Add(&RegisterReferencePoolLua);
    registry.Add(&RegisterPoolLua);
    registry.Add(&RegisterConfigLua);
    // The shell's own classes from above. Their function has internal linkage, so this line is the
    // only route by which they reach the registry.
    registry.Add(&RegisterShellLua);
    registry.Add(&RegisterWindowsLua);
    registry.Add(&RegisterScriptHelpersLua);
    registry.Add(&RegisterPlatformAdaptersLua);
}

}  // namespace angler
