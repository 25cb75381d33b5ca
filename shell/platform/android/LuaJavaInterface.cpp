// LuaJavaInterface: one-shot asynchronous calls and plain static calls.
#include "shell/platform/android/LuaJavaInterface.h"

#include <map>

#include "engine/android/Java.h"
#include "shell/ShellLog.h"
#include "shell/platform/android/AndroidUtil.h"

namespace angler {

namespace {
std::map<std::string, LuaJavaInterface::ValueCallback, std::less<>>& Wait() {
    static std::map<std::string, LuaJavaInterface::ValueCallback, std::less<>> wait;
    return wait;
}
}  // namespace

void LuaJavaInterface::CallStaticAsync(const std::string& className, const std::string& methodName,
                                       const std::string& reqMsg, ValueCallback callback) {
    auto& wait = Wait();
    if (wait.count(reqMsg)) {
        shell_log::Warn("CallStaticMethod(  reqMsg:" + reqMsg + " is not deleted)");
        return;
    }
    wait[reqMsg] = std::move(callback);
    try {
        engine::android::JavaClass(className).CallStatic(methodName, engine::android::JavaType::Void,
                                                         {reqMsg});
    } catch (...) {
        // The call never reached Java, so no reply will free the key.
        wait.erase(reqMsg);
        throw;
    }
}

void LuaJavaInterface::CallStaticVoid(const std::string& className, const std::string& methodName,
                                      const std::string& text) {
    engine::android::JavaClass(className).CallStatic(methodName, engine::android::JavaType::Void, {text});
}

std::string LuaJavaInterface::CallStatic(const std::string& className, const std::string& methodName,
                                         const std::string& text) {
    return engine::android::JavaClass(className).CallStatic<std::string>(methodName, {text});
}

void LuaJavaInterface::JavaCallCSharp(const std::string& param) {
    auto pieces = AndroidUtil::SplitReply(param);
    if (pieces.size() != 2) {
        shell_log::Warn("JavaCallCSharp:param is incorrect!!!");
        return;
    }
    auto& wait = Wait();
    auto it = wait.find(pieces[0]);
    if (it == wait.end()) {
        shell_log::Warn("Key does not exist!!!");
        return;
    }
    ValueCallback cb = std::move(it->second);
    wait.erase(it);
    if (cb) cb(pieces[1]);
}

bool LuaJavaInterface::HandleMessage(const std::string& method, const std::string& text) {
    if (method != "JavaCallCSharp") return false;
    JavaCallCSharp(text);
    return true;
}

bool LuaJavaInterface::IsWaiting(const std::string& reqMsg) {
    return Wait().count(reqMsg) != 0;
}

void LuaJavaInterface::ResetState() {
    Wait().clear();
}

}  // namespace angler
