// XorEncrypt::Xor256 and the two bundle read streams. Xor256 XORs bytes 64..127 of an array of at
// least 128 bytes with the UTF-8 bytes of EncryptConfig::GetKey(name) (key byte p mod key length);
// applying it twice restores the data. The streams apply it to the destination array of a read that
// starts at position 0, so a bundle's scrambled first block reads back plain.
// Not a cipher; the streams are read-only and belong to one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace angler {

class XorEncrypt {
public:
    static void Xor256(std::span<uint8_t> bytes, std::string_view name);
};

// Read-only stream over an existing file. Creation fails with std::system_error when the file
// cannot be opened.
class AssetBundleEncryptStream {
public:
    AssetBundleEncryptStream(const std::string& path, std::string key);
    ~AssetBundleEncryptStream();
    AssetBundleEncryptStream(const AssetBundleEncryptStream&) = delete;
    AssetBundleEncryptStream& operator=(const AssetBundleEncryptStream&) = delete;

    // Reads up to count bytes into dest[offset..]; dest must hold offset + count bytes.
    int Read(std::span<uint8_t> dest, int offset, int count);
    int64_t Position() const { return position_; }
    void Seek(int64_t position);
    int64_t Length() const { return length_; }
    const std::string& key() const { return key_; }

private:
    std::FILE* file_ = nullptr;
    std::string key_;
    int64_t position_ = 0;
    int64_t length_ = 0;
};

class AssetBundleEncryptMemoryStream {
public:
    AssetBundleEncryptMemoryStream(std::vector<uint8_t> bytes, std::string key);

    int Read(std::span<uint8_t> dest, int offset, int count);
    int64_t Position() const { return position_; }
    void Seek(int64_t position);
    int64_t Length() const { return static_cast<int64_t>(bytes_.size()); }
    const std::string& key() const { return key_; }

private:
    std::vector<uint8_t> bytes_;
    std::string key_;
    int64_t position_ = 0;
};

}  // namespace angler
