// CompositeFormat, numbers: the exact decimal digit form of integers, floats and doubles (midpoints
// rounded away from zero) and the standard numeric formats D X N F E G P R.
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/AsciiText.h"
#include "foundation/util/detail/CompositeFormatDetail.h"

namespace angler::format_detail {

namespace {

void TrimTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.scale = 0;
}

Decimal FromUnsigned(uint64_t mag, bool negative) {
    Decimal d;
    d.negative = negative;
    if (mag != 0) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, mag);
        d.digits.assign(buf, r.ptr);
        d.scale = static_cast<int>(d.digits.size());
        TrimTrailingZeros(d);
    }
    return d;
}

// Parses to_chars scientific output "d.dddde[+-]xx" (sign stripped before).
void ParseScientific(std::string_view s, Decimal& d) {
    d.digits.clear();
    size_t e = s.find('e');
    std::string_view mant = s.substr(0, e);
    int exp = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
    for (char c : mant) {
        if (c != '.') d.digits.push_back(c);
    }
    // Mantissa is d.ddd * 10^exp = 0.dddd * 10^(exp+1).
    d.scale = exp + 1;
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    d.digits.erase(0, lead);
    d.scale -= static_cast<int>(lead);
    TrimTrailingZeros(d);
}

// Shortest digits that read back as the same value.
Decimal ShortestDouble(double v, bool asFloat) {
    Decimal d;
    d.isDouble = true;
    d.isFloat = asFloat;
    d.negative = std::signbit(v);
    double a = std::fabs(v);
    if (a == 0) return d;
    char buf[64];
    std::to_chars_result r = asFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(a),
                                                     std::chars_format::scientific)
                                     : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    ParseScientific(std::string_view(buf, r.ptr - buf), d);
    return d;
}

// Exact decimal digits of a double (every double has a finite decimal expansion). 40 significant
// digits settle every rounding we do unless the tail looks like a midpoint; then the full expansion.
Decimal ExactDouble(double v, int neededDigits) {
    Decimal d;
    d.isDouble = true;
    d.negative = std::signbit(v);
    double a = std::fabs(v);
    if (a == 0) return d;
    char small[96];
    auto r = std::to_chars(small, small + sizeof small, a, std::chars_format::scientific, 40);
    ParseScientific(std::string_view(small, r.ptr - small), d);
    bool full = neededDigits >= 40;
    if (neededDigits >= 0 && neededDigits < 40 && static_cast<size_t>(neededDigits) < d.digits.size()) {
        std::string_view tail = std::string_view(d.digits).substr(neededDigits);
        full = (tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string_view::npos) ||
               (tail[0] == '4' && tail.find_first_not_of('9', 1) == std::string_view::npos);
    }
    if (full) {
        std::string big(1200, '\0');
        auto r2 = std::to_chars(big.data(), big.data() + big.size(), a, std::chars_format::scientific, 1100);
        ParseScientific(std::string_view(big.data(), r2.ptr - big.data()), d);
    }
    d.isDouble = true;
    return d;
}

// Keeps `keep` significant digits, rounding the rest half away from zero (digits are exact).
void RoundToDigits(Decimal& d, int keep) {
    if (keep < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    if (static_cast<size_t>(keep) >= d.digits.size()) return;
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.scale += 1;
        } else {
            d.digits[i] += 1;
        }
    }
    TrimTrailingZeros(d);
}

}  // namespace

// Rounds to `decimals` places after the point.
void RoundToDecimals(Decimal& d, int decimals) {
    if (d.digits.empty()) return;
    RoundToDigits(d, d.scale + decimals);
}

namespace {

// A double rounded to `decimals` places, midpoints away from zero, without the full expansion:
// to_chars rounds correctly with midpoints to even, and an exact midpoint is recognised from the
// binary form (v = m * 2^e with m odd is a midpoint at d places exactly when e == -(d + 1)).
Decimal FixedDouble(double v, int decimals) {
    Decimal d;
    d.isDouble = true;
    d.negative = std::signbit(v);
    double a = std::fabs(v);
    if (a == 0) return d;
    int exp2 = 0;
    double frac = std::frexp(a, &exp2);  // a = frac * 2^exp2, frac in [0.5, 1)
    auto mant = static_cast<uint64_t>(std::ldexp(frac, 53));
    int e = exp2 - 53;
    while (mant != 0 && (mant & 1) == 0) {
        mant >>= 1;
        ++e;
    }
    const bool midpoint = e == -(decimals + 1);
    char buf[512];
    const int digits = midpoint ? decimals + 1 : decimals;
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, digits);
    std::string_view text(buf, r.ptr - buf);
    size_t point = text.find('.');
    std::string all;
    all.reserve(text.size());
    for (char c : text) {
        if (c != '.') all.push_back(c);
    }
    d.scale = static_cast<int>(point == std::string_view::npos ? text.size() : point);
    size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.scale = 0;
        return d;
    }
    d.digits = all.substr(lead);
    d.scale -= static_cast<int>(lead);
    if (midpoint) RoundToDecimals(d, decimals);  // the exact "...5" rounds up
    TrimTrailingZeros(d);
    return d;
}

}  // namespace

