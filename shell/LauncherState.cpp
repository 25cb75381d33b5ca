// LauncherState: storage of the launcher's process-wide values.
#include "shell/LauncherState.h"

namespace angler {

namespace {
bool g_enableDovAsset = true;
std::string& CommandLineText() {
    static std::string text;
    return text;
}
}  // namespace

bool LauncherState::EnableDovAsset() {
    return g_enableDovAsset;
}
void LauncherState::SetEnableDovAsset(bool enable) {
    g_enableDovAsset = enable;
}
const std::string& LauncherState::CommandLine() {
    return CommandLineText();
}
void LauncherState::SetCommandLine(std::string text) {
    CommandLineText() = std::move(text);
}
void LauncherState::Reset() {
    g_enableDovAsset = true;
    CommandLineText().clear();
}

}  // namespace angler
