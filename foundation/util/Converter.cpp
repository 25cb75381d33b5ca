#include "foundation/util/Converter.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace angler::GameEngine::Utility {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid UTF-8 sequence at s[i] (1..4) and its code point, or 0 with the number of
// bytes (the maximal subpart) to replace by one U+FFFD.
size_t NextCodePoint(std::span<const uint8_t> s, size_t i, char32_t& cp, size_t& bad) {
    uint8_t b0 = s[i];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    for (size_t k = 1; k < need; ++k) {
        if (i + k >= s.size()) {
            bad = k;
            return 0;
        }
        uint8_t b = s[i + k];
        uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) {
            bad = k;
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    return need;
}

// Code points of a UTF-8 text (invalid bytes as U+FFFD).
template <class F>
void ForEachCodePoint(std::string_view text, F&& f) {
    auto s = Converter::AsBytes(text);
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        size_t bad = 0;
        size_t n = NextCodePoint(s, i, cp, bad);
        if (n == 0) {
            f(kReplacement);
            i += bad;
        } else {
            f(cp);
            i += n;
        }
    }
}

void CheckRange(std::span<const uint8_t> bytes, int start, int length) {
    if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > bytes.size())
        throw std::out_of_range("Index and count must refer to a location within the buffer.");
}

}  // namespace

void Converter::AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

const Encoding* Encoding::UTF8() {
    static constexpr Encoding e(Kind::UTF8);
    return &e;
}
const Encoding* Encoding::ASCII() {
    static constexpr Encoding e(Kind::ASCII);
    return &e;
}
const Encoding* Encoding::Unicode() {
    static constexpr Encoding e(Kind::UTF16LE);
    return &e;
}

std::string Encoding::GetString(std::span<const uint8_t> bytes) const {
    switch (kind_) {
        case Kind::UTF8: return Converter::DecodeUtf8(bytes);
        case Kind::ASCII: {
            std::string out;
            out.reserve(bytes.size());
            for (uint8_t b : bytes) {
                if (b < 0x80) out.push_back(static_cast<char>(b));
                else Converter::AppendUtf8(out, kReplacement);
            }
            return out;
        }
        case Kind::UTF16LE: {
            std::string out;
            size_t n = bytes.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                char32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
                    char32_t u2 = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
                    if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
                        Converter::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
                        ++i;
                        continue;
                    }
                }
                Converter::AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
            }
            if (bytes.size() % 2) Converter::AppendUtf8(out, kReplacement);
            return out;
        }
    }
    return {};
}

size_t Encoding::GetByteCount(std::string_view text) const {
    size_t count = 0;
    ForEachCodePoint(text, [&](char32_t cp) {
        switch (kind_) {
            case Kind::UTF8: count += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; break;
            case Kind::ASCII: count += 1; break;
            case Kind::UTF16LE: count += cp < 0x10000 ? 2 : 4; break;
        }
    });
    return count;
}

size_t Encoding::Encode(std::string_view text, std::span<uint8_t> out) const {
    size_t need = GetByteCount(text);
    if (need > out.size()) throw std::length_error("The output byte buffer is too small to contain the encoded data.");
    size_t pos = 0;
    std::string tmp;
    ForEachCodePoint(text, [&](char32_t cp) {
        switch (kind_) {
            case Kind::UTF8:
                tmp.clear();
                Converter::AppendUtf8(tmp, cp);
                std::memcpy(out.data() + pos, tmp.data(), tmp.size());
                pos += tmp.size();
                break;
            case Kind::ASCII: out[pos++] = cp < 0x80 ? static_cast<uint8_t>(cp) : '?'; break;
            case Kind::UTF16LE:
                auto put = [&](char32_t u) {
                    out[pos++] = static_cast<uint8_t>(u & 0xFF);
                    out[pos++] = static_cast<uint8_t>(u >> 8);
                };
                if (cp < 0x10000) {
                    put(cp);
                } else {
                    put(0xD800 + ((cp - 0x10000) >> 10));
                    put(0xDC00 + ((cp - 0x10000) & 0x3FF));
                }
                break;
        }
    });
    return pos;
}

std::string Converter::GetString(std::span<const uint8_t> bytes, int start, int length) {
    return GetString(bytes, start, length, Encoding::UTF8());
}

std::string Converter::GetString(std::span<const uint8_t> bytes, int start, int length, const Encoding* encoding) {
    if (encoding == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'encoding')");
    if (bytes.empty()) return {};
    CheckRange(bytes, start, length);
    return encoding->GetString(bytes.subspan(static_cast<size_t>(start), static_cast<size_t>(length)));
}

int Converter::GetBytes(std::string_view text, std::span<uint8_t> buffer) {
    return GetBytes(text, Encoding::UTF8(), buffer, 0);
}

int Converter::GetBytes(std::string_view text, const Encoding* encoding, std::span<uint8_t> buffer, int startIndex) {
    if (encoding == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'encoding')");
    if (startIndex < 0 || static_cast<size_t>(startIndex) > buffer.size())
        throw std::out_of_range("Index was out of range. (Parameter 'byteIndex')");
    return static_cast<int>(encoding->Encode(text, buffer.subspan(static_cast<size_t>(startIndex))));
}

std::string Converter::DecodeUtf8(std::span<const uint8_t> bytes) {
    if (IsValidUtf8(bytes)) return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(bytes.size() + 8);
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        size_t bad = 0;
        size_t n = NextCodePoint(bytes, i, cp, bad);
        if (n == 0) {
            AppendUtf8(out, kReplacement);
            i += bad;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        }
    }
    return out;
}

bool Converter::IsValidUtf8(std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        size_t bad = 0;
        size_t n = NextCodePoint(bytes, i, cp, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace angler::GameEngine::Utility
