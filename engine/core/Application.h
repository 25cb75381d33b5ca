// Application: what the host knows of the running program: platform kind, folders, version,
// command line, quit (with the quit-request hook whose handlers may cancel it), the low-memory event
// and the main-thread log-message callbacks.
// All values are settable by the host (the player program or a test); nothing here touches a real
// device. The main thread is the thread that first called SetMainThread (or first used this class).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, LinuxPlayer };

class Application {
public:
    using LogCallback = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
    using LowMemoryCallback = std::function<void()>;

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool isEditor();  // WindowsEditor
    static bool isPlaying();
    static void SetPlaying(bool playing);

    static const std::string& persistentDataPath();
    static const std::string& streamingAssetsPath();
    static const std::string& dataPath();
    static void SetPersistentDataPath(std::string path);
    static void SetStreamingAssetsPath(std::string path);
    static void SetDataPath(std::string path);

    static const std::string& version();
    static void SetVersion(std::string version);
    static int32_t versionCode();
    static void SetVersionCode(int32_t code);

    static const std::vector<std::string>& GetCommandLineArgs();
    static void SetCommandLineArgs(std::vector<std::string> args);

    // Quit asks the player loop to stop after the current frame, unless a quit-request handler
    // answers false: then the request is cancelled (nothing changes). Handlers are asked in the
    // order they were added, each once per request; all are asked even after a refusal, as the
    // engine's own quit event does. A handler that quits again from inside is asked afresh.
    static void Quit(int exitCode = 0);
    using WantsToQuitCallback = std::function<bool()>;
    static int AddWantsToQuit(WantsToQuitCallback callback);
    static void RemoveWantsToQuit(int id);
    // Quit requests refused by a handler since the last Reset (tests).
    static int cancelledQuitCount();
    static bool quitRequested();
    static int exitCode();
    static void ResetQuit();

    // Log-message callbacks (main thread only). Subscribe returns an id for Unsubscribe.
    static int AddLogMessageReceived(LogCallback callback);
    static void RemoveLogMessageReceived(int id);
    static size_t LogMessageReceivedCount();
    static void DispatchLogMessage(const std::string& message, const std::string& stackTrace, LogType type);

    static int AddLowMemory(LowMemoryCallback callback);
    static void RemoveLowMemory(int id);
    static void RaiseLowMemory();

    static void SetMainThread();
    static bool IsMainThread();

    // Back to a fresh state (tests).
    static void Reset();
};

}  // namespace engine
