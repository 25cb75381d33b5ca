#include "foundation/binary/BinaryExtension.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "foundation/binary/BinaryErrors.h"
#include "foundation/binary/Encryption.h"
#include "foundation/util/Converter.h"

namespace angler {
namespace {

// Per thread rather than process-wide: the same no-allocation buffer without a data race when two
// threads read lists at once.
thread_local std::array<uint8_t, 256> t_buffer{};

// Low 7-bit groups first, the high bit set on every byte but the last (negative values take the
// full width of their unsigned form).
template <class U>
void Write7BitGroups(BinaryWriter& writer, U v) {
    while (v >= 0x80) {
        writer.Write(static_cast<uint8_t>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    writer.Write(static_cast<uint8_t>(v));
}

}  // namespace

int32_t BinaryExtension::Read7BitEncodedInt32(BinaryReader& reader) {
    uint32_t result = 0;
    // 5 groups cover 32 bits; a sixth byte would need a shift of 35, which the format never writes.
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t b = reader.ReadByte();
        result |= static_cast<uint32_t>(b & 0x7F) << shift;  // at shift 28 the top bits fall off
        if ((b & 0x80) == 0) return static_cast<int32_t>(result);
    }
    throw IOError(kIntegerTooLarge);
}

void BinaryExtension::Write7BitEncodedInt32(BinaryWriter& writer, int32_t value) {
    Write7BitGroups(writer, static_cast<uint32_t>(value));
}

int64_t BinaryExtension::Read7BitEncodedInt64(BinaryReader& reader) {
    uint64_t result = 0;
    for (int shift = 0;; shift += 7) {
        if (shift >= 70) throw IOError(kIntegerTooLarge);
        uint8_t b = reader.ReadByte();
        result |= static_cast<uint64_t>(b & 0x7F) << shift;  // at shift 63 only the lowest bit lands
        if ((b & 0x80) == 0) return static_cast<int64_t>(result);
    }
}

void BinaryExtension::Write7BitEncodedInt64(BinaryWriter& writer, int64_t value) {
    Write7BitGroups(writer, static_cast<uint64_t>(value));
}

void BinaryExtension::WriteString(BinaryWriter& writer, std::string_view text) {
    if (text.empty()) {
        writer.Write(0);
        return;
    }
    writer.WriteString(text);
}

namespace {
// An empty key would store the text in the clear without anyone noticing.
void RequireKey(std::span<const uint8_t> key) {
    if (key.empty()) throw std::invalid_argument("The scrambling key is empty. (Parameter 'key')");
}
}  // namespace

void BinaryExtension::WriteEncryptedString(BinaryWriter& writer, std::string_view text,
                                           std::span<const uint8_t> key) {
    RequireKey(key);
    if (text.empty()) {
        writer.Write(0);
        return;
    }
    size_t n = text.size();
    if (n > 255) throw IOError("The string is too long.(" + std::to_string(n) + ")");
    std::memcpy(t_buffer.data(), text.data(), n);
    std::span<uint8_t> used(t_buffer.data(), n);
    GameEngine::Utility::Encryption::GetSelfXorBytes(used, key);
    writer.Write(static_cast<uint8_t>(n));
    writer.WriteBytes(used);
    std::memset(t_buffer.data(), 0, n);
}

std::string BinaryExtension::ReadEncryptedString(BinaryReader& reader, std::span<const uint8_t> key) {
    RequireKey(key);
    size_t n = reader.ReadByte();
    if (n == 0) return {};
    auto src = reader.ReadSpan(n);
    std::memcpy(t_buffer.data(), src.data(), n);
    std::span<uint8_t> used(t_buffer.data(), n);
    GameEngine::Utility::Encryption::GetSelfXorBytes(used, key);
    std::string text = GameEngine::Utility::Converter::DecodeUtf8(used);
    std::memset(t_buffer.data(), 0, n);
    return text;
}

}  // namespace angler
