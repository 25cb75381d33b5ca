// Vmx::StringUtils: text helpers shared by the system and the scripts: Base64 (RFC 4648, standard
// alphabet with padding), the JSON pretty-printer, escape unwrapping, cutting into pieces, number
// and bool parsing, rich-text markup, Chinese-character checks, byte-size texts, batch replace,
// and RedactUrl (an address without user-info, query or fragment, for log lines and error texts).
// Texts are UTF-8; "characters" are Unicode code points. Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsciiText.h"
#include "engine/core/Math.h"
#include "foundation/util/EnumUtils.h"

namespace angler::Vmx {

struct RichTextStyle {
    std::string styleType;   // "size", "b", "i" or "color"
    std::string styleParam;  // size in decimal, or colour as hex with or without "#"
};

class StringUtils {
public:
    static std::string FormatJsonString(std::string_view s);

    static std::string Wrap(std::string_view str);       // backslash + 'n' -> line feed
    static std::string WrapSlash(std::string_view str);  // every backslash removed
    static std::string WrapSpace(std::string_view str);  // "\u3000" -> U+3000
    static std::string FormatStr(std::string_view str);  // WrapSpace(WrapSlash(Wrap(str)))
    static std::vector<std::string> SplitStringFromNum(std::string_view str, int num);
    // Code-point indices; out of range throws std::out_of_range. Empty text: returned unchanged.
    static std::string SubString(std::string_view str, int startIndex, int length);

    // Decimal; 0 for empty; a text that does not parse logs (Log::Error) and gives 0.
    static uint32_t ToUint32(std::string_view s);
    static int32_t ToInt32(std::string_view s);
    // Base 2, 8, 10 or 16; 0 for empty; a bad text throws std::invalid_argument, overflow std::out_of_range.
    static int32_t ToInt32(std::string_view s, int fromBase);
    static int64_t ToInt64(std::string_view s);  // throws like the above
    static double ToDouble(std::string_view s);  // throws like the above
    static float ToFloat(std::string_view s);    // through a double
    static bool ToBool(std::string_view s, bool v);

    static std::string SetRichTextColor(std::string_view str, std::string_view colorHex);
    static std::string SetRichTextColor(std::string_view s, const engine::Color& c);
    static std::string SetRichTextSize(std::string_view s, int size);  // <size=N>s</size>
    static std::string SetRichTextBold(std::string_view s);
    static std::string SetRichTextItalic(std::string_view s);
    // One wrapped copy of the text per recognised style, joined in the array's order.
    static std::string SetRichText(std::string_view s, std::span<const RichTextStyle> args);

    static bool CheckStringChineseReg(std::string_view text);
    static bool IsOnlyContainsChinese(std::string_view testStr);

    // "1.50KB": see the size-text rules (single-precision divisions, midpoint-to-even rounding).
    // `round` outside 0..15 throws std::out_of_range.
    static std::string FormatDateSize(float s, int round);

    static std::string StringReplace(std::string_view str, std::span<const std::string> beReplaces,
                                     std::span<const std::string> replace);

    static std::string StringToBase64(std::string_view input);  // of the UTF-8 bytes
    // Empty for: empty input, length not a multiple of 4, not Base64 (reported to the engine log as
    // "不匹配: " + input), bad Base64 or invalid UTF-8.
    static std::string Base64ToString(std::string_view input);
    static std::string Base64Encode(std::span<const uint8_t> bytes);
    // False for bad Base64 (length, alphabet, padding).
    static bool Base64Decode(std::string_view input, std::vector<uint8_t>& out);
    static bool IsValidUtf8(std::string_view text);

    // Enum by name, number or comma-joined flag names (case significant); `d` for empty; a parse
    // failure is reported to the engine log at error level and gives `d`.
    template <NamedEnum E>
    static E GetEnum(std::string_view s, E d);

    // The address without user-info ("user:pass@"), query ("?...") and fragment ("#..."), for log
    // lines and error texts. A text that is not an address comes back unchanged except that a
    // query or fragment is still cut.
    static std::string RedactUrl(std::string_view url);

private:
    static void ReportEngineError(std::string_view text);
};

template <NamedEnum E>
E StringUtils::GetEnum(std::string_view s, E d) {
    if (s.empty()) return d;
    using U = std::underlying_type_t<E>;
    U value = 0;
    size_t start = 0;
    bool any = false;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view piece = engine::TrimAscii(s.substr(start, end - start));
        bool found = false;
        for (const auto& entry : EnumNames<E>::Entries()) {
            if (entry.name == piece) {
                value = static_cast<U>(value | static_cast<U>(entry.value));
                found = true;
                break;
            }
        }
        if (!found) {
            try {
                size_t used = 0;
                long long n = std::stoll(std::string(piece), &used, 10);
                if (used != piece.size()) throw std::invalid_argument("number");
                value = static_cast<U>(value | static_cast<U>(n));
                found = true;
            } catch (const std::exception&) {
                ReportEngineError("Requested value '" + std::string(s) + "' was not found.");
                return d;
            }
        }
        any = any || found;
        start = end + 1;
    }
    return any ? static_cast<E>(value) : d;
}

}  // namespace angler::Vmx
