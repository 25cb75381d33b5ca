// Type: the engine's runtime class descriptor for objects, so that loads can take "the class of
// asset wanted" as an argument. Each C++ class has one Type (Type::Of<T>()), with its short class
// name, its base class's Type and an instance-of test (the object is a T or derives from T).
// The base chain follows TypeBase<T> (Object for everything not listed); it is used for
// IsAssignableFrom / IsSubclassOf only; IsInstanceOfType uses the C++ class itself.
// Does not create objects; bundles decide what they make from their own asset kinds.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace engine {

template <class T>
struct TypeBase {
    using type = Object;
};
template <>
struct TypeBase<Object> {
    using type = void;
};
template <>
struct TypeBase<Transform> {
    using type = Component;
};

class Type {
public:
    template <class T>
        requires std::is_base_of_v<Object, T>
    static const Type& Of() {
        static const Type type(ShortName(typeid(T).name()), BaseOf<T>(),
                               [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; });
        return type;
    }

    const std::string& name() const { return name_; }
    const Type* base() const { return base_; }

    // The object is of this class or of a class derived from it (null objects are not).
    bool IsInstanceOfType(const Object* object) const { return object != nullptr && test_(object); }
    bool IsInstanceOfType(const Ref<Object>& object) const { return IsInstanceOfType(object.get()); }
    // other is this type or derives from it (along the TypeBase chain).
    bool IsAssignableFrom(const Type& other) const;
    bool IsSubclassOf(const Type& other) const { return this != &other && other.IsAssignableFrom(*this); }

    bool operator==(const Type& other) const { return this == &other; }

    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

private:
    using Test = bool (*)(const Object*);
    Type(std::string name, const Type* base, Test test) : name_(std::move(name)), base_(base), test_(test) {}
    template <class T>
    static const Type* BaseOf() {
        using B = typename TypeBase<T>::type;
        if constexpr (std::is_void_v<B>) {
            return nullptr;
        } else {
            return &Of<B>();
        }
    }
    static std::string ShortName(const char* mangled);

    std::string name_;
    const Type* base_;
    Test test_;
};

}  // namespace engine