Decimal ToDecimal(const FormatArg& a, int neededDecimals, int neededSignificant) {
    switch (a.kind()) {
        case FormatArg::Kind::Int: {
            int64_t v = a.AsInt();
            uint64_t mag = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            return FromUnsigned(mag, v < 0);
        }
        case FormatArg::Kind::UInt: return FromUnsigned(a.AsUInt(), false);
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double: {
            double v = a.kind() == FormatArg::Kind::Float ? static_cast<double>(a.AsFloat()) : a.AsDouble();
            if (neededDecimals >= 0 && neededDecimals <= 100 && neededSignificant < 0) {
                Decimal d = FixedDouble(v, neededDecimals);
                d.isFloat = a.kind() == FormatArg::Kind::Float;
                return d;
            }
            Decimal probe = ShortestDouble(v, false);
            int needed = neededSignificant >= 0 ? neededSignificant
                                                : (neededDecimals >= 0 ? probe.scale + neededDecimals : -1);
            Decimal d = ExactDouble(v, needed);
            d.isFloat = a.kind() == FormatArg::Kind::Float;
            return d;
        }
        default: BadFormat();
    }
}

// Integer digits of d (after rounding to whole units), "" for zero.
std::string IntegerDigits(const Decimal& d) {
    if (d.digits.empty() || d.scale <= 0) return {};
    std::string s = d.digits.substr(0, std::min<size_t>(d.scale, d.digits.size()));
    if (static_cast<int>(s.size()) < d.scale) s.append(d.scale - s.size(), '0');
    return s;
}

// Fraction digits of d, exactly `count` of them (zero padded).
std::string FractionDigits(const Decimal& d, int count) {
    std::string s;
    s.reserve(count);
    for (int i = 0; i < count; ++i) {
        int idx = d.scale + i;  // digit index in d.digits
        if (idx < 0 || idx >= static_cast<int>(d.digits.size())) {
            s.push_back('0');
        } else {
            s.push_back(d.digits[idx]);
        }
    }
    return s;
}

namespace {

void AppendGrouped(std::string& out, const std::string& intDigits) {
    std::string s = intDigits.empty() ? std::string("0") : intDigits;
    size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        out.push_back(s[i]);
        size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
}

void AppendFixed(std::string& out, Decimal d, int decimals, bool grouped) {
    RoundToDecimals(d, decimals);
    if (d.negative && !IsZero(d)) out.push_back('-');
    std::string ip = IntegerDigits(d);
    if (grouped) {
        AppendGrouped(out, ip);
    } else {
        out += ip.empty() ? "0" : ip;
    }
    if (decimals > 0) {
        out.push_back('.');
        out += FractionDigits(d, decimals);
    }
}

void AppendExponent(std::string& out, int exp, char e, int minDigits, bool plusSign) {
    out.push_back(e);
    if (exp < 0) {
        out.push_back('-');
        exp = -exp;
    } else if (plusSign) {
        out.push_back('+');
    }
    std::string digits = std::to_string(exp);
    if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

void AppendScientific(std::string& out, Decimal d, int decimals, char e) {
    RoundToDigits(d, decimals + 1);
    if (d.negative && !IsZero(d)) out.push_back('-');
    int exp = IsZero(d) ? 0 : d.scale - 1;
    out.push_back(IsZero(d) ? '0' : d.digits[0]);
    if (decimals > 0) {
        out.push_back('.');
        for (int i = 1; i <= decimals; ++i) {
            out.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0');
        }
    }
    AppendExponent(out, exp, e, 3, true);
}

// General form: significant digits (already rounded), trailing zeros dropped, scientific when the
// exponent is at least `sciAt` or below -4.
void AppendGeneral(std::string& out, const Decimal& d, int sciAt, char e) {
    if (IsZero(d)) {
        // Negative zero keeps its sign, as a round trip needs.
        out += d.negative ? "-0" : "0";
        return;
    }
    if (d.negative) out.push_back('-');
    int exp = d.scale - 1;
    if (exp >= sciAt || exp < -4) {
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            out.push_back('.');
            out.append(d.digits, 1, std::string::npos);
        }
        AppendExponent(out, exp, e, 2, true);
        return;
    }
    if (d.scale <= 0) {
        out += "0.";
        out.append(-d.scale, '0');
        out += d.digits;
        return;
    }
    std::string ip = IntegerDigits(d);
    out += ip;
    if (static_cast<int>(d.digits.size()) > d.scale) {
        out.push_back('.');
        out.append(d.digits, d.scale, std::string::npos);
    }
}

void AppendNonFinite(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
    } else {
        out += v < 0 ? "-Infinity" : "Infinity";
    }
}

