// LauncherPackage: the on-disk layout of a package the player program boots, and the first scene it
// builds from it. A package folder holds:
//   launcher.json        the launcher's editor fields: "EnabledABMode", "EnableUpdate",
//                        "StartupScript" (name of a built-in asset), "EnableDevelopmentBuild",
//                        "enableDovDw", "VersionNumber", "DownLoadType", and "DefaultLowRender",
//                        "DefaultMidRender", "DefaultHighRender" (pipeline asset names); all optional
//   builtin/<name>       the built-in text assets, one file each, named by asset name: "ChannelID"
//                        (channel configuration JSON) and the startup script (XXTEA ciphertext
//                        without the envelope's header, under the key of its asset name)
//   streaming/           the streaming folder: "src/dirs.txt" and the rest of the resource tree
// Write lays a package out (tests build packages with it, using the envelope code respack uses);
// Install registers the built-in assets and answers the launcher fields; BuildLauncherScene makes
// the first scene: "Launcher" (the launcher and its fields), "Application/SplashCanvas/splash" with
// "splash_1" (images), and "UICanvas/UIRoot".
//
// Does not: lay out the resource tree's packed files (that is respack's resource side), set the
// engine's folders (the player program does).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "shell/Launcher.h"

namespace angler {

struct LauncherPackageContents {
    std::string startupName = "launch";
    std::string startupSource;                  // plain Lua text, sealed on write
    std::optional<std::string> startupKeyName;  // seal under another name (a wrong key); none: startupName
    bool writeStartup = true;
    std::optional<std::string> channelId;  // the "ChannelID" text; none: no asset
    std::optional<std::string> dirsTxt = std::string("vmx\nupdater\nfish01\n");
    std::map<std::string, std::string> streamingFiles;  // path below streaming/ -> bytes
    bool EnabledABMode = true;
    bool EnableUpdate = false;
    bool EnableDevelopmentBuild = false;
    bool enableDovDw = true;
};

struct LauncherPackageLoad {
    bool ok = false;
    std::string error;      // why the package cannot boot
    LauncherFields fields;  // StartupScript set when the asset exists
    std::string streamingPath;
};

class LauncherPackage {
public:
    static constexpr const char* kFieldsFile = "launcher.json";
    static constexpr const char* kBuiltinFolder = "builtin";
    static constexpr const char* kStreamingFolder = "streaming";

    // Throws std::runtime_error when a file cannot be written.
    static void Write(const std::string& dir, const LauncherPackageContents& layout);
    // Registers every built-in asset and reads the fields. Not ok: no such folder, unreadable or
    // malformed launcher.json, no startup script named or present, a built-in asset or the fields
    // file above WholeFile's configuration cap (refused by its size, before it is read).
    static LauncherPackageLoad Install(const std::string& dir);
    // Registers the first scene under `sceneName` ("Launcher") and the soft restart's scene
    // "InternalRes/Launcher" (the same, with an "EventSystem" child on the launcher's object).
    static void RegisterScenes(const LauncherFields& fields, const std::string& sceneName = "Launcher");
};

}  // namespace angler
