// BinaryExtension: the 7-bit encoded integers (32- and 64-bit), plain length-prefixed strings and
// XOR-scrambled strings that the pack map and the binary version lists are built from.
// Malformed or over-long data raises IOError / EndOfStreamError to the caller; nothing is logged.
// A missing text is passed as an empty one. The scrambled forms use a 256-byte work buffer kept per
// thread, so they allocate nothing per string and are safe to call from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/binary/BinaryStream.h"

namespace angler {

class BinaryExtension {
public:
    // Low 7-bit group first, bit 7 set while more bytes follow. The 32-bit reader takes at most
    // 5 bytes and the 64-bit reader at most 10; a longer run is "The 7 bit encoded integer is too large."
    static int32_t Read7BitEncodedInt32(BinaryReader& reader);
    static void Write7BitEncodedInt32(BinaryWriter& writer, int32_t value);
    static int64_t Read7BitEncodedInt64(BinaryReader& reader);
    static void Write7BitEncodedInt64(BinaryWriter& writer, int64_t value);

    // An empty text is the single byte 0x00; read back with BinaryReader::ReadString.
    static void WriteString(BinaryWriter& writer, std::string_view text);

    // One length byte (0..255), then the UTF-8 bytes XORed with key[i % key.size()]. An empty key
    // is std::invalid_argument (nothing read or written). Over 255 bytes: IOError
    // "The string is too long.(N)", nothing written.
    static std::string ReadEncryptedString(BinaryReader& reader, std::span<const uint8_t> key);
    static void WriteEncryptedString(BinaryWriter& writer, std::string_view text, std::span<const uint8_t> key);

    static constexpr const char* kIntegerTooLarge = "The 7 bit encoded integer is too large.";
};

}  // namespace angler
