// Type and GameEngine::Utility::Assembly: the system's run-time type objects and the lookup of a
// type by its name. A Type knows its names, its C++ identity and, for concrete IReference classes
// with a no-argument constructor, how to create an instance (what the reference pool and the helper
// factories need). Types are known once Type::Get<T>() or Assembly::Register<T>() has run for them.
// Does not reflect over members; no plugin loading.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "foundation/pool/IReference.h"

namespace angler {

class Type {
public:
    using ReferenceFactory = std::shared_ptr<IReference> (*)();

    // The one Type of T (created on first call; thread-safe).
    template <class T>
    static const Type& Get();
    // The Type of an object's exact run-time type (one without a factory when T was never named).
    static const Type& Of(const IReference& object) { return FromIndex(typeid(object)); }
    static const Type& FromIndex(const std::type_info& info);

    const std::string& FullName() const { return fullName_; }  // "angler::DownloadTask"
    const std::string& Name() const { return name_; }          // "DownloadTask"
    std::type_index Id() const { return id_; }
    bool IsReference() const { return isReference_.load(); }
    bool IsAbstract() const { return isAbstract_.load(); }
    // True when instances can be made without arguments and are IReference objects.
    bool CanCreateReference() const { return factory_.load() != nullptr; }
    // A new instance; std::invalid_argument naming the type when it cannot be created.
    std::shared_ptr<IReference> CreateReference() const;

    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

private:
    explicit Type(const std::type_info& info);
    static Type& Intern(const std::type_info& info);
    void Describe(bool isReference, bool isAbstract, ReferenceFactory factory);

    std::type_index id_;
    std::string fullName_;
    std::string name_;
    std::atomic<bool> isReference_{false};
    std::atomic<bool> isAbstract_{false};
    std::atomic<ReferenceFactory> factory_{nullptr};

    friend struct TypeRegistryAccess;
};

template <class T>
const Type& Type::Get() {
    static const Type& type = [] () -> const Type& {
        Type& t = Intern(typeid(T));
        constexpr bool isRef = std::is_base_of_v<IReference, T>;
        constexpr bool isAbstract = std::is_abstract_v<T>;
        ReferenceFactory factory = nullptr;
        if constexpr (isRef && !isAbstract && std::is_default_constructible_v<T>) {
            factory = []() -> std::shared_ptr<IReference> { return std::make_shared<T>(); };
        }
        t.Describe(isRef, isAbstract, factory);
        return t;
    }();
    return type;
}

namespace GameEngine::Utility {

class Assembly {
public:
    // Makes T findable by its full name, its simple name and any extra alias.
    template <class T>
    static const Type& Register(std::string_view alias = {}) {
        const Type& t = Type::Get<T>();
        AddName(t, alias);
        return t;
    }
    // Cache first (ordinal, case-sensitive), then every known type by full name, then by
    // "angler::" + name; the first hit is cached. None: nullptr, nothing cached.
    static const Type* GetType(std::string_view name);

private:
    static void AddName(const Type& type, std::string_view alias);
};

}  // namespace GameEngine::Utility
}  // namespace angler
