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

bool FormatArg::operator==(const FormatArg& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return u_.b == o.u_.b;
        case Kind::Int: return u_.i == o.u_.i;
        case Kind::UInt: return u_.u == o.u_.u;
        case Kind::Float: return u_.f == o.u_.f;
        case Kind::Double: return u_.d == o.u_.d;
        case Kind::Char: return u_.c == o.u_.c;
        case Kind::DateTime: return u_.t == o.u_.t;
        case Kind::Text:
        case Kind::Exception: return text_ == o.text_;
    }
    return false;
}

}  // namespace angler
