// EnvHelper: the shared record and the game-folder rule.
#include "shell/EnvHelper.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AsciiText.h"
#include "foundation/net/WebRequestUtility.h"
#include "foundation/util/WholeFile.h"
#include "shell/LauncherState.h"
#include "shell/ShellLog.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

namespace {
struct EnvState {
    engine::Ref<engine::Component> mainCamera;
    engine::Ref<engine::Transform> uiRoot;
    engine::Ref<engine::Component> mainBehaviour;
    std::string gameName, gameId, commandLine, runtimeVersion;
};
EnvState& E() {
    static EnvState s;
    return s;
}

bool Excluded(std::string_view name) {
    return name == "vmx" || name == "platform_zkt" || name == "updater";
}

}  // namespace

engine::Ref<engine::Component> EnvHelper::MainCamera() {
    return E().mainCamera;
}
void EnvHelper::SetMainCamera(engine::Ref<engine::Component> camera) {
    E().mainCamera = std::move(camera);
}
engine::Ref<engine::Transform> EnvHelper::UIRoot() {
    return E().uiRoot;
}
void EnvHelper::SetUIRoot(engine::Ref<engine::Transform> root) {
    E().uiRoot = std::move(root);
}
engine::Ref<engine::Component> EnvHelper::MainBehaviour() {
    return E().mainBehaviour;
}
void EnvHelper::SetMainBehaviour(engine::Ref<engine::Component> component) {
    E().mainBehaviour = std::move(component);
    // The web-request routines run on the main component; foundation asks for it through its slot.
    static const bool wired = [] {
        WebRequestUtility::SetMainBehaviourSource([] { return EnvHelper::MainBehaviour(); });
        return true;
    }();
    (void)wired;
}
const std::string& EnvHelper::GameName() {
    return E().gameName;
}
void EnvHelper::SetGameName(std::string name) {
    E().gameName = std::move(name);
}
const std::string& EnvHelper::GameID() {
    return E().gameId;
}
void EnvHelper::SetGameID(std::string id) {
    E().gameId = std::move(id);
}
const std::string& EnvHelper::CommandLine() {
    return E().commandLine;
}
void EnvHelper::SetCommandLine(std::string text) {
    E().commandLine = std::move(text);
}
const std::string& EnvHelper::RuntimeVersion() {
    return E().runtimeVersion;
}
void EnvHelper::SetRuntimeVersion(std::string version) {
    E().runtimeVersion = std::move(version);
}

std::string EnvHelper::GameNameFromDirsText(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark is no name
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        line = engine::TrimAscii(line);
        if (!line.empty() && !Excluded(line)) return std::string(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return {};
}

std::string EnvHelper::GameNameFromFolder(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_directory(ec)) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const auto& n : names)
        if (!Excluded(n) && n.rfind('.', 0) != 0) return n;
    return {};
}

void EnvHelper::init() {
    std::string found;
    if (engine::Application::isEditor()) {
        found = GameNameFromFolder(std::string(ResourceLoaderConfig::resPath));
    } else {
        if (!LauncherState::CommandLine().empty()) return;
        const std::string path = ResourceLoaderConfig::StreamingSrcPath() + "/dirs.txt";
        auto read = WebRequestUtility::GetBytes(path, WholeFile::CapBytes(WholeFile::Cap::Config));
        if (read.error || !read.bytes) {
            shell_log::Warn("dirs.txt not readable: " + path + " " + read.error.value_or(""));
            return;
        }
        found = GameNameFromDirsText(
            std::string_view(reinterpret_cast<const char*>(read.bytes->data()), read.bytes->size()));
    }
    if (!found.empty()) E().gameName = found;
}

std::string EnvHelper::GetGameName() {
    if (E().gameName.empty()) init();
    return E().gameName;
}

void EnvHelper::Reset() {
    E() = EnvState{};
}

}  // namespace angler
