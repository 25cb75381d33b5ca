// Fuzz target: zip extraction (ZipReader, the reader behind ZipUtils::UnzipAsync). Any bytes must end
// the routine with exactly one of complete or failure, never a crash, and nothing may be written
// outside the target folder whatever the entry names say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "engine/core/Player.h"
#include "fuzz/FuzzSupport.h"
#include "foundation/util/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    namespace fs = std::filesystem;
    const fs::path zip = fuzz::Folder() / "in.zip";
    const fs::path out = fuzz::Folder() / "box" / "out";
    std::error_code ec;
    fs::remove_all(fuzz::Folder() / "box", ec);
    fuzz::WriteFile(zip, std::span<const uint8_t>(data, size));
    int ends = 0;
    angler::ZipCallbacks cb;
    cb.complete = [&] { ++ends; };
    cb.failure = [&](const std::string& why) {
        if (why.empty()) std::abort();
        ++ends;
    };
    engine::Player& player = engine::Player::Current();
    engine::StartRoutine(angler::ZipReader::Extract(zip.string(), out.string(), cb));
    for (int i = 0; i < 100000 && ends == 0; ++i) player.Step(0.01);
    if (ends != 1) std::abort();
    // Only the target folder may have appeared in the box.
    for (const auto& e : fs::directory_iterator(fuzz::Folder() / "box", ec))
        if (e.path() != out) std::abort();
    return 0;
}
