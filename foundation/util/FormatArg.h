// FormatArg: one argument of a composite format ("{0}", "{1:F2}"...), captured by value so that
// an entry can be formatted later on another thread (the log appenders format asynchronously).
// Holds: nothing (null), bool, signed/unsigned 64-bit integers, float, double, one character,
// text (owned copy), a DateTime, or an exception's full text ("Type: message").
// Does not format by itself: CompositeFormat does (see StringUtility.h).
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/util/DateTime.h"

namespace angler {

// The full text of an exception as logged: the demangled type name, ": ", then what().
struct ExceptionText {
    std::string text;
    bool operator==(const ExceptionText&) const = default;
};

// "Type: message" for an exception; for a foreign or unknown exception "unknown exception".
std::string DescribeException(const std::exception& e);
std::string DescribeException(const std::exception_ptr& e);

namespace detail {
template <class T>
concept HasToStringMember = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept PlainInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                       !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t> &&
                       !std::same_as<T, wchar_t>;
}  // namespace detail

class FormatArg {
public:
    enum class Kind : uint8_t { Null, Bool, Int, UInt, Float, Double, Char, Text, DateTime, Exception };

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : kind_(Kind::Bool) { u_.b = v; }
    FormatArg(char c) : kind_(Kind::Char) { u_.c = static_cast<char32_t>(static_cast<unsigned char>(c)); }
    FormatArg(char32_t c) : kind_(Kind::Char) { u_.c = c; }
    template <detail::PlainInteger T>
    FormatArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int;
            u_.i = static_cast<int64_t>(v);
        } else {
            kind_ = Kind::UInt;
            u_.u = static_cast<uint64_t>(v);
        }
        intBytes_ = static_cast<uint8_t>(sizeof(T));
    }
    FormatArg(float v) : kind_(Kind::Float) { u_.f = v; }
    FormatArg(double v) : kind_(Kind::Double) { u_.d = v; }
    FormatArg(long double v) : kind_(Kind::Double) { u_.d = static_cast<double>(v); }
    FormatArg(const char* s) {
        if (s != nullptr) {
            kind_ = Kind::Text;
            text_ = s;
        }
    }
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(std::string&& s) : kind_(Kind::Text), text_(std::move(s)) {}
    FormatArg(const DateTime& t) : kind_(Kind::DateTime) { u_.t = t; }
    FormatArg(ExceptionText e) : kind_(Kind::Exception), text_(std::move(e.text)) {}
    template <class E>
        requires std::derived_from<std::remove_cvref_t<E>, std::exception>
    FormatArg(const E& e) : kind_(Kind::Exception), text_(DescribeException(e)) {}
    FormatArg(const std::exception_ptr& e) : kind_(Kind::Exception), text_(DescribeException(e)) {}
    template <class E>
        requires std::is_enum_v<E>
    FormatArg(E e) : FormatArg(static_cast<std::underlying_type_t<E>>(e)) {}
    template <class T>
        requires(detail::HasToStringMember<T> && !std::derived_from<T, std::exception> &&
                 !std::same_as<T, FormatArg>)
    FormatArg(const T& t) : kind_(Kind::Text), text_(std::string(t.ToString())) {}

    // Other text-like values (std::filesystem::path...): anything convertible to std::string.
    template <class T>
        requires(std::convertible_to<const T&, std::string> && !std::convertible_to<const T&, std::string_view> &&
                 !std::convertible_to<const T&, const char*> && !detail::HasToStringMember<T> &&
                 !std::same_as<T, FormatArg> && !std::same_as<T, ExceptionText>)
    FormatArg(const T& t) : kind_(Kind::Text), text_(static_cast<std::string>(t)) {}

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    // Reading a kind the argument does not hold throws std::bad_variant_access.
    bool AsBool() const { return Check(Kind::Bool).u_.b; }
    int64_t AsInt() const { return Check(Kind::Int).u_.i; }
    uint64_t AsUInt() const { return Check(Kind::UInt).u_.u; }
    float AsFloat() const { return Check(Kind::Float).u_.f; }
    double AsDouble() const { return Check(Kind::Double).u_.d; }
    char32_t AsChar() const { return Check(Kind::Char).u_.c; }
    const std::string& AsText() const { return Check(Kind::Text).text_; }
    const DateTime& AsDateTime() const { return Check(Kind::DateTime).u_.t; }
    const std::string& AsExceptionText() const { return Check(Kind::Exception).text_; }

    // Width in bytes of the integer type it came from (hex of negative numbers uses it).
    int IntBytes() const { return intBytes_; }

    // The argument as "{0}" would write it (no format part, no alignment).
    std::string ToString() const;

    bool operator==(const FormatArg& o) const;

private:
    const FormatArg& Check(Kind k) const {
        if (kind_ != k) throw std::bad_variant_access();
        return *this;
    }

    // A plain tagged union (cheap to copy even in unoptimised builds) and one text for the text
    // and exception kinds.
    Kind kind_ = Kind::Null;
    uint8_t intBytes_ = 8;
    union Scalar {
        bool b;
        int64_t i;
        uint64_t u;
        float f;
        double d;
        char32_t c;
        DateTime t;
        Scalar() : i(0) {}
    } u_;
    std::string text_;
};

using FormatArgs = std::vector<FormatArg>;

namespace detail {
template <class T>
concept IsExceptionArg = std::derived_from<std::remove_cvref_t<T>, std::exception> ||
                         std::same_as<std::remove_cvref_t<T>, std::exception_ptr> ||
                         std::same_as<std::remove_cvref_t<T>, ExceptionText>;

template <class... A>
struct LastIsException : std::false_type {};
template <class L>
struct LastIsException<L> : std::bool_constant<IsExceptionArg<L>> {};
template <class F, class S, class... R>
struct LastIsException<F, S, R...> : LastIsException<S, R...> {};

// True when the argument pack is one ready-made argument array (passed through unchanged).
template <class... A>
struct IsArgArray : std::false_type {};
template <class A>
struct IsArgArray<A> : std::bool_constant<std::same_as<std::remove_cvref_t<A>, FormatArgs>> {};
}  // namespace detail

}  // namespace angler
