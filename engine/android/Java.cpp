// Java: runtimes, proxies and the message queue of the headless Java interop.
#include "engine/android/Java.h"

#include <deque>
#include <sstream>

#include "engine/core/Debug.h"

namespace engine::android {

namespace {

const char* KindName(const JavaValue& v) {
    switch (v.index()) {
        case 0:
            return "null";
        case 1:
            return "boolean";
        case 2:
            return "int";
        case 3:
            return "long";
        case 4:
            return "float";
        case 5:
            return "double";
        case 6:
            return "java.lang.String";
        default:
            return "java.lang.Object";
    }
}

std::string Key(std::string_view a, std::string_view b) {
    std::string k(a);
    k += '.';
    k += b;
    return k;
}

}  // namespace

std::string JniTypeOf(const JavaValue& value) {
    switch (value.index()) {
        case 1:
            return "Z";
        case 2:
            return "I";
        case 3:
            return "J";
        case 4:
            return "F";
        case 5:
            return "D";
        case 7:
            return "Ljava/lang/Object;";
        default:
            return "Ljava/lang/String;";  // text, and null (passed as a null string)
    }
}

std::string JniTypeOf(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "V";
        case JavaType::Boolean:
            return "Z";
        case JavaType::Int:
            return "I";
        case JavaType::Long:
            return "J";
        case JavaType::Float:
            return "F";
        case JavaType::Double:
            return "D";
        case JavaType::String:
            return "Ljava/lang/String;";
        case JavaType::Object:
            return "Ljava/lang/Object;";
    }
    return "V";
}

std::string DeriveSignature(const std::vector<JavaValue>& args, JavaType result) {
    std::string sig = "(";
    for (const auto& a : args) sig += JniTypeOf(a);
    sig += ')';
    sig += JniTypeOf(result);
    return sig;
}

std::string ToString(const JavaValue& value) {
    std::ostringstream out;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out << "null";
            else if constexpr (std::is_same_v<T, bool>)
                out << (v ? "true" : "false");
            else if constexpr (std::is_same_v<T, std::string>)
                out << '"' << v << '"';
            else if constexpr (std::is_same_v<T, JavaObjectRef>)
                out << (v ? v->className : "null") << "@object";
            else
                out << v;
        },
        value);
    return out.str();
}

template <class T>
T JavaValueAs(const JavaValue& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (std::holds_alternative<std::monostate>(value)) return {};
    } else if constexpr (std::is_same_v<T, JavaObjectRef>) {
        if (std::holds_alternative<std::monostate>(value)) return nullptr;
    }
    if (const T* v = std::get_if<T>(&value)) return *v;
    throw JavaException("java.lang.ClassCastException", std::string("result is ") + KindName(value));
}

template bool JavaValueAs<bool>(const JavaValue&);
template int32_t JavaValueAs<int32_t>(const JavaValue&);
template int64_t JavaValueAs<int64_t>(const JavaValue&);
template float JavaValueAs<float>(const JavaValue&);
template double JavaValueAs<double>(const JavaValue&);
template std::string JavaValueAs<std::string>(const JavaValue&);
template JavaObjectRef JavaValueAs<JavaObjectRef>(const JavaValue&);

// ---- NullJavaRuntime ----

JavaValue NullJavaRuntime::CallStatic(std::string_view className, std::string_view, std::string_view,
                                      const std::vector<JavaValue>&) {
    throw JavaException("java.lang.ClassNotFoundException", std::string(className));
}

JavaValue NullJavaRuntime::CallMethod(const JavaObjectRef& self, std::string_view, std::string_view,
                                      const std::vector<JavaValue>&) {
    throw JavaException("java.lang.ClassNotFoundException", self ? self->className : std::string("null"));
}

JavaValue NullJavaRuntime::GetStaticField(std::string_view className, std::string_view) const {
    throw JavaException("java.lang.ClassNotFoundException", std::string(className));
}

// ---- FakeJavaRuntime ----

