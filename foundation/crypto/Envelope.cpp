#include "foundation/crypto/Envelope.h"

#include <algorithm>

#include "foundation/crypto/EncryptConfig.h"
#include "foundation/crypto/Xxtea.h"

namespace angler {

std::vector<uint8_t> Envelope::Seal(std::span<const uint8_t> plaintext, std::string_view name, bool withHeader) {
    std::vector<uint8_t> cipher = Xxtea::Encrypt(plaintext, EncryptConfig::GetKey(name));
    return withHeader ? EncryptConfig::AddMagicHeader(cipher) : cipher;
}

std::optional<std::vector<uint8_t>> Envelope::Open(std::span<const uint8_t> file, std::string_view name,
                                                   bool withHeader) {
    if (withHeader) {
        // Sealing an empty file writes the header alone; read that back as empty instead of
        // deciphering the header itself (which could only fail).
        const auto& magic = EncryptConfig::MagicCode();
        if (file.size() == EncryptConfig::kHeaderSize && std::equal(magic.begin(), magic.end(), file.begin()))
            return std::vector<uint8_t>{};
        if (file.size() <= EncryptConfig::kHeaderSize) return Xxtea::Decrypt(file, EncryptConfig::GetKey(name));
        return Xxtea::Decrypt(file.subspan(EncryptConfig::kHeaderSize), EncryptConfig::GetKey(name));
    }
    return Xxtea::Decrypt(file, EncryptConfig::GetKey(name));
}

}  // namespace angler
