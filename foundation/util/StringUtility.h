// StringUtility: composite formatting into a cached per-thread builder, and small text helpers
// (split/trim, bool conversion, first/last character and extension removal, enum by name).
// Each thread gets its own builder (1024 characters reserved) the first time it formats, so any
// thread may call Format. Not script-facing. Enum lookups go through EnumUtils' name tables.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/util/CompositeFormat.h"
#include "foundation/util/EnumUtils.h"
#include "foundation/util/FormatArg.h"

namespace angler {

class StringUtility {
public:
    // Composite format ("{0}", "{1,-8}", "{0:yyyy_MM_dd}", "{2:F2}"...). An empty format throws
    // std::invalid_argument("format") before the builder is touched; a malformed one FormatException.
    static std::string Format(std::string_view format, std::span<const FormatArg> args);
    static std::string Format(std::string_view format, const FormatArgs& args) {
        return Format(format, std::span<const FormatArg>(args));
    }
    template <class... A>
        requires(sizeof...(A) > 0 && !detail::IsArgArray<A...>::value)
    static std::string Format(std::string_view format, A&&... args) {
        const FormatArg arr[] = {FormatArg(std::forward<A>(args))...};
        return Format(format, std::span<const FormatArg>(arr, sizeof...(A)));
    }

    // The composite formatter itself, appending to a caller's buffer (no builder, no empty check).
    static void AppendFormat(std::string& out, std::string_view format, std::span<const FormatArg> args) {
        CompositeFormat::Append(out, format, args);
    }

    // Splits on `separator`, trims each piece (white space), keeps the non-empty ones.
    static std::vector<std::string> StringToStringList(std::string_view text, char separator);
    // The value as a 32-bit integer (text parsed as decimal) > 0. A text that does not parse, or a
    // value out of 32-bit range, throws std::invalid_argument / std::out_of_range.
    static bool StringToBool(const FormatArg& value);
    static std::string RemoveFirstChar(std::string_view text);  // one character (UTF-8 aware)
    static std::string RemoveLastChar(std::string_view text);   // one character (UTF-8 aware)
    static std::string RemoveExtension(std::string_view text);

    // The enumerator named `name`; an unknown name throws std::invalid_argument
    // "Enum {0} is not defined name {1}".
    template <class E>
    static E NameToEnum(std::string_view name) {
        for (const auto& entry : EnumNames<E>::Entries()) {
            if (entry.name == name) return entry.value;
        }
        throw std::invalid_argument(
            Format("Enum {0} is not defined name {1}", std::string_view(EnumNames<E>::TypeName()), name));
    }
};

}  // namespace angler
