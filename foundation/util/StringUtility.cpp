// StringUtility: the per-thread builder and the small text helpers.
#include "foundation/util/StringUtility.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/AsciiText.h"

namespace angler {

namespace {
std::string& CacheBuilder() {
    thread_local std::string builder = [] {
        std::string s;
        s.reserve(1024);
        return s;
    }();
    return builder;
}

int32_t ToInt32Checked(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        throw std::out_of_range("Value was either too large or too small for an Int32.");
    }
    return static_cast<int32_t>(v);
}
}  // namespace

std::string StringUtility::Format(std::string_view format, std::span<const FormatArg> args) {
    if (format.empty()) throw std::invalid_argument("format");
    std::string& b = CacheBuilder();
    b.clear();
    CompositeFormat::Append(b, format, args);
    return b;
}

std::vector<std::string> StringUtility::StringToStringList(std::string_view text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = engine::TrimAscii(text.substr(start, end - start));
        if (!piece.empty()) out.emplace_back(piece);
        start = end + 1;
    }
    return out;
}

bool StringUtility::StringToBool(const FormatArg& value) {
    int32_t v = 0;
    switch (value.kind()) {
        case FormatArg::Kind::Null: v = 0; break;
        case FormatArg::Kind::Bool: v = value.AsBool() ? 1 : 0; break;
        case FormatArg::Kind::Int: v = ToInt32Checked(value.AsInt()); break;
        case FormatArg::Kind::UInt:
            if (value.AsUInt() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                throw std::out_of_range("Value was either too large or too small for an Int32.");
            }
            v = static_cast<int32_t>(value.AsUInt());
            break;
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double: {
            double d = value.kind() == FormatArg::Kind::Float ? value.AsFloat() : value.AsDouble();
            double r = std::nearbyint(d);  // to nearest, ties to even
            if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
                throw std::out_of_range("Value was either too large or too small for an Int32.");
            }
            v = static_cast<int32_t>(r);
            break;
        }
        case FormatArg::Kind::Char: v = static_cast<int32_t>(value.AsChar()); break;
        case FormatArg::Kind::Text: {
            std::string_view s = engine::TrimAscii(value.AsText());
            if (!s.empty() && s.front() == '+') s.remove_prefix(1);
            int64_t parsed = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), parsed);
            if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
                throw std::invalid_argument("Input string was not in a correct format.");
            }
            v = ToInt32Checked(parsed);
            break;
        }
        default: throw std::invalid_argument("Object cannot be converted to Int32.");
    }
    return v > 0;
}

std::string StringUtility::RemoveFirstChar(std::string_view text) {
    if (text.empty()) return std::string(text);
    size_t i = 1;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return std::string(text.substr(i));
}

std::string StringUtility::RemoveLastChar(std::string_view text) {
    if (text.empty()) return std::string(text);
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return std::string(text.substr(0, i));
}

std::string StringUtility::RemoveExtension(std::string_view text) {
    size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, dot));
}

}  // namespace angler
