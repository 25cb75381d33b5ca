// MD5Helper: one EVP digest context per call.
#include "foundation/util/MD5Helper.h"

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/log/Log.h"

namespace angler {

namespace {
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class Digest {
public:
    explicit Digest(const EVP_MD* md) : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), md, nullptr) != 1) throw std::runtime_error("digest init failed");
    }
    void Update(const void* data, size_t size) {
        if (EVP_DigestUpdate(ctx_.get(), data, size) != 1) throw std::runtime_error("digest update failed");
    }
    std::vector<uint8_t> Final() {
        std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
        unsigned int n = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), out.data(), &n) != 1) throw std::runtime_error("digest final failed");
        out.resize(n);
        return out;
    }

private:
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
};

std::string OfText(const EVP_MD* md, std::string_view text) {
    Digest d(md);
    d.Update(text.data(), text.size());
    return MD5Helper::ByteArrayToHexString(d.Final());
}

// Empty optional-like result (empty string) when the file cannot be opened.
bool OfFile(const EVP_MD* md, std::string_view path, size_t block, std::string& hex, bool lower) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::string(path), ec)) return false;
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(std::string(path).c_str(), "rb"));
    if (!f) return false;
    Digest d(md);
    std::vector<uint8_t> buf(block);
    while (true) {
        size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
        if (n == 0) break;
        d.Update(buf.data(), n);
    }
    if (std::ferror(f.get())) throw std::runtime_error("read failed: " + std::string(path));
    hex = MD5Helper::ByteArrayToHexString(d.Final(), lower);
    return true;
}
}  // namespace

struct MD5Stream::Impl {
    Digest digest{EVP_md5()};
};

MD5Stream::MD5Stream() : impl_(std::make_unique<Impl>()) {}
MD5Stream::~MD5Stream() = default;

void MD5Stream::Update(std::span<const uint8_t> bytes) {
    impl_->digest.Update(bytes.data(), bytes.size());
}

std::string MD5Stream::FinalHex(bool lowerCase) {
    std::string hex = MD5Helper::ByteArrayToHexString(impl_->digest.Final(), lowerCase);
    impl_ = std::make_unique<Impl>();
    return hex;
}

std::string MD5Helper::ComputeStringMD5(std::string_view text) { return OfText(EVP_md5(), text); }
std::string MD5Helper::ComputeStringSha1(std::string_view text) { return OfText(EVP_sha1(), text); }

std::string MD5Helper::ComputeFileMD5(std::string_view filePath, bool lowerCase) {
    std::string hex;
    return OfFile(EVP_md5(), filePath, 64 * 1024, hex, lowerCase) ? hex : std::string();
}

std::string MD5Helper::ComputeFileSha1(std::string_view filePath) {
    std::string hex;
    return OfFile(EVP_sha1(), filePath, 64 * 1024, hex, false) ? hex : std::string();
}

std::string MD5Helper::GetMD5HashFromFile(std::string_view filePath) {
    std::string hex;
    if (!OfFile(EVP_md5(), filePath, 1048576, hex, false)) {
        Log::Error("文件不存在,无法获取MD5");
        return {};
    }
    return hex;
}

std::string MD5Helper::ByteArrayToHexString(std::span<const uint8_t> bytes, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    out.resize(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace angler
