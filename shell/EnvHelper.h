// EnvHelper: the static record of values the system shares with the scripts: the main camera and
// user-interface root (scripts' values), the main component on which every subsystem starts its frame
// routines, the game folder name, and the scripts' own game id, command-line and runtime-version
// texts. The system writes MainBehaviour and GameName and reads only those two.
//
// Game-folder rule (init): in the editor, the first folder under "Assets/Res/" (by name) that is not
// "vmx", "platform_zkt" or "updater" and does not start with "."; in players, nothing while
// Launcher::CommandLine is set (the scripts set the name), else the first trimmed, non-empty line of
// "dirs.txt" in the package's source folder that is not one of those three. Nothing found (or no
// readable "dirs.txt") leaves GameName as it was; GetGameName asks again while it is empty.
//
// Main thread only. Does not: check that the folder exists in the package.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace angler {

class EnvHelper {
public:
    static engine::Ref<engine::Component> MainCamera();
    static void SetMainCamera(engine::Ref<engine::Component> camera);
    static engine::Ref<engine::Transform> UIRoot();
    static void SetUIRoot(engine::Ref<engine::Transform> root);
    static engine::Ref<engine::Component> MainBehaviour();
    static void SetMainBehaviour(engine::Ref<engine::Component> component);
    static const std::string& GameName();
    static void SetGameName(std::string name);
    static const std::string& GameID();
    static void SetGameID(std::string id);
    static const std::string& CommandLine();
    static void SetCommandLine(std::string text);
    static const std::string& RuntimeVersion();
    static void SetRuntimeVersion(std::string version);

    static void init();
    static std::string GetGameName();

    // The rule's two halves, for tests: the game folder named by a "dirs.txt" text, and by a
    // folder listing; empty when none qualifies.
    static std::string GameNameFromDirsText(std::string_view text);
    static std::string GameNameFromFolder(const std::string& folder);

    static void Reset();  // tests
};

}  // namespace angler
