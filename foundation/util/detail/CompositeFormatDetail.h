// Internal to CompositeFormat: the pieces its sources share (the fault, the exact decimal digit
// form of a number, the number and date writers), in namespace angler::format_detail. Only
// foundation/util/CompositeFormat*.cpp include this; others use CompositeFormat.h.
// Any thread (no state). Does not parse placeholders: that is CompositeFormat.cpp.
#pragma once

#include <string>
#include <string_view>

#include "foundation/util/CompositeFormat.h"
#include "foundation/util/DateTime.h"
#include "foundation/util/FormatArg.h"

namespace angler::format_detail {

// Throws FormatException with the malformed-format text.
[[noreturn]] void BadFormat();

// ------------------------------------------------------------------------------------------------
// Decimal digit form: value = (negative ? -1 : 1) * 0.d1d2d3... * 10^scale; digits has no leading
// zeros; an empty digit string is zero.
// ------------------------------------------------------------------------------------------------
struct Decimal {
    bool negative = false;
    std::string digits;
    int scale = 0;
    bool isDouble = false;
    bool isFloat = false;
};

// The argument's digits: integers exactly; a float or double with enough digits to be rounded right
// to `neededDecimals` places after the point or `neededSignificant` significant digits (-1: not
// asked; both -1: its exact expansion). Any other kind is a bad format.
Decimal ToDecimal(const FormatArg& a, int neededDecimals, int neededSignificant);
// Rounds to `decimals` places after the point.
void RoundToDecimals(Decimal& d, int decimals);
// Integer digits of d (after rounding to whole units), "" for zero.
std::string IntegerDigits(const Decimal& d);
// Fraction digits of d, exactly `count` of them (zero padded).
std::string FractionDigits(const Decimal& d, int count);
inline bool IsZero(const Decimal& d) { return d.digits.empty(); }

// A number under a standard format (letter and precision) or a custom pattern.
void AppendNumber(std::string& out, const FormatArg& arg, std::string_view f);
// A number under a custom pattern ('0' '#' '.' ',' '%' escapes, quotes, ';' sections).
void AppendCustomNumber(std::string& out, const FormatArg& arg, std::string_view format);
// A date-time under a standard letter or a custom pattern.
void AppendDate(std::string& out, const DateTime& t, std::string_view f);

}  // namespace angler::format_detail
