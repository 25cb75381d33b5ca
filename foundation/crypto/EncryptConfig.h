// EncryptConfig: the encrypted-file envelope's fixed values and key construction.
// An enveloped file is the 24-byte header MagicCode followed by XXTEA ciphertext under the key text
// GetKey(logical name) = Salt + '|' + name + '|' + MagicCodeStr.
//
// The header, salt and separator are FORMAT CONSTANTS shared by respack and every reader, not
// secrets: anyone holding a client build can read them. The envelope hides resources from a casual
// look; it is not access control. Key texts exist only in memory and are never logged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class EncryptConfig {
public:
    static constexpr size_t kHeaderSize = 24;

    static const std::array<uint8_t, kHeaderSize>& MagicCode();
    // MagicCode as UTF-8 text (the header is ASCII, so this is exact).
    static const std::string& MagicCodeStr();
    static const std::string& Salt();
    static char Separator();

    // A new text each call; nothing cached.
    static std::string GetKey(std::string_view name);

    // The 24 header bytes followed by the bytes.
    static std::vector<uint8_t> AddMagicHeader(std::span<const uint8_t> bytes);
    // The bytes after the first 24 (not compared with the header); 24 bytes or fewer come back unchanged.
    static std::vector<uint8_t> RemoveMagicHeader(std::vector<uint8_t> bytes);
};

}  // namespace angler
