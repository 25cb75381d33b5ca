// LuaJavaInterface: the scripts' light Java bridge: unchecked static calls with one text argument,
// and one-shot asynchronous calls whose reply key is used once (removed after its reply; a key still
// waiting refuses a second request). Failures reach the calling script (they are thrown); a failed
// asynchronous call unregisters its key first, so the key can be requested again.
//
// Class-wide state, separate from AndroidUtil's. Does not: check signatures, guard the editor.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/platform/android/JavaMessageReceiver.h"

namespace angler {

class LuaJavaInterface : public JavaMessageReceiver {
public:
    // The component part (JavaMessageReceiver) routes the messages through HandleMessage.
    LuaJavaInterface() : JavaMessageReceiver(&HandleMessage) {}

    using ValueCallback = std::function<void(const std::string& value)>;
    static constexpr std::string_view MD5_KEY = "c7D20416F83315920e";

    static void CallStaticAsync(const std::string& className, const std::string& methodName,
                                const std::string& reqMsg, ValueCallback callback);
    static void CallStaticVoid(const std::string& className, const std::string& methodName,
                               const std::string& text);
    static std::string CallStatic(const std::string& className, const std::string& methodName,
                                  const std::string& text);
    static void JavaCallCSharp(const std::string& param);

    // Routes the JavaCallCSharp message; false for another method name.
    static bool HandleMessage(const std::string& method, const std::string& text);

    static bool IsWaiting(const std::string& reqMsg);
    static void ResetState();  // tests
};

}  // namespace angler
