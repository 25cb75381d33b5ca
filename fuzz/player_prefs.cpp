// Fuzz target: the player-prefs file reader. The first byte picks the form: even, the bytes are the
// file as they are (the checksum stops nearly all of them); odd, the target appends the file's
// FNV-1a checksum, so the mutations reach the entry reader. A damaged file must read as empty
// preferences, never a crash or a huge allocation, and reading marks nothing unsaved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "fuzz/FuzzSupport.h"

namespace {

void AppendChecksum(std::string& file) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : file) {
        h ^= c;
        h *= 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<char>((h >> (8 * i)) & 0xff));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::QuietLogs();
    static const bool pointed = (engine::Application::SetPersistentDataPath(fuzz::Folder().string()), true);
    (void)pointed;
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) AppendChecksum(file);
    fuzz::WriteFile(engine::PlayerPrefs::FilePath(), file);
    engine::PlayerPrefs::Reload();
    // A key the reader may or may not have found: any answer will do, but it must not change the set.
    (void)engine::PlayerPrefs::GetString("fuzz");
    (void)engine::PlayerPrefs::GetInt("fuzz");
    if (engine::PlayerPrefs::HasUnsavedChanges()) std::abort();
    return 0;
}
