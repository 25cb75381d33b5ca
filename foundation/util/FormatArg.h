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
    FormatArg(bool v) : v_(v) {}
    FormatArg(char c) : v_(static_cast<char32_t>(static_cast<unsigned char>(c))) {}
    FormatArg(char32_t c) : v_(c) {}
    template <detail::PlainInteger T>
    FormatArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            v_ = static_cast<int64_t>(v);
        } else {
            v_ = static_cast<uint64_t>(v);
        }
        intBytes_ = static_cast<uint8_t>(sizeof(T));
    }
    FormatArg(float v) : v_(v) {}
    FormatArg(double v) : v_(v) {}
    FormatArg(long double v) : v_(static_cast<double>(v)) {}
    FormatArg(const char* s) {
        if (s != nullptr) v_ = std::string(s);
    }
    FormatArg(std::string_view s) : v_(std::string(s)) {}
    FormatArg(const std::string& s) : v_(s) {}
    FormatArg(std::string&& s) : v_(std::move(s)) {}
    FormatArg(const DateTime& t) : v_(t) {}
    FormatArg(ExceptionText e) : v_(std::move(e)) {}
    template <class E>
        requires std::derived_from<std::remove_cvref_t<E>, std::exception>
    FormatArg(const E& e) : v_(ExceptionText{DescribeException(e)}) {}
    FormatArg(const std::exception_ptr& e) : v_(ExceptionText{DescribeException(e)}) {}
    template <class E>
        requires std::is_enum_v<E>
    FormatArg(E e) : FormatArg(static_cast<std::underlying_type_t<E>>(e)) {}
    template <class T>
        requires(detail::HasToStringMember<T> && !std::derived_from<T, std::exception> &&
                 !std::same_as<T, FormatArg>)
    FormatArg(const T& t) : v_(std::string(t.ToString())) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }

    bool AsBool() const { return std::get<bool>(v_); }
    int64_t AsInt() const { return std::get<int64_t>(v_); }
    uint64_t AsUInt() const { return std::get<uint64_t>(v_); }
    float AsFloat() const { return std::get<float>(v_); }
    double AsDouble() const { return std::get<double>(v_); }
    char32_t AsChar() const { return std::get<char32_t>(v_); }
    const std::string& AsText() const { return std::get<std::string>(v_); }
    const DateTime& AsDateTime() const { return std::get<DateTime>(v_); }
    const std::string& AsExceptionText() const { return std::get<ExceptionText>(v_).text; }

    // Width in bytes of the integer type it came from (hex of negative numbers uses it).
    int IntBytes() const { return intBytes_; }

    // The argument as "{0}" would write it (no format part, no alignment).
    std::string ToString() const;

    bool operator==(const FormatArg&) const = default;

private:
    std::variant<std::monostate, bool, int64_t, uint64_t, float, double, char32_t, std::string, DateTime,
                 ExceptionText>
        v_;
    uint8_t intBytes_ = 8;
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
