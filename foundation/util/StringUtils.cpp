// Vmx::StringUtils: implementations. Base64 is written out here (RFC 4648, standard alphabet).
#include "foundation/util/StringUtils.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/AsciiText.h"
#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "foundation/util/ColorUtils.h"
#include "foundation/util/CompositeFormat.h"

namespace angler::Vmx {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// "^[a-zA-Z0-9+/]*={0,3}$", checked by hand (the same language, without a regex engine).
bool MatchesBase64Pattern(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && DecodeChar(s[i]) >= 0) ++i;
    size_t pads = 0;
    while (i < s.size() && s[i] == '=') {
        ++i;
        ++pads;
    }
    return i == s.size() && pads <= 3;
}

// Code points of a UTF-8 text as byte offsets (plus the end offset).
std::vector<size_t> CharOffsets(std::string_view s) {
    std::vector<size_t> offs;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) offs.push_back(i);
    }
    offs.push_back(s.size());
    return offs;
}

// Next code point of a UTF-8 text (invalid bytes read as themselves).
char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) len = 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return cp;
}

bool IsCjk(char32_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

template <class T>
bool ParseInteger(std::string_view s, T& out, int base = 10) {
    s = engine::TrimAscii(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
    if (r.ec == std::errc::result_out_of_range) {
        throw std::out_of_range("Value was either too large or too small.");
    }
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string OpenTag(std::string_view name, std::string_view value) {
    std::string s = "<";
    s.append(name).append("=").append(value).append(">");
    return s;
}
}  // namespace

void StringUtils::ReportEngineError(std::string_view text) { engine::Debug::LogError(text); }

// --- JSON pretty-printer ------------------------------------------------------------------------

std::string StringUtils::FormatJsonString(std::string_view s) {
    std::string out;
    std::string stack;
    auto tabs = [&](size_t n) { out.append(n, '\t'); };
    auto breakLine = [&] {
        if (!out.empty() && out.back() != '\t' && out.back() != '\n') {
            out.push_back('\n');
            tabs(stack.size());
        }
    };
    for (char c : s) {
        switch (c) {
            case '[':
            case '{':
                breakLine();
                out.push_back(c);
                out.push_back('\n');
                stack.push_back(c);
                tabs(stack.size());
                break;
            case ']':
            case '}': {
                char opener = c == ']' ? '[' : '{';
                if (stack.empty() || stack.back() != opener) {
                    // A stray or mismatched closing bracket is reported and skipped; nothing else.
                    std::string top = stack.empty() ? std::string() : std::string(1, stack.back());
                    Log::Warn("Count :" + std::to_string(stack.size()) + " last Char " + top);
                    break;
                }
                stack.pop_back();
                if (!out.empty() && out.back() == '\t') out.pop_back();
                breakLine();
                out.push_back(c);
                out.push_back('\n');
                tabs(stack.size());
                break;
            }
            case ',':
                out.push_back(',');
                out.push_back('\n');
                tabs(stack.size());
                break;
            case '\t':
            case '\n':
            case '\r': break;
            default: out.push_back(c); break;
        }
    }
    return out;
}

// --- escapes and pieces ---------------------------------------------------------------------------

std::string StringUtils::Wrap(std::string_view str) { return ReplaceAll(std::string(str), "\\n", "\n"); }
std::string StringUtils::WrapSlash(std::string_view str) { return ReplaceAll(std::string(str), "\\", ""); }
std::string StringUtils::WrapSpace(std::string_view str) {
    return ReplaceAll(std::string(str), "\\u3000", "\xE3\x80\x80");
}
std::string StringUtils::FormatStr(std::string_view str) { return WrapSpace(WrapSlash(Wrap(str))); }

std::vector<std::string> StringUtils::SplitStringFromNum(std::string_view str, int num) {
    std::vector<std::string> out;
    if (str.empty()) return out;
    auto offs = CharOffsets(str);
    int length = static_cast<int>(offs.size()) - 1;
    if (num == 1 || num >= length || num <= 0) {
        out.push_back(Wrap(str));
        return out;
    }
    int piece = length / num;
    int at = 0;
    for (int i = 0; i < num - 1; ++i) {
        out.push_back(Wrap(str.substr(offs[at], offs[at + piece] - offs[at])));
        at += piece;
    }
    out.push_back(Wrap(str.substr(offs[at])));
    return out;
}

std::string StringUtils::SubString(std::string_view str, int startIndex, int length) {
    if (str.empty()) return std::string(str);
    auto offs = CharOffsets(str);
    int count = static_cast<int>(offs.size()) - 1;
    if (startIndex < 0 || length < 0 || startIndex > count || length > count - startIndex) {
        throw std::out_of_range("Index and length must refer to a location within the string.");
    }
    return std::string(str.substr(offs[startIndex], offs[startIndex + length] - offs[startIndex]));
}

// --- numbers and bools ------------------------------------------------------------------------------

uint32_t StringUtils::ToUint32(std::string_view s) {
    if (s.empty()) return 0;
    uint32_t v = 0;
    try {
        if (ParseInteger(s, v)) return v;
    } catch (const std::out_of_range&) {
    }
    Log::Error("string is not Uint " + std::string(s));
    return 0;
}

int32_t StringUtils::ToInt32(std::string_view s) {
    if (s.empty()) return 0;
    int32_t v = 0;
    try {
        if (ParseInteger(s, v)) return v;
    } catch (const std::out_of_range&) {
    }
    Log::Error("string is not Int");
    return 0;
}

int32_t StringUtils::ToInt32(std::string_view s, int fromBase) {
    if (s.empty()) return 0;
    if (fromBase != 2 && fromBase != 8 && fromBase != 10 && fromBase != 16) {
        throw std::invalid_argument("Invalid Base.");
    }
    if (fromBase == 10) {
        int32_t v = 0;
        if (!ParseInteger(s, v)) throw std::invalid_argument("Could not find any recognizable digits.");
        return v;
    }
    std::string_view t = engine::TrimAscii(s);
    if (fromBase == 16 && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
    uint64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, fromBase);
    if (t.empty() || r.ec == std::errc::invalid_argument || r.ptr != t.data() + t.size()) {
        throw std::invalid_argument("Could not find any recognizable digits.");
    }
    if (r.ec == std::errc::result_out_of_range || v > 0xFFFFFFFFull) {
        throw std::out_of_range("Value was either too large or too small for an Int32.");
    }
    // Bases 2, 8 and 16 read the 32 bits as two's complement ("FFFFFFFF" is -1).
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

int64_t StringUtils::ToInt64(std::string_view s) {
    if (s.empty()) return 0;
    int64_t v = 0;
    if (!ParseInteger(s, v)) throw std::invalid_argument("Input string was not in a correct format.");
    return v;
}

double StringUtils::ToDouble(std::string_view s) {
    if (s.empty()) return 0;
    std::string_view t = engine::TrimAscii(s);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec == std::errc::invalid_argument || r.ptr != t.data() + t.size()) {
        throw std::invalid_argument("Input string was not in a correct format.");
    }
    if (r.ec == std::errc::result_out_of_range && std::fabs(v) > 1) {
        throw std::out_of_range("Value was either too large or too small for a Double.");
    }
    return v;
}

float StringUtils::ToFloat(std::string_view s) { return static_cast<float>(ToDouble(s)); }

bool StringUtils::ToBool(std::string_view s, bool v) {
    if (s.empty()) return v;
    if (s == "1") return true;
    return engine::EqualsIgnoreCaseAscii(engine::TrimAscii(s), "true");
}

// --- rich text ----------------------------------------------------------------------------------------

std::string StringUtils::SetRichTextColor(std::string_view str, std::string_view colorHex) {
    std::string hex = ReplaceAll(std::string(colorHex), "#", "");
    return SetRichTextColor(str, ColorUtils::HexToColor(hex));
}

std::string StringUtils::SetRichTextColor(std::string_view s, const engine::Color& c) {
    std::string out = "<color=\"#";
    out += ColorUtils::ColorToHex(c);
    out += "\">";
    out.append(s);
    out += "</color>";
    return out;
}

std::string StringUtils::SetRichTextSize(std::string_view s, int size) {
    return OpenTag("size", std::to_string(size)) + std::string(s) + "</size>";
}

std::string StringUtils::SetRichTextBold(std::string_view s) { return "<b>" + std::string(s) + "</b>"; }
std::string StringUtils::SetRichTextItalic(std::string_view s) { return "<i>" + std::string(s) + "</i>"; }

std::string StringUtils::SetRichText(std::string_view s, std::span<const RichTextStyle> args) {
    if (args.empty()) return std::string(s);
    std::string out;
    for (const auto& style : args) {
        if (style.styleType == "size") {
            out += SetRichTextSize(s, ToInt32(style.styleParam));
        } else if (style.styleType == "b") {
            out += SetRichTextBold(s);
        } else if (style.styleType == "i") {
            out += SetRichTextItalic(s);
        } else if (style.styleType == "color") {
            out += SetRichTextColor(s, style.styleParam);
        }
    }
    return out;
}

// --- Chinese characters ---------------------------------------------------------------------------------

bool StringUtils::CheckStringChineseReg(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (IsCjk(NextCodePoint(text, i))) return true;
    }
    return false;
}

bool StringUtils::IsOnlyContainsChinese(std::string_view testStr) {
    size_t i = 0;
    while (i < testStr.size()) {
        if (!IsCjk(NextCodePoint(testStr, i))) return false;
    }
    return true;
}

// --- sizes and replacements ------------------------------------------------------------------------------

std::string StringUtils::FormatDateSize(float s, int round) {
    if (round < 0 || round > 15) throw std::out_of_range("Rounding digits must be between 0 and 15, inclusive.");
    const float k = 1.0f / 1024.0f;
    float a = s > 1024.0f ? s * k : s;
    float b = a > 1024.0f ? a * k : a;
    float c = b > 1024.0f ? b * k : b;
    // Midpoint to even at `round` decimals (scale, round, unscale, as the platform's rounding does).
    double p = std::pow(10.0, round);
    double scaled = static_cast<double>(c) * p;
    double rounded = std::nearbyint(scaled) / p;
    const FormatArg arg[] = {FormatArg(rounded)};
    std::string out = CompositeFormat::Format("{0:F2}", arg);
    if (b > 1024.0f) {
        out += "GB";
    } else if (a > 1024.0f) {
        out += "MB";
    } else if (s > 1024.0f) {
        out += "KB";
    } else {
        out += "B";
    }
    return out;
}

std::string StringUtils::StringReplace(std::string_view str, std::span<const std::string> beReplaces,
                                       std::span<const std::string> replace) {
    std::string out(str);
    for (size_t i = 0; i < beReplaces.size(); ++i) {
        if (beReplaces[i].empty() || i >= replace.size()) continue;
        out = ReplaceAll(std::move(out), beReplaces[i], replace[i]);
    }
    return out;
}

// --- Base64 -------------------------------------------------------------------------------------------------

std::string StringUtils::Base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

bool StringUtils::Base64Decode(std::string_view in, std::vector<uint8_t>& out) {
    out.clear();
    if (in.size() % 4 != 0) return false;
    size_t pads = 0;
    if (!in.empty() && in.back() == '=') ++pads;
    if (in.size() >= 2 && in[in.size() - 2] == '=') ++pads;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        bool last = i + 4 == in.size();
        int v[4];
        for (int k = 0; k < 4; ++k) {
            char c = in[i + k];
            if (c == '=') {
                // Padding only at the very end, at most two characters.
                if (!last || k < 4 - static_cast<int>(pads)) return false;
                v[k] = 0;
            } else {
                v[k] = DecodeChar(c);
                if (v[k] < 0) return false;
            }
        }
        uint32_t w = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out.push_back(static_cast<uint8_t>(w >> 16));
        if (!last || pads < 2) out.push_back(static_cast<uint8_t>(w >> 8));
        if (!last || pads < 1) out.push_back(static_cast<uint8_t>(w));
    }
    return true;
}

