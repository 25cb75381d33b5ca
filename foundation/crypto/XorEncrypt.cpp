#include "foundation/crypto/XorEncrypt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "foundation/crypto/EncryptConfig.h"

namespace angler {
namespace {

void CheckRange(std::span<uint8_t> dest, int offset, int count) {
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > dest.size())
        throw std::out_of_range("Offset and length were out of bounds for the array.");
}

}  // namespace

void XorEncrypt::Xor256(std::span<uint8_t> bytes, std::string_view name) {
    if (bytes.empty() || name.empty()) return;
    if (bytes.size() < 128) return;
    const std::string k = EncryptConfig::GetKey(name);
    const size_t n = k.size();
    for (size_t p = 64; p < 128; ++p) bytes[p] ^= static_cast<uint8_t>(k[p % n]);
}

AssetBundleEncryptStream::AssetBundleEncryptStream(const std::string& path, std::string key) : key_(std::move(key)) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) throw std::system_error(errno, std::generic_category(), "Could not open file '" + path + "'");
    std::fseek(file_, 0, SEEK_END);
    length_ = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
}

AssetBundleEncryptStream::~AssetBundleEncryptStream() {
    if (file_) std::fclose(file_);
}

void AssetBundleEncryptStream::Seek(int64_t position) {
    if (position < 0) throw std::out_of_range("Non-negative number required.");
    std::fseek(file_, static_cast<long>(position), SEEK_SET);
    position_ = position;
}

int AssetBundleEncryptStream::Read(std::span<uint8_t> dest, int offset, int count) {
    CheckRange(dest, offset, count);
    const int64_t start = position_;
    size_t n = std::fread(dest.data() + offset, 1, static_cast<size_t>(count), file_);
    position_ += static_cast<int64_t>(n);
    if (start == 0) XorEncrypt::Xor256(dest, key_);
    return static_cast<int>(n);
}

AssetBundleEncryptMemoryStream::AssetBundleEncryptMemoryStream(std::vector<uint8_t> bytes, std::string key)
    : bytes_(std::move(bytes)), key_(std::move(key)) {}

void AssetBundleEncryptMemoryStream::Seek(int64_t position) {
    if (position < 0) throw std::out_of_range("Non-negative number required.");
    position_ = position;
}

int AssetBundleEncryptMemoryStream::Read(std::span<uint8_t> dest, int offset, int count) {
    CheckRange(dest, offset, count);
    const int64_t start = position_;
    int64_t left = std::max<int64_t>(0, Length() - position_);
    size_t n = static_cast<size_t>(std::min<int64_t>(left, count));
    if (n) std::memcpy(dest.data() + offset, bytes_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    if (start == 0) XorEncrypt::Xor256(dest, key_);
    return static_cast<int>(n);
}

}  // namespace angler