// Standard numeric formats: a letter and an optional precision of up to two digits.
bool ParseStandard(std::string_view f, char& letter, int& precision) {
    if (f.empty() || !std::isalpha(static_cast<unsigned char>(f[0]))) return false;
    if (f.size() > 3) return false;
    precision = -1;
    if (f.size() > 1) {
        int p = 0;
        for (size_t i = 1; i < f.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(f[i]))) return false;
            p = p * 10 + (f[i] - '0');
        }
        precision = p;
    }
    letter = f[0];
    return true;
}

void AppendHex(std::string& out, const FormatArg& arg, bool upper, int precision) {
    uint64_t bits;
    if (arg.kind() == FormatArg::Kind::Int) {
        bits = static_cast<uint64_t>(arg.AsInt());
        if (arg.IntBytes() < 8) bits &= (uint64_t(1) << (arg.IntBytes() * 8)) - 1;
    } else {
        bits = arg.AsUInt();
    }
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
    std::string s(buf, r.ptr);
    if (upper) s = engine::ToUpperAscii(s);
    if (precision > 0 && static_cast<int>(s.size()) < precision) out.append(precision - s.size(), '0');
    out += s;
}

}  // namespace

void AppendNumber(std::string& out, const FormatArg& arg, std::string_view f) {
    const bool isInt = arg.kind() == FormatArg::Kind::Int || arg.kind() == FormatArg::Kind::UInt;
    const bool isFloat = arg.kind() == FormatArg::Kind::Float;
    double dv = 0;
    if (!isInt) {
        dv = isFloat ? static_cast<double>(arg.AsFloat()) : arg.AsDouble();
        if (!std::isfinite(dv)) {
            AppendNonFinite(out, dv);
            return;
        }
    }
    char letter = 0;
    int precision = -1;
    if (f.empty() || ((f == "R" || f == "r") && !isInt)) {
        if (isInt) {
            Decimal d = ToDecimal(arg, -1, -1);
            if (d.negative) out.push_back('-');
            std::string ip = IntegerDigits(d);
            out += ip.empty() ? "0" : ip;
        } else {
            AppendGeneral(out, ShortestDouble(dv, isFloat), isFloat ? 7 : 15, 'E');
        }
        return;
    }
    if (!ParseStandard(f, letter, precision)) {
        AppendCustomNumber(out, arg, f);
        return;
    }
    switch (letter) {
        case 'D':
        case 'd': {
            if (!isInt) BadFormat();
            Decimal d = ToDecimal(arg, -1, -1);
            if (d.negative) out.push_back('-');
            std::string ip = IntegerDigits(d);
            if (ip.empty()) ip = "0";
            if (precision > 0 && static_cast<int>(ip.size()) < precision) out.append(precision - ip.size(), '0');
            out += ip;
            return;
        }
        case 'X':
        case 'x':
            if (!isInt) BadFormat();
            AppendHex(out, arg, letter == 'X', precision);
            return;
        case 'F':
        case 'f': {
            int p = precision < 0 ? 2 : precision;
            AppendFixed(out, ToDecimal(arg, p, -1), p, false);
            return;
        }
        case 'N':
        case 'n': {
            int p = precision < 0 ? 2 : precision;
            AppendFixed(out, ToDecimal(arg, p, -1), p, true);
            return;
        }
        case 'P':
        case 'p': {
            int p = precision < 0 ? 2 : precision;
            Decimal d = ToDecimal(arg, p + 2, -1);
            if (!IsZero(d)) d.scale += 2;
            AppendFixed(out, d, p, true);
            out += " %";
            return;
        }
        case 'C':
        case 'c': {
            int p = precision < 0 ? 2 : precision;
            Decimal d = ToDecimal(arg, p, -1);
            RoundToDecimals(d, p);
            bool neg = d.negative && !IsZero(d);
            if (neg) out.push_back('-');
            out += "\xC2\xA4";  // the invariant currency sign
            d.negative = false;
            AppendFixed(out, d, p, true);
            return;
        }
        case 'E':
        case 'e': {
            int p = precision < 0 ? 6 : precision;
            AppendScientific(out, ToDecimal(arg, -1, p + 1), p, letter);
            return;
        }
        case 'G':
        case 'g': {
            char e = letter == 'G' ? 'E' : 'e';
            if (precision <= 0) {
                if (isInt) {
                    Decimal d = ToDecimal(arg, -1, -1);
                    if (d.negative) out.push_back('-');
                    std::string ip = IntegerDigits(d);
                    out += ip.empty() ? "0" : ip;
                } else {
                    AppendGeneral(out, ShortestDouble(dv, isFloat), isFloat ? 7 : 15, e);
                }
                return;
            }
            Decimal d = ToDecimal(arg, -1, precision);
            RoundToDigits(d, precision);
            AppendGeneral(out, d, precision, e);
            return;
        }
        case 'R':
        case 'r': {
            Decimal d = ToDecimal(arg, -1, -1);
            if (d.negative) out.push_back('-');
            std::string ip = IntegerDigits(d);
            out += ip.empty() ? "0" : ip;
            return;
        }
        default: BadFormat();
    }
}

}  // namespace angler::format_detail