bool StringUtils::IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len;
        char32_t min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c >> 5) == 0x6) {
            len = 2;
            min = 0x80;
        } else if ((c >> 4) == 0xE) {
            len = 3;
            min = 0x800;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string StringUtils::StringToBase64(std::string_view input) {
    if (input.empty()) return {};
    return Base64Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
}

std::string StringUtils::Base64ToString(std::string_view input) {
    if (input.empty() || input.size() % 4 != 0) return {};
    if (!MatchesBase64Pattern(input)) {
        ReportEngineError("不匹配: " + std::string(input));
        return {};
    }
    std::vector<uint8_t> bytes;
    if (!Base64Decode(input, bytes)) return {};
    std::string text(bytes.begin(), bytes.end());
    if (!IsValidUtf8(text)) return {};
    return text;
}

// --- addresses ----------------------------------------------------------------------------------------------

std::string StringUtils::RedactUrl(std::string_view url) {
    size_t cut = url.find_first_of("?#");
    std::string_view base = url.substr(0, cut);
    size_t scheme = base.find("://");
    if (scheme == std::string_view::npos) return std::string(base);
    size_t hostStart = scheme + 3;
    size_t hostEnd = base.find('/', hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = base.size();
    std::string_view authority = base.substr(hostStart, hostEnd - hostStart);
    size_t at = authority.rfind('@');
    std::string out(base.substr(0, hostStart));
    out.append(at == std::string_view::npos ? authority : authority.substr(at + 1));
    out.append(base.substr(hostEnd));
    return out;
}

}  // namespace angler::Vmx
