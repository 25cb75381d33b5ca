// AndroidUtil: the checked, asynchronous and message parts of the Android bridge.
#include "shell/platform/android/AndroidUtil.h"

#include <exception>
#include <map>

#include "engine/core/Application.h"
#include "shell/ShellLog.h"
#include "shell/config/MemoryCache.h"
#include "shell/platform/android/AndroidOriginalCoreUtil.h"

namespace angler {

namespace {
struct BridgeState {
    std::map<std::string, AndroidUtil::ValueCallback, std::less<>> wait;
    AndroidUtil::Action touchBack;
};
BridgeState& State() {
    static BridgeState s;
    return s;
}
bool InEditor() {
    return engine::Application::isEditor();
}
}  // namespace

bool AndroidUtil::CallStaticMethod(const std::string& className, const std::string& methodName,
                                   const std::string& methodSignature, Value& result,
                                   std::vector<Value> args) {
    if (MemoryCache::GetValue("qph_server_type", int32_t{1}) == 4) {
        result = Value{};
        return false;
    }
    return CallOriginalStaticMethod(className, methodName, methodSignature, result, std::move(args));
}

bool AndroidUtil::CallStaticMethod(const std::string& className, const std::string& methodName,
                                   const std::string& methodSignature, Value& result, const TextCallback&,
                                   std::vector<Value> args) {
    result = Value{};
    if (InEditor()) return true;
    return CallOriginalStaticMethod(className, methodName, methodSignature, result, std::move(args));
}

bool AndroidUtil::CallOriginalStaticMethod(const std::string& className, const std::string& methodName,
                                           const std::string& methodSignature, Value& result,
                                           std::vector<Value> args) {
    result = Value{};
    if (InEditor()) return true;
    try {
        shell_log::Info("CallStaticMethod(className:" + className + " methodName:" + methodName +
                        " methodSignature:" + methodSignature + ")");
        AndroidOriginalCoreUtil call(className, methodName, methodSignature, std::move(args));
        if (call.IsValid()) {
            result = call.Exec();
            return true;
        }
        shell_log::Warn("CallStaticMethod error:" + className + " " + methodName + " " + methodSignature +
                        " errorcode:" + ToString(call.ErrorCode()));
        return false;
    } catch (const std::exception& e) {
        shell_log::EngineException(e.what());
        result = Value{};
        return false;
    }
}

bool AndroidUtil::CallHmsCoreStaticMethod(const std::string&, const std::string&, const std::string&,
                                          const TextCallback&, Value& result, std::vector<Value>) {
    result = Value{};
    return InEditor();
}

bool AndroidUtil::CallHmsCoreStaticMethodAsync(const std::string&, const std::string&, const std::string&,
                                               const TextCallback&, std::vector<Value>) {
    return InEditor();
}

bool AndroidUtil::CallStaticMethodAsync(const std::string& className, const std::string& methodName,
                                        const std::string& reqMsg, ValueCallback callback) {
    shell_log::Info("CallStaticMethodAsync(className:" + className + " methodName:" + methodName +
                    " reqMsg:" + reqMsg + ")");
    if (InEditor()) return true;
    auto& wait = State().wait;
    wait[reqMsg] = std::move(callback);
    try {
        engine::android::JavaClass(className).CallStatic(methodName, engine::android::JavaType::Void,
                                                         {reqMsg});
        return true;
    } catch (const std::exception& e) {
        // No reply will come for a call that never reached Java: do not keep its key.
        wait.erase(reqMsg);
        shell_log::Warn("CallStaticMethodAsync(reqMsg:" + reqMsg + " has exception!!!)");
        shell_log::EngineException(e.what());
        return false;
    }
}

std::vector<std::string> AndroidUtil::SplitReply(std::string_view param) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= param.size()) {
        size_t at = param.find(MD5_KEY, start);
        size_t end = at == std::string_view::npos ? param.size() : at;
        if (end > start) pieces.emplace_back(param.substr(start, end - start));
        if (at == std::string_view::npos) break;
        start = at + MD5_KEY.size();
    }
    return pieces;
}

void AndroidUtil::JavaCallCSharp(const std::string& param) {
    auto pieces = SplitReply(param);
    if (pieces.size() != 2) {
        shell_log::Warn("JavaCallCSharp:param is incorrect!!!");
        return;
    }
    auto& wait = State().wait;
    auto it = wait.find(pieces[0]);
    if (it == wait.end()) {
        shell_log::Warn("Key does not exist!!!");
        return;
    }
    ValueCallback cb = it->second;  // the callback may issue a new request under its key
    if (cb) cb(pieces[1]);
}

void AndroidUtil::ReceiveKeyBack() {
    Action a = State().touchBack;
    if (a) a();
}

void AndroidUtil::ReceiveStreamingCopyCallback(const std::string& text) {
    shell_log::Info("ReceiveStreamingCopyCallback     " + text);
}

void AndroidUtil::SetBackAction(Action action) {
    State().touchBack = std::move(action);
}

bool AndroidUtil::HandleMessage(const std::string& method, const std::string& text) {
    if (method == "JavaCallCSharp") {
        JavaCallCSharp(text);
    } else if (method == "ReceiveKeyBack") {
        ReceiveKeyBack();
    } else if (method == "ReceiveStreamingCopyCallback") {
        ReceiveStreamingCopyCallback(text);
    } else {
        return false;
    }
    return true;
}

bool AndroidUtil::IsWaiting(const std::string& reqMsg) {
    return State().wait.count(reqMsg) != 0;
}

void AndroidUtil::ResetState() {
    State().wait.clear();
    State().touchBack = nullptr;
}

}  // namespace angler
