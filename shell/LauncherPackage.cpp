// LauncherPackage: writing, reading and the first scene of a package.
#include "shell/LauncherPackage.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/SceneManager.h"
#include "engine/core/TextAsset.h"
#include "engine/ui/Image.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/util/WholeFile.h"

namespace angler {

namespace fs = std::filesystem;

namespace {

// Replaces the whole file and creates its parent folders first; existing folders are no error.
// Binary mode matters because the startup script is ciphertext, and a newline translation would
// change its bytes.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A built-in asset name is one plain file name: no folders, no "." or "..".
bool SafeAssetName(const std::string& name) {
    // Both separators are refused on every platform, so "launch" passes while "../launch" and
    // "a\b" do not. The same rule covers names found in the folder and the name given in the
    // fields file.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// Files are written one after another, so an exception leaves the earlier ones on disk. Files from
// a previous Write that this layout does not mention stay as well.
void LauncherPackage::Write(const std::string& dir, const LauncherPackageContents& layout) {
    const fs::path root(dir);
    nlohmann::json fields = {
        {"EnabledABMode", layout.EnabledABMode},
        {"EnableUpdate", layout.EnableUpdate},
        {"StartupScript", layout.startupName},
        {"EnableDevelopmentBuild", layout.EnableDevelopmentBuild},
        {"enableDovDw", layout.enableDovDw},
        {"VersionNumber", "1.0.0"},
        {"DownLoadType", 0},
        {"DefaultLowRender", "low"},
        {"DefaultMidRender", "mid"},
        {"DefaultHighRender", "high"},
    };
    WriteBytes(root / kFieldsFile, fields.dump(2) + "\n");
    if (layout.writeStartup) {
        // The file keeps startupName even when the key comes from another name. Since the reader
        // takes the key from the asset name, such a script exists but does not decipher.
        const std::string& keyName = layout.startupKeyName ? *layout.startupKeyName : layout.startupName;
        auto sealed = Envelope::Seal(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(layout.startupSource.data()),
                                     layout.startupSource.size()),
            keyName, /*withHeader=*/false);
        WriteBytes(root / kBuiltinFolder / layout.startupName, std::string(sealed.begin(), sealed.end()));
    }
    if (layout.channelId) WriteBytes(root / kBuiltinFolder / "ChannelID", *layout.channelId);
    if (layout.dirsTxt) WriteBytes(root / kStreamingFolder / "src" / "dirs.txt", *layout.dirsTxt);
    // Written after dirs.txt, so an entry with the path "src/dirs.txt" replaces the text from
    // dirsTxt.
    for (const auto& [path, bytes] : layout.streamingFiles) WriteBytes(root / kStreamingFolder / path, bytes);
    // Makes sure streaming/src exists even when the layout has neither dirsTxt nor streaming
    // files.
    fs::create_directories(root / kStreamingFolder / "src");
}

// The built-in assets must be registered before the fields are read, because StartupScript is then
// looked up among them. Each failure returns with ok still false and a reason in error; assets
// registered up to then stay registered.
LauncherPackageLoad LauncherPackage::Install(const std::string& dir) {
    LauncherPackageLoad load;
    const fs::path root(dir);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        load.error = "package folder not found: " + dir;
        return load;
    }
    load.streamingPath = (root / kStreamingFolder).string();
    // Built-in assets.
    if (fs::is_directory(root / kBuiltinFolder, ec)) {
        for (const auto& entry : fs::directory_iterator(root / kBuiltinFolder, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            std::string name = entry.path().filename().string();
            if (!SafeAssetName(name)) continue;
            std::string error;
            auto bytes = WholeFile::ReadText(entry.path().string(), WholeFile::Cap::Config, &error);
            if (!bytes) {
                load.error = "built-in asset not readable: " + error;
                return load;
            }
            engine::BuiltinAssets::Register(name, std::move(*bytes));
        }
    }
    std::string error;
    bool missing = false;
    // `missing` separates an absent file from one that cannot be read or is too large, so each
    // gets its own message.
    auto fields =
        WholeFile::ReadText((root / kFieldsFile).string(), WholeFile::Cap::Config, &error, &missing);
    if (!fields) {
        load.error = missing ? std::string("package has no ") + kFieldsFile : error;
        return load;
    }
    const std::string& text = *fields;
    // With exceptions turned off, malformed text yields a discarded value. That is not an object,
    // so it fails the next test just as a valid array or number does.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        load.error = std::string(kFieldsFile) + " is not a JSON object";
        return load;
    }
    // A value of the wrong type counts as absent: "EnableUpdate": 1 gives the default false, not
    // true.
    auto flag = [&](const char* key, bool def) {
        auto it = j.find(key);
        return it != j.end() && it->is_boolean() ? it->get<bool>() : def;
    };
    auto text_of = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    LauncherFields& f = load.fields;
    // The default here is true, whereas a plain LauncherFields starts with false.
    f.EnabledABMode = flag("EnabledABMode", true);
    f.EnableUpdate = flag("EnableUpdate", false);
    f.EnableDevelopmentBuild = flag("EnableDevelopmentBuild", false);
    // Left unset when absent or not a boolean, since an empty optional means the launcher takes
    // the current EnableDovAsset; a default would override that.
    if (j.contains("enableDovDw") && j["enableDovDw"].is_boolean())
        f.enableDovDw = j["enableDovDw"].get<bool>();
    f.VersionNumber = text_of("VersionNumber");
    if (j.contains("DownLoadType") && j["DownLoadType"].is_number_integer())
        f.DownLoadType = static_cast<angler::DownLoadType>(j["DownLoadType"].get<int>());
    // Each slot points at a field of the result. Only an object bearing the name is created, and
    // an absent name leaves the reference empty.
    for (auto [key, slot] : {std::pair{"DefaultLowRender", &f.DefaultLowRender},
                             std::pair{"DefaultMidRender", &f.DefaultMidRender},
                             std::pair{"DefaultHighRender", &f.DefaultHighRender}}) {
        std::string name = text_of(key);
        if (!name.empty()) *slot = engine::Object::Create<engine::Object>(name);
    }
    const std::string startup = text_of("StartupScript");
    if (startup.empty()) {
        load.error = std::string(kFieldsFile) + " names no StartupScript";
        return load;
    }
    std::string bytes;
    if (!SafeAssetName(startup) || !engine::BuiltinAssets::TryGet(startup, bytes)) {
        load.error = "startup script \"" + startup + "\" is missing from " + kBuiltinFolder + "/";
        return load;
    }
    // The asset carries its name along with the still enciphered bytes, because the key belongs to
    // that name.
    f.StartupScript = engine::TextAsset::Create(startup, std::move(bytes));
    load.ok = true;
    return load;
}

void LauncherPackage::RegisterScenes(const LauncherFields& fields, const std::string& sceneName) {
    // The fields are captured by value at both levels, so the registered builders do not depend on
    // the caller's reference when a scene is loaded later.
    auto build = [fields](bool eventSystem) {
        return [fields, eventSystem](engine::Scene) {
            auto app = engine::GameObject::Create("Application");
            auto canvas = engine::GameObject::Create("SplashCanvas", app->transform());
            auto splash = engine::GameObject::Create("splash", canvas->transform());
            splash->AddComponent<engine::Image>();
            auto second = engine::GameObject::Create("splash_1", splash->transform());
            second->AddComponent<engine::Image>();
            auto ui = engine::GameObject::Create("UICanvas");
            engine::GameObject::Create("UIRoot", ui->transform());
            auto launcher = engine::GameObject::Create("Launcher");
            if (eventSystem) engine::GameObject::Create("EventSystem", launcher->transform());
            // Added last, so that the splash, the UI root and any EventSystem child already exist
            // when the component arrives.
            launcher->AddComponent<Launcher>(fields);
        };
    };
    engine::SceneManager::RegisterScene(sceneName, build(false));
    // The EventSystem child is what tells a later launcher instance to destroy its own object
    // after a soft restart; the first scene must be built without it.
    engine::SceneManager::RegisterScene("InternalRes/Launcher", build(true));
}

}  // namespace angler
