// Java: the engine's Android Java interop, headless. Class proxies (JavaClass), object proxies
// (JavaInstance), method lookup by name and JNI signature (static and instance), calls with a
// declared result kind and typed results, static and instance fields, Java exceptions as
// JavaException, and messages from Java to a named scene object (JavaMessages).
//
// Behind it sits one JavaRuntime chosen through SetJavaRuntime: the default NullJavaRuntime knows no
// class (every lookup fails as on a machine without a Java shell); FakeJavaRuntime is a scriptable
// stand-in that tests fill with classes whose methods are C++ callables, and that records calls.
//
// Does not: run Java, check JNI signatures beyond exact text matching, marshal arrays or objects
// other than strings and object handles.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine::android {

struct JavaObject;
using JavaObjectRef = std::shared_ptr<JavaObject>;

// One Java value. monostate is void or a null reference.
using JavaValue =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaObjectRef>;

// Result kinds a call can declare.
enum class JavaType { Void, Boolean, Int, Long, Float, Double, String, Object };

// A Java exception (or an interop failure) surfacing in C++. `javaClass` names the Java exception
// class ("java.lang.ClassNotFoundException", "java.lang.NoSuchMethodError", ...).
class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClass, const std::string& message)
        : std::runtime_error(javaClass + ": " + message), javaClass_(std::move(javaClass)) {}
    const std::string& javaClass() const { return javaClass_; }

private:
    std::string javaClass_;
};

// A Java object: its class name and its fields. `self` methods see the object they run on.
struct JavaObject {
    std::string className;
    std::map<std::string, JavaValue, std::less<>> fields;
};

// JNI descriptor of one value's type as a call derives it ("I", "J", "F", "D", "Z",
// "Ljava/lang/String;" for text and null, "Ljava/lang/Object;" for objects).
std::string JniTypeOf(const JavaValue& value);
std::string JniTypeOf(JavaType type);
// "(" + argument descriptors + ")" + result descriptor.
std::string DeriveSignature(const std::vector<JavaValue>& args, JavaType result);
// Human-readable form for messages and call logs.
std::string ToString(const JavaValue& value);

// Typed read of a call's result; a value of another kind throws JavaException
// ("java.lang.ClassCastException"). monostate reads as "" for text and nullptr for objects.
template <class T>
T JavaValueAs(const JavaValue& value);

class JavaRuntime {
public:
    virtual ~JavaRuntime() = default;
    virtual bool HasClass(std::string_view className) const = 0;
    virtual bool HasStaticMethod(std::string_view className, std::string_view name,
                                 std::string_view signature) const = 0;
    virtual bool HasMethod(std::string_view className, std::string_view name,
                           std::string_view signature) const = 0;
    // Calls throw JavaException for an unknown class or method and pass on what the method throws.
    virtual JavaValue CallStatic(std::string_view className, std::string_view name,
                                 std::string_view signature, const std::vector<JavaValue>& args) = 0;
    virtual JavaValue CallMethod(const JavaObjectRef& self, std::string_view name, std::string_view signature,
                                 const std::vector<JavaValue>& args) = 0;
    virtual JavaValue GetStaticField(std::string_view className, std::string_view name) const = 0;
};

// No Java at all: no class exists; calls throw java.lang.ClassNotFoundException.
class NullJavaRuntime final : public JavaRuntime {
public:
    bool HasClass(std::string_view) const override { return false; }
    bool HasStaticMethod(std::string_view, std::string_view, std::string_view) const override {
        return false;
    }
    bool HasMethod(std::string_view, std::string_view, std::string_view) const override { return false; }
    JavaValue CallStatic(std::string_view className, std::string_view, std::string_view,
                         const std::vector<JavaValue>&) override;
    JavaValue CallMethod(const JavaObjectRef& self, std::string_view, std::string_view,
                         const std::vector<JavaValue>&) override;
    JavaValue GetStaticField(std::string_view className, std::string_view) const override;
};

// Scriptable stand-in. Define classes with static and instance methods keyed by name and signature;
// every call made through the runtime is recorded (class, method, signature, arguments, static?).
class FakeJavaRuntime final : public JavaRuntime {
public:
    using StaticMethod = std::function<JavaValue(const std::vector<JavaValue>& args)>;
    using InstanceMethod = std::function<JavaValue(JavaObject& self, const std::vector<JavaValue>& args)>;

    class ClassDef {
    public:
        ClassDef& Static(std::string name, std::string signature, StaticMethod method);
        ClassDef& Method(std::string name, std::string signature, InstanceMethod method);
        ClassDef& StaticField(std::string name, JavaValue value);

    private:
        friend class FakeJavaRuntime;
        std::map<std::pair<std::string, std::string>, StaticMethod, std::less<>> statics_;
        std::map<std::pair<std::string, std::string>, InstanceMethod, std::less<>> methods_;
        std::map<std::string, JavaValue, std::less<>> fields_;
    };

    struct Call {
        std::string className;
        std::string method;
        std::string signature;
        std::vector<JavaValue> args;
        bool isStatic = true;
    };

