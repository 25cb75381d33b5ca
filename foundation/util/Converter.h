// GameEngine::Utility::Converter: text/byte conversion. Texts are UTF-8 std::strings; bytes in
// UTF-8, ASCII or UTF-16LE are decoded with invalid sequences turned into U+FFFD (the standard
// decoder's "maximal subpart" rule), so a decoded text is always valid UTF-8.
// Does not guess encodings and keeps no state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace angler::GameEngine::Utility {

class Encoding {
public:
    enum class Kind { UTF8, ASCII, UTF16LE };
    static const Encoding* UTF8();
    static const Encoding* ASCII();
    static const Encoding* Unicode();  // UTF-16 little-endian

    Kind kind() const { return kind_; }
    std::string GetString(std::span<const uint8_t> bytes) const;
    // Encoded byte count of a UTF-8 text.
    size_t GetByteCount(std::string_view text) const;
    // Encodes into out (which must be large enough); returns the byte count.
    size_t Encode(std::string_view text, std::span<uint8_t> out) const;

private:
    explicit constexpr Encoding(Kind kind) : kind_(kind) {}
    Kind kind_;
};

class Converter {
public:
    // UTF-8. Empty bytes give the empty text; a range outside the array is std::out_of_range.
    static std::string GetString(std::span<const uint8_t> bytes, int start, int length);
    // A null encoding is std::invalid_argument naming "encoding".
    static std::string GetString(std::span<const uint8_t> bytes, int start, int length, const Encoding* encoding);
    // The whole text as UTF-8 into buffer from index 0; a buffer too small is std::length_error.
    static int GetBytes(std::string_view text, std::span<uint8_t> buffer);
    static int GetBytes(std::string_view text, const Encoding* encoding, std::span<uint8_t> buffer, int startIndex);

    // Bytes taken as UTF-8, each invalid sequence replaced by U+FFFD.
    static std::string DecodeUtf8(std::span<const uint8_t> bytes);
    static bool IsValidUtf8(std::span<const uint8_t> bytes);
    // Appends the code point's UTF-8 bytes; the value is not checked (callers pass scalar values).
    static void AppendUtf8(std::string& out, char32_t cp);
    static std::span<const uint8_t> AsBytes(std::string_view text) {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }
};

}  // namespace angler::GameEngine::Utility
