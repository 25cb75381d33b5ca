#include "engine/core/Application.h"

#include <map>
#include <mutex>
#include <thread>

namespace engine {
namespace {
struct State {
    RuntimePlatform platform = RuntimePlatform::Android;
    bool playing = true;
    std::string persistent = "persistent";
    std::string streaming = "streaming";
    std::string data = "data";
    std::string version = "1.0.0";
    int32_t versionCode = 1;
    std::vector<std::string> args;
    bool quit = false;
    int exitCode = 0;
    int nextId = 1;
    std::map<int, Application::LogCallback> logCallbacks;
    std::map<int, Application::LowMemoryCallback> lowMemory;
    std::map<int, Application::WantsToQuitCallback> wantsToQuit;
    int cancelledQuits = 0;
    bool dispatching = false;
};
State& S() {
    static State s;
    return s;
}
std::mutex g_threadMutex;
std::thread::id g_mainThread;
bool g_mainSet = false;
}  // namespace

RuntimePlatform Application::platform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }
bool Application::isEditor() { return S().platform == RuntimePlatform::WindowsEditor; }
bool Application::isPlaying() { return S().playing; }
void Application::SetPlaying(bool playing) { S().playing = playing; }

const std::string& Application::persistentDataPath() { return S().persistent; }
const std::string& Application::streamingAssetsPath() { return S().streaming; }
const std::string& Application::dataPath() { return S().data; }
void Application::SetPersistentDataPath(std::string path) { S().persistent = std::move(path); }
void Application::SetStreamingAssetsPath(std::string path) { S().streaming = std::move(path); }
void Application::SetDataPath(std::string path) { S().data = std::move(path); }

const std::string& Application::version() { return S().version; }
void Application::SetVersion(std::string version) { S().version = std::move(version); }
int32_t Application::versionCode() { return S().versionCode; }
void Application::SetVersionCode(int32_t code) { S().versionCode = code; }

const std::vector<std::string>& Application::GetCommandLineArgs() { return S().args; }
void Application::SetCommandLineArgs(std::vector<std::string> args) { S().args = std::move(args); }

void Application::Quit(int code) {
    auto handlers = S().wantsToQuit;  // a handler may remove itself
    bool allowed = true;
    for (auto& [id, cb] : handlers) {
        if (cb && !cb()) allowed = false;
    }
    if (!allowed) {
        ++S().cancelledQuits;
        return;
    }
    S().quit = true;
    S().exitCode = code;
}
int Application::AddWantsToQuit(WantsToQuitCallback callback) {
    int id = S().nextId++;
    S().wantsToQuit.emplace(id, std::move(callback));
    return id;
}
void Application::RemoveWantsToQuit(int id) { S().wantsToQuit.erase(id); }
int Application::cancelledQuitCount() { return S().cancelledQuits; }
bool Application::quitRequested() { return S().quit; }
int Application::exitCode() { return S().exitCode; }
void Application::ResetQuit() {
    S().quit = false;
    S().exitCode = 0;
}

int Application::AddLogMessageReceived(LogCallback callback) {
    int id = S().nextId++;
    S().logCallbacks.emplace(id, std::move(callback));
    return id;
}
void Application::RemoveLogMessageReceived(int id) { S().logCallbacks.erase(id); }
size_t Application::LogMessageReceivedCount() { return S().logCallbacks.size(); }

void Application::DispatchLogMessage(const std::string& message, const std::string& stackTrace, LogType type) {
    // A callback that logs would recurse without end; its own messages reach the console only.
    if (S().dispatching) return;
    S().dispatching = true;
    auto callbacks = S().logCallbacks;  // a callback may unsubscribe while we iterate
    for (auto& [id, cb] : callbacks) {
        try {
            cb(message, stackTrace, type);
        } catch (...) {
            // Not logged (no Guard here): the log line would come straight back into this dispatch.
        }
    }
    S().dispatching = false;
}

int Application::AddLowMemory(LowMemoryCallback callback) {
    int id = S().nextId++;
    S().lowMemory.emplace(id, std::move(callback));
    return id;
}
void Application::RemoveLowMemory(int id) { S().lowMemory.erase(id); }
void Application::RaiseLowMemory() {
    auto callbacks = S().lowMemory;
    for (auto& [id, cb] : callbacks) cb();
}

void Application::SetMainThread() {
    std::lock_guard lock(g_threadMutex);
    g_mainThread = std::this_thread::get_id();
    g_mainSet = true;
}
bool Application::IsMainThread() {
    std::lock_guard lock(g_threadMutex);
    if (!g_mainSet) {
        g_mainThread = std::this_thread::get_id();
        g_mainSet = true;
    }
    return g_mainThread == std::this_thread::get_id();
}

void Application::Reset() {
    auto& s = S();
    s = State{};
}

}  // namespace engine
