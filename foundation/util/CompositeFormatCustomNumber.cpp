// CompositeFormat, custom number patterns ("0.00", "#,##0", "000", sections, percent, literals).
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/detail/CompositeFormatDetail.h"

namespace angler::format_detail {

// Custom numeric pattern: '0' '#' '.' ',' '%' "\x" 'lit' "lit" and up to three ';' sections.
void AppendCustomNumber(std::string& out, const FormatArg& arg, std::string_view format) {
    // Split into sections (quotes and escapes respected).
    std::vector<std::string_view> sections;
    {
        size_t start = 0;
        char quote = 0;
        for (size_t i = 0; i < format.size(); ++i) {
            char c = format[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\\') {
                ++i;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == ';') {
                sections.push_back(format.substr(start, i - start));
                start = i + 1;
            }
        }
        sections.push_back(format.substr(start));
    }
    // Analyse a section.
    struct Shape {
        int intPlaceholders = 0, firstZero = -1, fracZeros = 0, fracPlaceholders = 0, scaleDown = 0;
        bool hasPoint = false, grouping = false, percent = false;
    };
    auto analyse = [](std::string_view sec) {
        Shape sh;
        char quote = 0;
        int lastIntPlaceholderComma = 0;  // commas right after the last integer placeholder
        bool afterPoint = false;
        bool sawDigit = false;
        for (size_t i = 0; i < sec.size(); ++i) {
            char c = sec[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            switch (c) {
                case '\\': ++i; break;
                case '\'':
                case '"': quote = c; break;
                case '0':
                case '#':
                    if (afterPoint) {
                        ++sh.fracPlaceholders;
                        if (c == '0') sh.fracZeros = sh.fracPlaceholders;
                    } else {
                        if (lastIntPlaceholderComma > 0 && sawDigit) sh.grouping = true;
                        lastIntPlaceholderComma = 0;
                        if (c == '0' && sh.firstZero < 0) sh.firstZero = sh.intPlaceholders;
                        ++sh.intPlaceholders;
                        sawDigit = true;
                    }
                    break;
                case '.':
                    if (!afterPoint) {
                        afterPoint = true;
                        sh.hasPoint = true;
                        sh.scaleDown += lastIntPlaceholderComma;
                        lastIntPlaceholderComma = 0;
                    }
                    break;
                case ',':
                    if (!afterPoint && sawDigit) ++lastIntPlaceholderComma;
                    break;
                case '%': sh.percent = true; break;
                default: break;
            }
        }
        if (!afterPoint) sh.scaleDown += lastIntPlaceholderComma;
        return sh;
    };

    Decimal value = ToDecimal(arg, -1, -1);
    bool negative = value.negative && !IsZero(value);
    std::string_view sec = sections[0];
    bool explicitNegative = false;
    if (negative && sections.size() >= 2 && !sections[1].empty()) {
        sec = sections[1];
        explicitNegative = true;
    }
    Shape sh = analyse(sec);
    if (sh.percent) value.scale += 2;
    value.scale -= 3 * sh.scaleDown;
    RoundToDecimals(value, sh.fracPlaceholders);
    if (IsZero(value) && sections.size() >= 3 && !sections[2].empty()) {
        sec = sections[2];
        explicitNegative = true;  // zero section writes no sign
        sh = analyse(sec);
        value = Decimal{};
    }
    if (IsZero(value)) negative = false;

    std::string intDigits = IntegerDigits(value);
    int minInt = sh.firstZero < 0 ? 0 : sh.intPlaceholders - sh.firstZero;
    if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
    std::string frac = FractionDigits(value, sh.fracPlaceholders);
    int fracLen = sh.fracPlaceholders;
    while (fracLen > sh.fracZeros && frac[fracLen - 1] == '0') --fracLen;

    if (negative && !explicitNegative) out.push_back('-');
    int intLen = static_cast<int>(intDigits.size());
    int placeholderIdx = 0;
    int fracIdx = 0;
    bool afterPoint = false;
    char quote = 0;
    auto emitIntDigit = [&](int pos) {  // pos: digit position counted from the right, 0-based
        out.push_back(intDigits[intLen - 1 - pos]);
        if (sh.grouping && pos > 0 && pos % 3 == 0) out.push_back(',');
    };
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                out.push_back(c);
            }
            continue;
        }
        switch (c) {
            case '\\':
                if (i + 1 < sec.size()) out.push_back(sec[++i]);
                break;
            case '\'':
            case '"': quote = c; break;
            case '0':
            case '#':
                if (afterPoint) {
                    if (fracIdx < fracLen) out.push_back(frac[fracIdx]);
                    ++fracIdx;
                } else {
                    int pos = sh.intPlaceholders - 1 - placeholderIdx;
                    if (placeholderIdx == 0) {
                        for (int p = intLen - 1; p > pos; --p) emitIntDigit(p);
                    }
                    if (pos < intLen) emitIntDigit(pos);
                    ++placeholderIdx;
                }
                break;
            case '.':
                if (!afterPoint) {
                    afterPoint = true;
                    if (sh.intPlaceholders == 0) {
                        for (int p = intLen - 1; p >= 0; --p) emitIntDigit(p);
                    }
                    if (fracLen > 0) out.push_back('.');
                } else {
                    out.push_back('.');
                }
                break;
            case ',': break;
            default: out.push_back(c); break;
        }
    }
}

}  // namespace angler::format_detail
