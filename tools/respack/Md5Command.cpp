// respack md5: prints a file's MD5 digest the way md5sum does ("<hex>  <path>"), streaming the file
// in large blocks (the same digest the download checks compare against).
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack md5 FILE...\n"
    "\n"
    "Prints the MD5 digest of each FILE as lower-case hex followed by two spaces and the path.\n";

std::string Md5Hex(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) InputError("cannot read " + path);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) InputError("MD5 is not available");
    std::vector<unsigned char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) EVP_DigestUpdate(ctx.get(), buf.data(), n);
    if (std::ferror(f.get())) InputError("cannot read " + path);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), md, &len);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < len; ++i) {
        s.push_back(hex[md[i] >> 4]);
        s.push_back(hex[md[i] & 15]);
    }
    return s;
}

int Run(const Args& args) {
    ParsedArgs p(args, {}, {});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (p.positional().empty()) UsageError("expected at least one FILE");
    for (const auto& path : p.positional()) std::printf("%s  %s\n", Md5Hex(path).c_str(), path.c_str());
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(md5, "md5", "print MD5 digests of files (md5sum format)", kHelp, Run);

}  // namespace angler::tools
