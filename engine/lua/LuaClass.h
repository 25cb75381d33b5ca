// LuaClass: host classes exposed to scripts under the global table CS by class name.
// A subsystem describes its classes in a registration function kept beside the class
// (FooLua.cpp: `void RegisterFooLua(engine::lua::Registry& r)`), and the layer that owns the
// subsystem calls Registry::Global().Add(&RegisterFooLua) once at start-up. Registration is
// explicit on purpose: a static registrar object in a static library is dropped by the linker when
// nothing references its file. Every LuaState created afterwards gets CS filled with every class.
//
//   r.Class<MemoryCache>("MemoryCache")
//       .Function("SetValue", &MemoryCache::SetValue)   // CS.MemoryCache.SetValue('k', true)
//       .Property("Count", &MemoryCache::Count)         // CS.MemoryCache.Count (static property)
//       .Method("GetName", &Foo::GetName)               // obj:GetName() on instances
//       .Field("speed", &Foo::speed);                   // obj.speed, read and write
//
// Every call from Lua goes through one trampoline that catches every C++ exception and raises it as
// a Lua error after the C++ frames are gone. Out<T> parameters come back as extra results.
// Registration is main-thread, start-up work; it is not synchronised.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaStack.h"

namespace engine::lua {

class Invoker {
public:
    virtual ~Invoker() = default;
    // Runs with the Lua arguments on the stack; returns the number of results pushed. May throw.
    virtual int Call(lua_State* L) = 0;
    std::string name;     // "Class.Function" or "Class:Method", for messages
    bool hasSelf = false;  // argument 1 is the instance
};

// Runs inv, turning any C++ exception into a Lua error raised after the handler has left.
int SafeInvoke(lua_State* L, Invoker* inv);
// lua_CFunction calling the Invoker* in upvalue 1.
int Trampoline(lua_State* L);

struct ClassInfo {
    struct Entry {
        std::string name;
        std::unique_ptr<Invoker> get;  // the function itself for functions and methods
        std::unique_ptr<Invoker> set;
        lua_CFunction raw = nullptr;   // a raw C function instead of an invoker
    };
    std::string name;  // dotted path below CS, e.g. "GameEngine.Utility"
    std::type_index type = typeid(void);
    const ClassInfo* base = nullptr;
    const ClassInfo* (*resolveBase)() = nullptr;  // for a base registered after this class
    void* (*upcast)(void*) = nullptr;    // this class -> base
    void* (*downcast)(void*) = nullptr;  // base -> this class, nullptr on failure (polymorphic bases)
    // Component types: how GameObject:AddComponent / GetComponent reach them (null when not one).
    engine::Ref<engine::Component> (*addComponent)(engine::GameObject&) = nullptr;
    engine::Ref<engine::Component> (*getComponent)(const engine::GameObject&) = nullptr;
    std::vector<Entry> functions;
    std::vector<Entry> staticProperties;
    std::vector<Entry> methods;
    std::vector<Entry> properties;

