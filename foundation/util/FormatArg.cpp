// FormatArg: exception descriptions (demangled type name and message).
#include "foundation/util/FormatArg.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace angler {

namespace {
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return (status == 0 && p) ? std::string(p.get()) : std::string(name);
}
}  // namespace

std::string DescribeException(const std::exception& e) {
    std::string s = Demangle(typeid(e).name());
    s += ": ";
    s += e.what();
    return s;
}

std::string DescribeException(const std::exception_ptr& e) {
    if (!e) return "unknown exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return DescribeException(ex);
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace angler
