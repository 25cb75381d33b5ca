// CompositeFormat: the one composite formatter of the system ("{index[,alignment][:format]}",
// "{{" and "}}" for literal braces), invariant culture. Used by StringUtility, QString, LogInfo
// and every log line. Formats:
//   integers: D[n] X[n]/x[n] N[n] F[n] E[n] G[n] P[n] R, and custom patterns ("0.00", "#,##0", "000")
//   float/double: F[n] N[n] E[n] G[n] P[n] R, custom patterns; no format = shortest round trip
//   DateTime: custom patterns (yyyy yy MM M MMM MMMM dd d ddd dddd HH H hh h mm m ss s f..fffffff
//             F..FFFFFFF tt t, quoted literals and backslash escapes) and the standard letters
//             d D t T s u o/O g G f F M/m Y/y
//   bool: True/False; text, character and exception text are written as they are; null writes nothing.
// A malformed format or an index without an argument throws FormatException (nothing is half-written
// into `out` beyond what was appended before the fault; callers that need all-or-nothing format into
// a scratch buffer). Does not localise: every culture-dependent symbol is the invariant one.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/util/FormatArg.h"

namespace angler {

class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace CompositeFormat {

inline constexpr const char* kBadFormat = "Input string was not in a correct format.";
inline constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

// Appends `format` with its placeholders replaced by `args`.
void Append(std::string& out, std::string_view format, std::span<const FormatArg> args);
// Appends one argument under one format part (the text after ':' in a placeholder; may be empty).
void AppendArg(std::string& out, const FormatArg& arg, std::string_view formatPart);

inline std::string Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    Append(out, format, args);
    return out;
}

}  // namespace CompositeFormat

}  // namespace angler
