// Scenes: named builder functions stand in for scene files. LoadScene runs the builder at once;
// LoadSceneAsync returns an AsyncOperation that finishes in the scene-load phase of a later frame
// (Player.h, phase 2): the first frame after the call builds and activates the scene, unless
// allowSceneActivation is false, in which case progress stays at 0.9 until it is set true.
// Single mode unloads every loaded scene first (objects marked DontDestroyOnLoad survive in their own
// scene "DontDestroyOnLoad", which is not counted in sceneCount); Additive keeps them. A single load
// makes the new scene active; the first loaded scene of an empty player becomes active too.
// A fresh player starts with one empty, active scene named "Untitled". While a builder runs, new
// objects go into the scene being built.
// Scenes are registered by path ("InternalRes/Empty"); a scene's name is the path's last segment
// without its extension ("Empty"; "Assets/Res/Main.unity" is "Main"). Loads, unloads and lookups take either: a text with a '/' is a path, matched whole;
// any other text is a name. Bundles register their scenes while they are open (AssetBundle.h).
// The background-loading priority is a setting that loads do not yet honour (one scene load a frame
// whatever its value); it is kept so callers can set and read it. Main thread only.
// Does not: stream scene contents, load scenes from files, or run several loads in one frame's phase
// out of request order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

enum class ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

struct Scene {
    int handle = 0;

    bool IsValid() const;
    const std::string& name() const;
    const std::string& path() const;
    bool isLoaded() const;
    int rootCount() const;
    std::vector<Ref<GameObject>> GetRootGameObjects() const;
    bool operator==(const Scene&) const = default;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene scene)>;
    using SceneLoadedCallback = std::function<void(Scene scene, LoadSceneMode mode)>;
    using SceneUnloadedCallback = std::function<void(Scene scene)>;
    using ActiveSceneChangedCallback = std::function<void(Scene previous, Scene next)>;

    // The registry of builders survives Player::Reset (it is the stand-in for the build's scenes).
    static void RegisterScene(std::string name, Builder builder);
    static void UnregisterScene(const std::string& name);
    // Registered under that path, or (a text without '/') under a path whose name it is.
    static bool HasScene(const std::string& name);
    static void ClearRegisteredScenes();

    // False (logged) when no scene of that name is registered.
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Null (logged) when no scene of that name is registered.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects at once; false when not loaded or it is the last loaded scene.
    static bool UnloadScene(const std::string& name);
    static bool UnloadScene(Scene scene);
    // Finishes in the scene-load phase of the next frame; null when it cannot be unloaded.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneAt(int index);
    static int sceneCount();
    static bool IsSceneLoaded(const std::string& name);

    // Stand-in for the engine's background-loading priority (Normal in a fresh player; see the
    // header note).
    static ThreadPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority priority);

    // Moves the root of the object's hierarchy into the "DontDestroyOnLoad" scene.
    static void DontDestroyOnLoad(const Ref<GameObject>& object);

    static int AddSceneLoaded(SceneLoadedCallback cb);
    static int AddSceneUnloaded(SceneUnloadedCallback cb);
    static int AddActiveSceneChanged(ActiveSceneChangedCallback cb);
    static void RemoveCallback(int id);
};

}  // namespace engine
