// MD5Helper: MD5 and SHA-1 of texts (their UTF-8 bytes) and files as hex text, two upper-case
// digits a byte (lower case on request), through OpenSSL's EVP interface. Keeps no shared hashing
// state: each call has its own digest context, so any thread may hash at any time. MD5Stream hashes
// bytes that arrive piece by piece (a download as it is written), one object per stream.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace angler {

class MD5Helper {
public:
    static std::string ComputeStringMD5(std::string_view text);
    static std::string ComputeStringSha1(std::string_view text);
    // Empty when the file does not exist (no log line).
    static std::string ComputeFileMD5(std::string_view filePath, bool lowerCase = false);
    static std::string ComputeFileSha1(std::string_view filePath);
    // 1 MiB blocks; a missing file logs "文件不存在,无法获取MD5" (Log::Error) and gives empty text.
    static std::string GetMD5HashFromFile(std::string_view filePath);
    static std::string ByteArrayToHexString(std::span<const uint8_t> bytes, bool lowerCase = false);
};

class MD5Stream {
public:
    MD5Stream();
    ~MD5Stream();
    MD5Stream(const MD5Stream&) = delete;
    MD5Stream& operator=(const MD5Stream&) = delete;

    void Update(std::span<const uint8_t> bytes);
    // The digest of every byte given so far, as upper-case hex (lower case on request); the stream
    // then starts again from nothing.
    std::string FinalHex(bool lowerCase = false);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace angler
