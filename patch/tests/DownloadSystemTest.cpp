// The registry's content check: missing files, sizes, MD5 as list text (any case) or as the hash of
// the MD5 text, and CRC-32 at level High; and the verified cache's ties to content.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/asset/AssetBundleFormat.h"
#include "foundation/util/MD5Helper.h"
#include "patch/DownloadSystem.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

TEST(DownloadSystemTest, ContentCheckCases) {
    test::TempDir folder("angler-download-check");
    const std::string content = "lua code the game runs";
    std::string path = folder.WriteFile("f.lua", content);
    std::string upper = MD5Helper::ComputeStringMD5(content);
    std::string lower = MD5Helper::ComputeFileMD5(path, true);
    std::vector<uint8_t> bytes(content.begin(), content.end());
    char crc[16];
    std::snprintf(crc, sizeof(crc), "%08x", engine::AssetBundleFormat::Crc32(bytes));
    const auto size = static_cast<int64_t>(content.size());

    struct Case {
        const char* name;
        std::string file;
        EVerifyLevel level;
        ContentExpectation expected;
        bool ok;
        std::string message;  // prefix
    } cases[] = {
        {"missing", folder.Join("none"), EVerifyLevel::Low, {size, upper, 0, ""}, false, "File not exists!"},
        {"size",
         path,
         EVerifyLevel::Low,
         {size + 1, upper, 0, ""},
         false,
         "File size not match!(fileSize:" + std::to_string(size) + ",checkSize:" + std::to_string(size + 1) +
             ")"},
        {"md5 text", path, EVerifyLevel::Low, {size, upper, 0, ""}, true, ""},
        {"md5 text lower", path, EVerifyLevel::Low, {size, lower, 0, ""}, true, ""},
        {"md5 text wrong",
         path,
         EVerifyLevel::Low,
         {size, std::string(32, 'A'), 0, ""},
         false,
         "File MD5 not match!"},
        {"int md5 of upper", path, EVerifyLevel::Low, {size, "", StringHash(upper), ""}, true, ""},
        {"int md5 of lower", path, EVerifyLevel::Low, {size, "", StringHash(lower), ""}, true, ""},
        {"int md5 wrong",
         path,
         EVerifyLevel::Low,
         {size, "", StringHash("x"), ""},
         false,
         "File MD5 not match!"},
        {"no md5 at all", path, EVerifyLevel::Low, {size, "", 0, ""}, false, "File MD5 not match!"},
        {"crc", path, EVerifyLevel::High, {size, upper, 0, crc}, true, ""},
        {"crc wrong",
         path,
         EVerifyLevel::High,
         {size, upper, 0, "00000000"},
         false,
         "File CRC not match!(fileCRC:"},
        {"crc ignored at Low", path, EVerifyLevel::Low, {size, upper, 0, "00000000"}, true, ""},
    };
    for (const auto& c : cases) {
        auto r = DownloadSystem::CheckContentIntegrity(c.level, c.file, c.expected);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.message;
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << c.name << ": " << r.message;
    }
}

}  // namespace
}  // namespace angler
