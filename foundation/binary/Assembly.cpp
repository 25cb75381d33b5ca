#include "foundation/binary/Assembly.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace angler {
namespace {

std::string Demangle(const char* mangled) {
    int status = 0;
    char* p = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string s = (status == 0 && p) ? p : mangled;
    std::free(p);
    return s;
}

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::unique_ptr<Type>> byId;
    std::map<std::string, const Type*, std::less<>> byFullName;  // every known type
    std::map<std::string, const Type*, std::less<>> cache;       // names looked up or registered
};

Registry& R() {
    static Registry* r = new Registry;  // lives for the process; types are referenced from statics
    return *r;
}

}  // namespace

struct TypeRegistryAccess {
    static Type* Make(const std::type_info& info) { return new Type(info); }
};

Type::Type(const std::type_info& info) : id_(info), fullName_(Demangle(info.name())) {
    // Simple name: after the last "::" outside template arguments.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < fullName_.size(); ++i) {
        char c = fullName_[i];
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (depth == 0 && c == ':' && i + 1 < fullName_.size() && fullName_[i + 1] == ':') start = i + 2;
    }
    name_ = fullName_.substr(start);
}

Type& Type::Intern(const std::type_info& info) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byId.find(std::type_index(info));
    if (it != r.byId.end()) return *it->second;
    std::unique_ptr<Type> t(TypeRegistryAccess::Make(info));
    Type& ref = *t;
    r.byFullName.emplace(ref.fullName_, &ref);
    r.byId.emplace(std::type_index(info), std::move(t));
    return ref;
}

const Type& Type::FromIndex(const std::type_info& info) { return Intern(info); }

void Type::Describe(bool isReference, bool isAbstract, ReferenceFactory factory) {
    isReference_.store(isReference);
    isAbstract_.store(isAbstract);
    factory_.store(factory);
}

std::shared_ptr<IReference> Type::CreateReference() const {
    ReferenceFactory f = factory_.load();
    if (f == nullptr)
        throw std::invalid_argument("Type '" + fullName_ +
                                    "' is not a concrete IReference type with a no-argument constructor.");
    return f();
}

namespace GameEngine::Utility {

void Assembly::AddName(const Type& type, std::string_view alias) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.cache.emplace(type.FullName(), &type);
    r.cache.emplace(type.Name(), &type);
    if (!alias.empty()) r.cache.emplace(std::string(alias), &type);
}

const Type* Assembly::GetType(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& r = R();
    std::lock_guard lock(r.mutex);
    if (auto it = r.cache.find(name); it != r.cache.end()) return it->second;
    const Type* found = nullptr;
    if (auto it = r.byFullName.find(name); it != r.byFullName.end()) {
        found = it->second;
    } else if (auto it2 = r.byFullName.find("angler::" + std::string(name)); it2 != r.byFullName.end()) {
        found = it2->second;
    }
    if (found) r.cache.emplace(std::string(name), found);
    return found;
}

}  // namespace GameEngine::Utility
}  // namespace angler
