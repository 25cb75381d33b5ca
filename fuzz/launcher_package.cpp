// Fuzz target: the package reader of the player program (LauncherPackage::Install: "launcher.json"
// and the built-in assets in "builtin/"), then what the boot reads of those assets: the startup
// script's cipher and the "ChannelID" JSON. The bytes are split at each "\n@@": the first part is
// launcher.json, each later part is "NAME\n" and the bytes of builtin/NAME (names the target cannot
// write as one plain file name are dropped). A damaged package must be refused with a reason or
// load with its fields, never crash; every file stays in the target's own folder.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Player.h"
#include "engine/core/TextAsset.h"
#include "foundation/crypto/EncryptConfig.h"
#include "foundation/crypto/Xxtea.h"
#include "fuzz/FuzzSupport.h"
#include "shell/LauncherPackage.h"
#include "shell/config/ChannelConfig.h"

namespace {

bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    const std::filesystem::path root = fuzz::Folder() / "package";
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::create_directories(root / angler::LauncherPackage::kBuiltinFolder, ec);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    size_t cut = rest.find("\n@@");
    fuzz::WriteFile(root / angler::LauncherPackage::kFieldsFile, rest.substr(0, cut));
    while (cut != std::string_view::npos) {
        rest.remove_prefix(cut + 3);
        cut = rest.find("\n@@");
        std::string_view part = rest.substr(0, cut);
        const size_t nl = part.find('\n');
        std::string_view name = part.substr(0, nl);
        std::string_view bytes = nl == std::string_view::npos ? std::string_view() : part.substr(nl + 1);
        if (PlainName(name)) fuzz::WriteFile(root / angler::LauncherPackage::kBuiltinFolder / std::string(name), bytes);
    }

    angler::LauncherPackageLoad load = angler::LauncherPackage::Install(root.string());
    if (!load.ok) {
        if (load.error.empty()) std::abort();
    } else {
        const engine::TextAsset* script = load.fields.StartupScript.get();
        if (!script) std::abort();
        const std::string_view cipher = script->bytesView();
        (void)angler::Xxtea::Decrypt(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size()),
            angler::EncryptConfig::GetKey(script->name()));
    }
    std::string channel;
    if (engine::BuiltinAssets::TryGet("ChannelID", channel)) (void)angler::ReadChannelConfigJson(channel);
    engine::BuiltinAssets::Clear();
    engine::Player::Reset();  // the objects the load made
    return 0;
}