FakeJavaRuntime::ClassDef& FakeJavaRuntime::ClassDef::Static(std::string name, std::string signature,
                                                             StaticMethod method) {
    statics_[{std::move(name), std::move(signature)}] = std::move(method);
    return *this;
}

FakeJavaRuntime::ClassDef& FakeJavaRuntime::ClassDef::Method(std::string name, std::string signature,
                                                             InstanceMethod method) {
    methods_[{std::move(name), std::move(signature)}] = std::move(method);
    return *this;
}

FakeJavaRuntime::ClassDef& FakeJavaRuntime::ClassDef::StaticField(std::string name, JavaValue value) {
    fields_[std::move(name)] = std::move(value);
    return *this;
}

FakeJavaRuntime::ClassDef& FakeJavaRuntime::Define(const std::string& className) {
    return classes_[className];
}

JavaObjectRef FakeJavaRuntime::NewObject(const std::string& className) {
    auto obj = std::make_shared<JavaObject>();
    obj->className = className;
    return obj;
}

std::vector<FakeJavaRuntime::Call> FakeJavaRuntime::CallsOf(std::string_view method) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

const FakeJavaRuntime::ClassDef* FakeJavaRuntime::Find(std::string_view className) const {
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

bool FakeJavaRuntime::HasClass(std::string_view className) const {
    return Find(className) != nullptr;
}

bool FakeJavaRuntime::HasStaticMethod(std::string_view className, std::string_view name,
                                      std::string_view signature) const {
    const ClassDef* c = Find(className);
    return c && c->statics_.count(std::make_pair(std::string(name), std::string(signature)));
}

bool FakeJavaRuntime::HasMethod(std::string_view className, std::string_view name,
                                std::string_view signature) const {
    const ClassDef* c = Find(className);
    return c && c->methods_.count(std::make_pair(std::string(name), std::string(signature)));
}

JavaValue FakeJavaRuntime::CallStatic(std::string_view className, std::string_view name,
                                      std::string_view signature, const std::vector<JavaValue>& args) {
    calls_.push_back({std::string(className), std::string(name), std::string(signature), args, true});
    const ClassDef* c = Find(className);
    if (!c) throw JavaException("java.lang.ClassNotFoundException", std::string(className));
    auto it = c->statics_.find(std::make_pair(std::string(name), std::string(signature)));
    if (it == c->statics_.end())
        throw JavaException("java.lang.NoSuchMethodError",
                            "static " + Key(className, name) + std::string(signature));
    StaticMethod method = it->second;  // the method may redefine the class while it runs
    return method(args);
}

JavaValue FakeJavaRuntime::CallMethod(const JavaObjectRef& self, std::string_view name,
                                      std::string_view signature, const std::vector<JavaValue>& args) {
    if (!self)
        throw JavaException("java.lang.NullPointerException", "call of " + std::string(name) + " on null");
    calls_.push_back({self->className, std::string(name), std::string(signature), args, false});
    const ClassDef* c = Find(self->className);
    if (!c) throw JavaException("java.lang.ClassNotFoundException", self->className);
    auto it = c->methods_.find(std::make_pair(std::string(name), std::string(signature)));
    if (it == c->methods_.end())
        throw JavaException("java.lang.NoSuchMethodError",
                            Key(self->className, name) + std::string(signature));
    InstanceMethod method = it->second;
    return method(*self, args);
}

JavaValue FakeJavaRuntime::GetStaticField(std::string_view className, std::string_view name) const {
    const ClassDef* c = Find(className);
    if (!c) throw JavaException("java.lang.ClassNotFoundException", std::string(className));
    auto it = c->fields_.find(name);
    if (it == c->fields_.end()) throw JavaException("java.lang.NoSuchFieldError", Key(className, name));
    return it->second;
}

// ---- seam ----

namespace {
std::shared_ptr<JavaRuntime>& CurrentRuntime() {
    static std::shared_ptr<JavaRuntime> runtime = std::make_shared<NullJavaRuntime>();
    return runtime;
}
}  // namespace

void SetJavaRuntime(std::shared_ptr<JavaRuntime> runtime) {
    CurrentRuntime() = runtime ? std::move(runtime) : std::make_shared<NullJavaRuntime>();
}

JavaRuntime& Runtime() {
    return *CurrentRuntime();
}

// ---- proxies ----

JavaClass::JavaClass(std::string className) : name_(std::move(className)) {
    if (!Runtime().HasClass(name_)) throw JavaException("java.lang.ClassNotFoundException", name_);
}

bool JavaClass::GetStaticMethodID(std::string_view method, std::string_view signature) const {
    return Runtime().HasStaticMethod(name_, method, signature);
}

bool JavaClass::GetMethodID(std::string_view method, std::string_view signature) const {
    return Runtime().HasMethod(name_, method, signature);
}

JavaValue JavaClass::CallStatic(std::string_view method, JavaType result,
                                const std::vector<JavaValue>& args) const {
    return Runtime().CallStatic(name_, method, DeriveSignature(args, result), args);
}

JavaValue JavaClass::CallStaticSig(std::string_view method, std::string_view signature,
                                   const std::vector<JavaValue>& args) const {
    return Runtime().CallStatic(name_, method, signature, args);
}

JavaValue JavaClass::GetStatic(std::string_view field) const {
    return Runtime().GetStaticField(name_, field);
}

JavaValue JavaInstance::Call(std::string_view method, JavaType result,
                             const std::vector<JavaValue>& args) const {
    if (!object_)
        throw JavaException("java.lang.NullPointerException", "call of " + std::string(method) + " on null");
    return Runtime().CallMethod(object_, method, DeriveSignature(args, result), args);
}

JavaValue JavaInstance::Get(std::string_view field) const {
    if (!object_)
        throw JavaException("java.lang.NullPointerException", "field " + std::string(field) + " of null");
    auto it = object_->fields.find(field);
    if (it == object_->fields.end())
        throw JavaException("java.lang.NoSuchFieldError", Key(object_->className, field));
    return it->second;
}

// ---- messages ----

namespace {
struct Message {
    std::string objectName, method, text;
};
struct Receiver {
    int id;
    JavaMessages::NameOf name;
    JavaMessages::Handler handler;
};
struct MessageState {
    std::mutex mutex;  // Java threads post
    std::deque<Message> queue;
    std::vector<Receiver> receivers;  // main thread only
    int nextId = 1;
};
MessageState& Messages() {
    static MessageState state;
    return state;
}
}  // namespace

void JavaMessages::Post(std::string objectName, std::string method, std::string text) {
    auto& s = Messages();
    std::lock_guard lock(s.mutex);
    s.queue.push_back({std::move(objectName), std::move(method), std::move(text)});
}

size_t JavaMessages::Deliver() {
    auto& s = Messages();
    std::deque<Message> batch;
    {
        std::lock_guard lock(s.mutex);
        batch.swap(s.queue);
    }
    for (const auto& m : batch) {
        bool handled = false;
        // A handler may add or remove receivers: walk a copy.
        std::vector<Receiver> receivers = s.receivers;
        for (const auto& r : receivers) {
            if (r.name && r.name() == m.objectName && r.handler && r.handler(m.method, m.text))
                handled = true;
        }
        if (!handled)
            Debug::LogWarning("SendMessage: object " + m.objectName + " has no receiver for " + m.method);
    }
    return batch.size();
}

size_t JavaMessages::Pending() {
    auto& s = Messages();
    std::lock_guard lock(s.mutex);
    return s.queue.size();
}

int JavaMessages::AddReceiver(NameOf objectName, Handler handler) {
    auto& s = Messages();
    int id = s.nextId++;
    s.receivers.push_back({id, std::move(objectName), std::move(handler)});
    return id;
}

void JavaMessages::RemoveReceiver(int id) {
    auto& r = Messages().receivers;
    std::erase_if(r, [id](const Receiver& x) { return x.id == id; });
}

void JavaMessages::Reset() {
    auto& s = Messages();
    {
        std::lock_guard lock(s.mutex);
        s.queue.clear();
    }
    s.receivers.clear();
}

}  // namespace engine::android