    Entry& FindOrAdd(std::vector<Entry>& list, std::string_view entryName);
};

namespace detail {

// Signature of a callable as the binding sees it: member functions take the instance first.
template <class M>
struct CallOperatorTraits;
template <class C, class R, class... A>
struct CallOperatorTraits<R (C::*)(A...)> {
    using Sig = R(A...);
};
template <class C, class R, class... A>
struct CallOperatorTraits<R (C::*)(A...) const> {
    using Sig = R(A...);
};
template <class C, class R, class... A>
struct CallOperatorTraits<R (C::*)(A...) noexcept> {
    using Sig = R(A...);
};
template <class C, class R, class... A>
struct CallOperatorTraits<R (C::*)(A...) const noexcept> {
    using Sig = R(A...);
};

template <class F>
struct FnTraits : CallOperatorTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Sig = R(A...);
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> {
    using Sig = R(A...);
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Sig = R(C&, A...);
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> {
    using Sig = R(const C&, A...);
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) noexcept> {
    using Sig = R(C&, A...);
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> {
    using Sig = R(const C&, A...);
};

// How one parameter of a bound function is read from Lua, stored, and passed on.
template <class A>
struct Arg {
    using D = std::remove_cvref_t<A>;
    static constexpr bool kInstance = std::is_class_v<D> && !StackReadable<D>;
    using Store = std::conditional_t<kInstance, D*, D>;
    static constexpr bool kConsumes = true;
    static Store Read(lua_State* L, int idx) {
        if constexpr (kInstance) {
            return ToInstance<D>(L, idx, false);
        } else {
            static_assert(StackReadable<D>, "no Lua conversion for this parameter type");
            return Stack<D>::Get(L, idx);
        }
    }
    static A Pass(Store& s) {
        if constexpr (kInstance) {
            return static_cast<A>(*s);
        } else {
            return static_cast<A>(s);
        }
    }
};
template <class T>
struct Arg<Out<T>&> {
    using Store = Out<T>;
    static constexpr bool kConsumes = false;
    static Store Read(lua_State*, int) { return {}; }
    static Out<T>& Pass(Store& s) { return s; }
};
template <>
struct Arg<lua_State*> {
    using Store = lua_State*;
    static constexpr bool kConsumes = false;
    static Store Read(lua_State* L, int) { return L; }
    static lua_State* Pass(Store& s) { return s; }
};

[[noreturn]] void ThrowArg(const Invoker& inv, int idx, const char* what);

template <class A>
typename Arg<A>::Store ReadArg(lua_State* L, int& next, const Invoker& inv) {
    if constexpr (!Arg<A>::kConsumes) {
        return Arg<A>::Read(L, 0);
    } else {
        int idx = next++;
        try {
            return Arg<A>::Read(L, idx);
        } catch (const LuaArgError& e) {
            ThrowArg(inv, idx, e.what());
        }
    }
}

template <class T>
int PushOut(lua_State*, const T&) {
    return 0;
}
template <class T>
int PushOut(lua_State* L, const Out<T>& o) {
    Stack<T>::Push(L, o.value);
    return 1;
}

template <class R>
int PushResult(lua_State* L, const R& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (IsTuple<D>::value) {
        Stack<D>::Push(L, r);
        return static_cast<int>(std::tuple_size_v<D>);
    } else {
        static_assert(StackPushable<D>, "no Lua conversion for this result type");
        Stack<D>::Push(L, r);
        return 1;
    }
}

template <class F, class Sig>
class FnInvoker;

template <class F, class R, class... A>
class FnInvoker<F, R(A...)> final : public Invoker {
public:
    explicit FnInvoker(F f) : f_(std::move(f)) {}
    int Call(lua_State* L) override {
        [[maybe_unused]] int next = 1;
        // Braced initialisation reads the arguments left to right.
        std::tuple<typename Arg<A>::Store...> args{ReadArg<A>(L, next, *this)...};
        return Run(L, args, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... I>
    int Run(lua_State* L, std::tuple<typename Arg<A>::Store...>& args, std::index_sequence<I...>) {
        int n = 0;
        if constexpr (std::is_void_v<R>) {
            std::invoke(f_, Arg<A>::Pass(std::get<I>(args))...);
        } else {
            decltype(auto) r = std::invoke(f_, Arg<A>::Pass(std::get<I>(args))...);
            n = PushResult(L, r);
        }
        ((n += PushOut(L, std::get<I>(args))), ...);
        return n;
    }
    F f_;
};

template <class F>
std::unique_ptr<Invoker> MakeInvoker(F f, std::string name, bool hasSelf) {
    using Sig = typename FnTraits<std::decay_t<F>>::Sig;
    auto inv = std::make_unique<FnInvoker<std::decay_t<F>, Sig>>(std::move(f));
    inv->name = std::move(name);
    inv->hasSelf = hasSelf;
    return inv;
}

}  // namespace detail

class Registry;

template <class T>
class ClassBuilder {
public:
    ClassBuilder(ClassInfo* info) : info_(info) {}

    // Static function: CS.Class.name(...).
    template <class F>
    ClassBuilder& Function(const char* name, F f) {
        Entry(info_->functions, name).get = detail::MakeInvoker(std::move(f), info_->name + "." + name, false);
        return *this;
    }
    // Static function written against the C API (arguments and results on the Lua stack). It may
    // raise Lua errors but must not hold C++ objects with destructors across them.
    ClassBuilder& RawFunction(const char* name, lua_CFunction fn) {
        Entry(info_->functions, name).raw = fn;
        return *this;
    }
    // Static property: CS.Class.name reads get(); assignment calls set(value) when given.
    template <class G>
    ClassBuilder& Property(const char* name, G get) {
        Entry(info_->staticProperties, name).get = detail::MakeInvoker(std::move(get), info_->name + "." + name, false);
        return *this;
    }
    template <class G, class S>
    ClassBuilder& Property(const char* name, G get, S set) {
        auto& e = Entry(info_->staticProperties, name);
        e.get = detail::MakeInvoker(std::move(get), info_->name + "." + name, false);
        e.set = detail::MakeInvoker(std::move(set), info_->name + "." + name, false);
        return *this;
    }
    // Static variable as a read-write static property.
    template <class V>
    ClassBuilder& Variable(const char* name, V* var) {
        return Property(name, [var]() -> V { return *var; }, [var](V v) { *var = std::move(v); });
    }
    // Instance method: obj:name(...); f takes the instance first (member function or callable(T&, ...)).
    template <class F>
    ClassBuilder& Method(const char* name, F f) {
        Entry(info_->methods, name).get = detail::MakeInvoker(std::move(f), info_->name + ":" + name, true);
        return *this;
    }
    // Instance property: obj.name reads get(obj); assignment calls set(obj, value) when given.
    template <class G>
    ClassBuilder& InstanceProperty(const char* name, G get) {
        Entry(info_->properties, name).get = detail::MakeInvoker(std::move(get), info_->name + "." + name, true);
        return *this;
    }
    template <class G, class S>
    ClassBuilder& InstanceProperty(const char* name, G get, S set) {
        auto& e = Entry(info_->properties, name);
        e.get = detail::MakeInvoker(std::move(get), info_->name + "." + name, true);
        e.set = detail::MakeInvoker(std::move(set), info_->name + "." + name, true);
        return *this;
    }
    // Data member as a read-write instance property.
    template <class M, class C>
    ClassBuilder& Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "Field needs a data member of the class or a base");
        return InstanceProperty(
            name, [member](const T& self) -> M { return self.*member; },
            [member](T& self, M v) { self.*member = std::move(v); });
    }
    // Declares B as the registered base class: B's methods and properties apply to T's instances.
    template <class B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>, "Base<B>() needs B to be a base class of T");
        info_->base = ClassOf<B>::info;
        info_->resolveBase = [] { return ClassOf<B>::info; };
        info_->upcast = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        if constexpr (std::is_polymorphic_v<B>) {
            info_->downcast = [](void* p) -> void* { return dynamic_cast<T*>(static_cast<B*>(p)); };
        }
        return *this;
    }