    // Defines the class (or returns the existing definition) for scripting.
    ClassDef& Define(const std::string& className);
    // A new object of a defined (or not yet defined) class.
    JavaObjectRef NewObject(const std::string& className);

    const std::vector<Call>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // Calls of one method (any class), in order.
    std::vector<Call> CallsOf(std::string_view method) const;

    bool HasClass(std::string_view className) const override;
    bool HasStaticMethod(std::string_view className, std::string_view name,
                         std::string_view signature) const override;
    bool HasMethod(std::string_view className, std::string_view name,
                   std::string_view signature) const override;
    JavaValue CallStatic(std::string_view className, std::string_view name, std::string_view signature,
                         const std::vector<JavaValue>& args) override;
    JavaValue CallMethod(const JavaObjectRef& self, std::string_view name, std::string_view signature,
                         const std::vector<JavaValue>& args) override;
    JavaValue GetStaticField(std::string_view className, std::string_view name) const override;

private:
    const ClassDef* Find(std::string_view className) const;
    std::map<std::string, ClassDef, std::less<>> classes_;
    std::vector<Call> calls_;
};

// The seam: the runtime every proxy uses. nullptr restores the NullJavaRuntime.
void SetJavaRuntime(std::shared_ptr<JavaRuntime> runtime);
JavaRuntime& Runtime();

// Proxy of one Java class, as the interop hands it out. Creating it for an unknown class throws
// java.lang.ClassNotFoundException.
class JavaClass {
public:
    explicit JavaClass(std::string className);
    const std::string& name() const { return name_; }

    // Lookups by name and JNI signature; false when there is no such method.
    bool GetStaticMethodID(std::string_view method, std::string_view signature) const;
    bool GetMethodID(std::string_view method, std::string_view signature) const;

    // Static call with the signature derived from the arguments and the declared result kind.
    JavaValue CallStatic(std::string_view method, JavaType result,
                         const std::vector<JavaValue>& args = {}) const;
    // Static call by exact signature.
    JavaValue CallStaticSig(std::string_view method, std::string_view signature,
                            const std::vector<JavaValue>& args) const;
    template <class T>
    T CallStatic(std::string_view method, const std::vector<JavaValue>& args = {}) const;

    JavaValue GetStatic(std::string_view field) const;

private:
    std::string name_;
};

// Proxy of one Java object.
class JavaInstance {
public:
    JavaInstance() = default;
    explicit JavaInstance(JavaObjectRef object) : object_(std::move(object)) {}
    bool IsNull() const { return !object_; }
    const JavaObjectRef& object() const { return object_; }

    // Throws java.lang.NullPointerException on a null object.
    JavaValue Call(std::string_view method, JavaType result, const std::vector<JavaValue>& args = {}) const;
    template <class T>
    T Call(std::string_view method, const std::vector<JavaValue>& args = {}) const;
    JavaValue Get(std::string_view field) const;

private:
    JavaObjectRef object_;
};

// Messages from Java to a named scene object: Java posts (from any thread), the engine delivers them
// on the main thread, once per frame, to every receiver registered under that object's name. A
// receiver handles a method name with one text argument; a message nobody handles is logged as a
// warning and dropped.
class JavaMessages {
public:
    using NameOf = std::function<std::string()>;
    using Handler = std::function<bool(const std::string& method, const std::string& text)>;

    static void Post(std::string objectName, std::string method, std::string text);
    // Delivers what was posted before the call; returns how many messages were delivered.
    static size_t Deliver();
    static size_t Pending();

    // The receiver's object name is asked at delivery time (objects can be renamed).
    static int AddReceiver(NameOf objectName, Handler handler);
    static void RemoveReceiver(int id);

    static void Reset();  // tests
};

// ---- template members ----

template <class T>
constexpr JavaType JavaTypeOf() {
    if constexpr (std::is_same_v<T, void>)
        return JavaType::Void;
    else if constexpr (std::is_same_v<T, bool>)
        return JavaType::Boolean;
    else if constexpr (std::is_same_v<T, int32_t>)
        return JavaType::Int;
    else if constexpr (std::is_same_v<T, int64_t>)
        return JavaType::Long;
    else if constexpr (std::is_same_v<T, float>)
        return JavaType::Float;
    else if constexpr (std::is_same_v<T, double>)
        return JavaType::Double;
    else if constexpr (std::is_same_v<T, std::string>)
        return JavaType::String;
    else
        return JavaType::Object;
}

template <class T>
T JavaClass::CallStatic(std::string_view method, const std::vector<JavaValue>& args) const {
    if constexpr (std::is_same_v<T, void>) {
        CallStatic(method, JavaType::Void, args);
    } else {
        return JavaValueAs<T>(CallStatic(method, JavaTypeOf<T>(), args));
    }
}

template <class T>
T JavaInstance::Call(std::string_view method, const std::vector<JavaValue>& args) const {
    if constexpr (std::is_same_v<T, void>) {
        Call(method, JavaType::Void, args);
    } else {
        return JavaValueAs<T>(Call(method, JavaTypeOf<T>(), args));
    }
}

}  // namespace engine::android
