// EnumUtils: names and descriptions of enumerators. C++ has no reflection, so an enum that wants
// names declares them once by specialising EnumNames<E> (TypeName() and Entries(): name, value,
// optional description). ToDescription answers the description, else the name, else the number
// (a flag combination that no single enumerator carries gives its number).
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace angler {

template <class E>
struct EnumEntry {
    std::string_view name;
    E value;
    std::string_view description = {};  // empty: none
};

// Specialise for each enum that needs names:
//   template <> struct EnumNames<Fish> {
//       static std::string_view TypeName() { return "Fish"; }
//       static std::span<const EnumEntry<Fish>> Entries();
//   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    { EnumNames<E>::Entries() };
    { EnumNames<E>::TypeName() } -> std::convertible_to<std::string_view>;
};

namespace Vmx {

class EnumUtils {
public:
    // The value's text form: the enumerator's name when one has this value, else its number.
    template <NamedEnum E>
    static std::string ToText(E value) {
        for (const auto& entry : EnumNames<E>::Entries()) {
            if (entry.value == value) return std::string(entry.name);
        }
        return std::to_string(static_cast<int64_t>(value));
    }

    template <NamedEnum E>
    static std::string ToDescription(E value) {
        for (const auto& entry : EnumNames<E>::Entries()) {
            if (entry.value == value) {
                return std::string(entry.description.empty() ? entry.name : entry.description);
            }
        }
        return std::to_string(static_cast<int64_t>(value));
    }
    template <NamedEnum E>
    static std::string GetEnumDescription(E value) {
        return ToDescription(value);
    }
    // Typed form over the enum's integer value.
    template <NamedEnum E>
    static std::string GetEnumDescription(std::underlying_type_t<E> value) {
        return ToDescription(static_cast<E>(value));
    }
};

}  // namespace Vmx
}  // namespace angler
