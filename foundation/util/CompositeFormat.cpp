// CompositeFormat: placeholder parsing and the writing of each argument by its kind. Numbers are in
// CompositeFormatNumber.cpp (custom patterns in CompositeFormatCustomNumber.cpp), date-time patterns
// in CompositeFormatDate.cpp. Invariant culture only.
#include "foundation/util/CompositeFormat.h"

#include <cctype>
#include <charconv>
#include <span>
#include <string>
#include <string_view>

#include "foundation/util/Converter.h"
#include "foundation/util/detail/CompositeFormatDetail.h"

namespace angler {

// ------------------------------------------------------------------------------------------------
// FormatArg helpers that need the formatter
// ------------------------------------------------------------------------------------------------

std::string FormatArg::ToString() const {
    std::string out;
    CompositeFormat::AppendArg(out, *this, {});
    return out;
}

namespace format_detail {
void BadFormat() { throw FormatException(CompositeFormat::kBadFormat); }
}  // namespace format_detail

using format_detail::AppendDate;
using format_detail::AppendNumber;
using format_detail::BadFormat;

namespace {

// Code points in a UTF-8 text (alignment counts characters, not bytes).
size_t CharCount(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

namespace CompositeFormat {

void AppendArg(std::string& out, const FormatArg& arg, std::string_view f) {
    switch (arg.kind()) {
        case FormatArg::Kind::Null: return;
        case FormatArg::Kind::Bool: out += arg.AsBool() ? "True" : "False"; return;
        case FormatArg::Kind::Char: GameEngine::Utility::Converter::AppendUtf8(out, arg.AsChar()); return;
        case FormatArg::Kind::Text: out += arg.AsText(); return;
        case FormatArg::Kind::Exception: out += arg.AsExceptionText(); return;
        case FormatArg::Kind::DateTime: AppendDate(out, arg.AsDateTime(), f); return;
        case FormatArg::Kind::Int:
            if (f.empty()) {  // the hot path: plain integers
                char buf[24];
                auto r = std::to_chars(buf, buf + sizeof buf, arg.AsInt());
                out.append(buf, r.ptr);
                return;
            }
            AppendNumber(out, arg, f);
            return;
        case FormatArg::Kind::UInt:
            if (f.empty()) {
                char buf[24];
                auto r = std::to_chars(buf, buf + sizeof buf, arg.AsUInt());
                out.append(buf, r.ptr);
                return;
            }
            AppendNumber(out, arg, f);
            return;
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double: AppendNumber(out, arg, f); return;
    }
}

void Append(std::string& out, std::string_view format, std::span<const FormatArg> args) {
    const size_t n = format.size();
    size_t i = 0;
    std::string scratch;
    while (i < n) {
        // Copy the literal run up to the next brace in one go.
        size_t next = i;
        while (next < n && format[next] != '{' && format[next] != '}') ++next;
        if (next == n) {
            out.append(format.substr(i));
            return;
        }
        out.append(format.substr(i, next - i));
        i = next;
        char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            BadFormat();
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        ++i;  // past '{'
        // Index.
        if (i >= n || !std::isdigit(static_cast<unsigned char>(format[i]))) BadFormat();
        size_t index = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
            index = index * 10 + static_cast<size_t>(format[i] - '0');
            if (index >= 1000000) BadFormat();
            ++i;
        }
        while (i < n && format[i] == ' ') ++i;
        // Alignment.
        int width = 0;
        bool leftAlign = false;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            if (i < n && format[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (i >= n || !std::isdigit(static_cast<unsigned char>(format[i]))) BadFormat();
            while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
                width = width * 10 + (format[i] - '0');
                if (width >= 1000000) BadFormat();
                ++i;
            }
            while (i < n && format[i] == ' ') ++i;
        }
        // Format part: up to the closing brace; "{{" and "}}" inside stand for one brace.
        std::string_view part;
        std::string partOwned;
        if (i < n && format[i] == ':') {
            ++i;
            size_t start = i;
            bool escaped = false;
            while (true) {
                if (i >= n) BadFormat();
                char ch = format[i];
                if (ch == '}') {
                    if (i + 1 < n && format[i + 1] == '}') {
                        if (!escaped) partOwned.assign(format.substr(start, i - start));
                        escaped = true;
                        partOwned.push_back('}');
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (ch == '{') {
                    if (i + 1 < n && format[i + 1] == '{') {
                        if (!escaped) partOwned.assign(format.substr(start, i - start));
                        escaped = true;
                        partOwned.push_back('{');
                        i += 2;
                        continue;
                    }
                    BadFormat();
                }
                if (escaped) partOwned.push_back(ch);
                ++i;
            }
            part = escaped ? std::string_view(partOwned) : format.substr(start, i - start);
        }
        if (i >= n || format[i] != '}') BadFormat();
        ++i;  // past '}'
        if (index >= args.size()) throw FormatException(kBadIndex);
        if (width == 0) {
            AppendArg(out, args[index], part);
            continue;
        }
        scratch.clear();
        AppendArg(scratch, args[index], part);
        size_t chars = CharCount(scratch);
        size_t pad = chars < static_cast<size_t>(width) ? width - chars : 0;
        if (!leftAlign) out.append(pad, ' ');
        out += scratch;
        if (leftAlign) out.append(pad, ' ');
    }
}

}  // namespace CompositeFormat

}  // namespace angler
