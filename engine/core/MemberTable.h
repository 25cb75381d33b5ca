// MemberTable: members of engine classes reached by name at run time, for callers that must set a
// field or call a method the class does not publish (the 2D light's shape path and mesh rebuild).
// Each class lists its own named members once (Register*, usually on first construction); a lookup
// names an object and a member and searches the table of the object's exact run-time type only, as
// a by-name lookup of non-public instance members does: a subclass does not see its base's
// members, so a caller's "member not found, skip" path is real.
// Fields hold one value type; SetValue with a value of another type throws std::invalid_argument
// naming the member and both types (an invalid argument, like any other).
// Main thread only (registration and lookups alike). Does not: list public API, convert values,
// take method arguments or return values.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

class MemberTable {
public:
    struct Field {
        std::string name;
        std::type_index valueType = typeid(void);
        std::function<void(Object&, const std::any&)> set;  // value already checked
        std::function<std::any(const Object&)> get;

        // Sets the field on `target` (which must be of the type the field was found on).
        void SetValue(Object& target, const std::any& value) const;
        std::any GetValue(const Object& target) const { return get(target); }
    };
    struct Method {
        std::string name;
        std::function<void(Object&)> invoke;
        void Invoke(Object& target) const { invoke(target); }
    };

    // Registration: a class lists its members for its own type T. A second registration of the
    // same name replaces the first.
    template <class T, class V>
    static void RegisterField(std::string name, V T::*member) {
        AddField(typeid(T), Field{std::move(name), typeid(V),
                                  [member](Object& o, const std::any& v) {
                                      static_cast<T&>(o).*member = std::any_cast<const V&>(v);
                                  },
                                  [member](const Object& o) { return std::any(static_cast<const T&>(o).*member); }});
    }
    template <class T>
    static void RegisterMethod(std::string name, void (T::*method)()) {
        AddMethod(typeid(T), Method{std::move(name), [method](Object& o) { (static_cast<T&>(o).*method)(); }});
    }

    // Lookups by the object's run-time type; null when that type lists no such member.
    static const Field* FindField(const Object& target, std::string_view name);
    static const Method* FindMethod(const Object& target, std::string_view name);

private:
    static void AddField(std::type_index type, Field field);
    static void AddMethod(std::type_index type, Method method);
};

}  // namespace engine
