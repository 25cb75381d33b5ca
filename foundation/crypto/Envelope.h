// Envelope: the one implementation of sealing and opening enveloped files, shared by respack and
// every reader. Seal = XXTEA under EncryptConfig::GetKey(name), header in front; Open = drop the
// first 24 bytes (not compared), decipher. The startup script's form has no header (withHeader
// false). A wrong name or damaged data gives no result; the key text is never logged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace angler {

class Envelope {
public:
    static std::vector<uint8_t> Seal(std::span<const uint8_t> plaintext, std::string_view name, bool withHeader = true);
    static std::optional<std::vector<uint8_t>> Open(std::span<const uint8_t> file, std::string_view name,
                                                    bool withHeader = true);
};

}  // namespace angler
