// AsciiText: the one place the tree trims blanks, tests for a blank, folds letter case and compares
// texts without regard to case. Everything here works on bytes and knows only ASCII: the blanks are
// space, tab, line feed, vertical tab, form feed and carriage return, and only 'A'..'Z' / 'a'..'z'
// change case. Bytes >= 0x80 (UTF-8 sequences included) are never blanks and never change, so a
// UTF-8 text stays valid. Nothing depends on the C locale, and every char value is safe (no
// <cctype> calls, which are undefined for negative values).
// Thread rule: pure functions over their arguments; any thread may call them.
// Does not: know Unicode white space or case (U+3000, U+00A0, accented letters stay as they are),
// allocate except where a new text is returned, or split or parse.
// A caller whose format defines a narrower set of blanks passes it to the Trim functions. Header
// only, so code that links nothing of ours (the resserve core) uses it too.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The ASCII blanks: what the standard "C" locale calls space.
inline constexpr std::string_view kAsciiSpaces = " \t\n\v\f\r";

constexpr bool IsAsciiSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr std::string_view TrimAsciiStart(std::string_view s,
                                          std::string_view spaces = kAsciiSpaces) noexcept {
    const size_t b = s.find_first_not_of(spaces);
    return b == std::string_view::npos ? s.substr(s.size()) : s.substr(b);
}

constexpr std::string_view TrimAsciiEnd(std::string_view s, std::string_view spaces = kAsciiSpaces) noexcept {
    const size_t e = s.find_last_not_of(spaces);
    return e == std::string_view::npos ? s.substr(0, 0) : s.substr(0, e + 1);
}

// Both ends; what lies between (blanks included) is kept.
constexpr std::string_view TrimAscii(std::string_view s, std::string_view spaces = kAsciiSpaces) noexcept {
    return TrimAsciiEnd(TrimAsciiStart(s, spaces), spaces);
}

constexpr char ToLowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ToUpperAscii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

inline std::string ToUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToUpperAscii(c);
    return out;
}

// Byte order of the lower-cased texts (bytes unsigned): < 0, 0 or > 0; a proper prefix sorts first.
constexpr int CompareIgnoreCaseAscii(std::string_view a, std::string_view b) noexcept {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(ToLowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && CompareIgnoreCaseAscii(a, b) == 0;
}

constexpr bool StartsWithIgnoreCaseAscii(std::string_view s, std::string_view prefix) noexcept {
    return s.size() >= prefix.size() && EqualsIgnoreCaseAscii(s.substr(0, prefix.size()), prefix);
}

}  // namespace engine
