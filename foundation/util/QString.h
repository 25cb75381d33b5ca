// QString: composite formatting and concatenation into one process-wide builder, and a second
// process-wide builder handed out emptied. Format and Concat are guarded by a lock (log drains
// may format off the main thread); GetShareStringBuilder is main-thread only: the caller appends
// and reads it before the next call.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/util/FormatArg.h"

namespace angler {

class QString {
public:
    // An empty format gives an empty text; a malformed one throws FormatException.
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
    static std::string Concat(std::string_view a, std::string_view b);
    static std::string Concat(std::string_view a, std::string_view b, std::string_view c);
    // The shared builder, emptied; the same object on every call.
    static std::string& GetShareStringBuilder();
};

}  // namespace angler
