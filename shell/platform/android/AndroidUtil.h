// AndroidUtil: the scripts' and the application helper's bridge to the Android Java shell:
// checked synchronous static calls with typed results, asynchronous static calls answered later by
// the Java side through the engine message JavaCallCSharp, the back-key hook (ReceiveKeyBack) and the
// shell's streaming-copy notice (ReceiveStreamingCopyCallback).
//
// All state is class-wide and lives for the process: the reply callbacks by request key (a key keeps
// its callback after a reply; a new request under the key replaces it) and the back-key action. The
// component part only receives the Java messages addressed to its object (AttachMessages).
// In the engine's editor no Java call is made at all.
//
// Does not: call instance methods, marshal arrays or objects, or talk to HMS Core (placeholders).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/android/Java.h"
#include "shell/platform/android/JavaMessageReceiver.h"

namespace angler {

class AndroidUtil : public JavaMessageReceiver {
public:
    // The component part (JavaMessageReceiver) routes the messages through HandleMessage.
    AndroidUtil() : JavaMessageReceiver(&HandleMessage) {}

    using Value = engine::android::JavaValue;
    using ValueCallback = std::function<void(const std::string& value)>;
    using TextCallback = std::function<void(const std::string& text)>;
    using Action = std::function<void()>;

    // The separator of reply messages: key, separator, payload.
    static constexpr std::string_view MD5_KEY = "c7D20416F83315920e";

    // Refused (false, empty result, no call, no line) while the in-memory cache integer
    // "qph_server_type" (default 1) is 4; otherwise CallOriginalStaticMethod.
    static bool CallStaticMethod(const std::string& className, const std::string& methodName,
                                 const std::string& methodSignature, Value& result, std::vector<Value> args);
    // Variant with a text callback (never called), which ignores the server type; true in the editor.
    static bool CallStaticMethod(const std::string& className, const std::string& methodName,
                                 const std::string& methodSignature, Value& result,
                                 const TextCallback& callback, std::vector<Value> args);
    // The checked synchronous call.
    static bool CallOriginalStaticMethod(const std::string& className, const std::string& methodName,
                                         const std::string& methodSignature, Value& result,
                                         std::vector<Value> args);
    // HMS Core placeholders: no call; empty result; true in the editor, false on devices.
    static bool CallHmsCoreStaticMethod(const std::string& className, const std::string& methodName,
                                        const std::string& methodSignature, const TextCallback& callback,
                                        Value& result, std::vector<Value> args);
    static bool CallHmsCoreStaticMethodAsync(const std::string& className, const std::string& methodName,
                                             const std::string& methodSignature, const TextCallback& callback,
                                             std::vector<Value> args);
    // Registers the callback under the key, then calls the static method with the key as its only
    // argument. A failed call logs, unregisters the key and answers false.
    static bool CallStaticMethodAsync(const std::string& className, const std::string& methodName,
                                      const std::string& reqMsg, ValueCallback callback);

    // Engine messages from Java.
    static void JavaCallCSharp(const std::string& param);
    static void ReceiveKeyBack();
    static void ReceiveStreamingCopyCallback(const std::string& text);
    static void SetBackAction(Action action);

    // Routes the three Java messages of one method name; false for another name.
    static bool HandleMessage(const std::string& method, const std::string& text);

    // Splits a reply on the separator, dropping empty pieces.
    static std::vector<std::string> SplitReply(std::string_view param);

    // Registered keys (tests and diagnostics).
    static bool IsWaiting(const std::string& reqMsg);
    static void ResetState();  // tests
};

}  // namespace angler
