// Type: short class names from the compiler's type names, and the base-chain walk.
#include "engine/asset/Type.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

bool Type::IsAssignableFrom(const Type& other) const {
    for (const Type* t = &other; t != nullptr; t = t->base_) {
        if (t == this) return true;
    }
    return false;
}

std::string Type::ShortName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : mangled;
    size_t cut = full.rfind("::");
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

}  // namespace engine