    // Marks T as a component type: scripts can then write go:AddComponent(CS.T) (when T is
    // default-constructible) and go:GetComponent(CS.T) (also with the class name as text).
    ClassBuilder& ComponentType() {
        static_assert(std::is_base_of_v<engine::Component, T>, "ComponentType() needs a component class");
        if constexpr (std::is_default_constructible_v<T> && !std::is_same_v<T, engine::Transform> &&
                      !std::is_abstract_v<T>) {
            info_->addComponent = [](engine::GameObject& g) -> engine::Ref<engine::Component> {
                return g.AddComponent<T>();
            };
        }
        info_->getComponent = [](const engine::GameObject& g) -> engine::Ref<engine::Component> {
            return g.GetComponent<T>();
        };
        return *this;
    }

    const ClassInfo* info() const { return info_; }

private:
    ClassInfo::Entry& Entry(std::vector<ClassInfo::Entry>& list, const char* name) {
        return info_->FindOrAdd(list, name);
    }
    ClassInfo* info_;
};

class Registry {
public:
    using RegisterFn = void (*)(Registry&);

    static Registry& Global();

    // Describes (or extends) the class at the dotted path below CS. T is the C++ type of its
    // instances; a class with only static members may use any tag type.
    template <class T>
    ClassBuilder<T> Class(std::string dottedName) {
        ClassInfo* info = FindOrCreate(dottedName, typeid(T));
        if constexpr (!std::is_void_v<T>) ClassOf<std::remove_cv_t<T>>::info = info;
        return ClassBuilder<T>(info);
    }

    // Runs fn once per process; adding the same function again does nothing.
    void Add(RegisterFn fn);
    const ClassInfo* Find(std::string_view dottedName) const;
    const ClassInfo* FindByType(const std::type_info& type) const;
    size_t ClassCount() const { return classes_.size(); }

    // Fills CS (and the binding's helper table) in a new state. Called by LuaState.
    void InstallAll(lua_State* L);

private:
    ClassInfo* FindOrCreate(const std::string& name, const std::type_info& type);
    std::deque<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, ClassInfo*> byName_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
    std::vector<RegisterFn> ran_;
};

// A host class given by a script: its class table (CS.Name) or its dotted name as text.
struct HostClass {
    const ClassInfo* info = nullptr;
};
HostClass ToHostClass(lua_State* L, int idx);  // throws LuaArgError

template <>
struct Stack<HostClass> {
    static HostClass Get(lua_State* L, int idx) { return ToHostClass(L, idx); }
};

// Name of the global table that holds the binding's helpers for scripts:
//   binding.setpeer(obj, t)  attaches table t to host object obj as its user value (nil removes it)
//   binding.getpeer(obj)     the attached table or nil
//   binding.isnull(v)        true for nil and for a host object that is destroyed
//   binding.typename(v)      the registered class name of a host object, else Lua's type name
// Fields missing on a host object are looked up in its attached table, and assignments to names
// that are not properties go there too.
inline constexpr const char* kHelperTable = "binding";

// C++ forms of the same helpers. Attach expects the object at objIdx; throws LuaArgError if it is
// not a host object.
void SetPeer(lua_State* L, int objIdx, const LuaTable& peer);
LuaTable GetPeer(lua_State* L, int objIdx);

}  // namespace engine::lua
