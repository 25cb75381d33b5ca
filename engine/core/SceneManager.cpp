// SceneManager: scene records of the current player, builder registry, sync and async loads.
#include "engine/core/SceneManager.h"

#include <map>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Guard.h"
#include "engine/core/Object.h"
#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace {

std::map<std::string, SceneManager::Builder>& Builders() {
    static std::map<std::string, SceneManager::Builder> builders;
    return builders;
}

detail::SceneStore& Store() { return detail::State().scenes; }

bool IsPath(const std::string& text) { return text.find('/') != std::string::npos; }

// "Assets/Res/Main.unity" -> "Main": the last segment without its extension.
std::string NameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.rfind('.');
    if (dot != std::string::npos && dot > 0) last.resize(dot);
    return last;
}

// The registered path that text means (itself, or the one path whose name it is), or nullptr.
const std::string* BuilderKey(const std::string& text) {
    auto& b = Builders();
    auto it = b.find(text);
    if (it != b.end()) return &it->first;
    if (IsPath(text)) return nullptr;
    const std::string* found = nullptr;
    for (auto& [path, builder] : b) {
        if (NameOfPath(path) == text) {
            if (found) return nullptr;  // ambiguous: the caller must give the path
            found = &path;
        }
    }
    return found;
}

detail::SceneRecord* Find(int handle) {
    auto& s = Store();
    auto it = s.scenes.find(handle);
    return it == s.scenes.end() ? nullptr : &it->second;
}

class SceneOperation final : public AsyncOperation {
public:
    using AsyncOperation::Complete;
    using AsyncOperation::SetProgress;
};

template <class Map, class... Args>
void Fire(const Map& callbacks, Args... args) {
    auto copy = callbacks;
    for (auto& [id, cb] : copy) {
        Guarded("Scene callback", cb, args...);
    }
}

void SetActive(int handle) {
    auto& s = Store();
    if (s.activeHandle == handle) return;
    Scene prev{s.activeHandle};
    s.activeHandle = handle;
    Fire(s.activeChanged, prev, Scene{handle});
}

void DestroyRoots(int handle) {
    detail::SceneRecord* rec = Find(handle);
    if (!rec) return;
    auto roots = rec->roots;
    for (auto& r : roots) Object::DestroyImmediate(r);
}

void UnloadInternal(int handle) {
    auto& s = Store();
    DestroyRoots(handle);
    detail::SceneRecord* rec = Find(handle);
    if (!rec) return;
    rec->loaded = false;
    for (size_t i = 0; i < s.order.size(); ++i) {
        if (s.order[i] == handle) {
            s.order.erase(s.order.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (s.activeHandle == handle) SetActive(s.order.empty() ? 0 : s.order.front());
    Fire(s.unloaded, Scene{handle});
    // The record goes; a Scene value kept by someone reads as invalid from now on.
    s.scenes.erase(handle);
}

Scene DoLoad(const std::string& path, LoadSceneMode mode) {
    auto& s = Store();
    auto builder = Builders().at(path);
    const std::string name = NameOfPath(path);
    if (mode == LoadSceneMode::Single) {
        auto order = s.order;
        for (int h : order) UnloadInternal(h);
    }
    int handle = s.nextHandle++;
    detail::SceneRecord rec;
    rec.handle = handle;
    rec.name = name;
    rec.path = path;
    s.scenes.emplace(handle, std::move(rec));
    s.order.push_back(handle);
    int previousBuilding = s.buildingHandle;
    s.buildingHandle = handle;
    if (builder) Guarded("Scene '" + name + "' builder", builder, Scene{handle});
    s.buildingHandle = previousBuilding;
    if (detail::SceneRecord* r = Find(handle)) r->loaded = true;
    if (mode == LoadSceneMode::Single || s.activeHandle == 0) SetActive(handle);
    if (mode == LoadSceneMode::Single) detail::State().time.levelLoadTimeNs = detail::State().time.timeNs;
    Fire(s.loaded, Scene{handle}, mode);
    return Scene{handle};
}

int LoadedByName(const std::string& name) {
    auto& s = Store();
    for (int h : s.order) {
        if (auto* r = Find(h); r && (IsPath(name) ? r->path == name : r->name == name)) return h;
    }
    return 0;
}

bool CanUnload(int handle) {
    auto& s = Store();
    if (!handle) return false;
    if (s.order.size() <= 1) {
        Debug::LogWarning("Unloading the last loaded scene is not supported");
        return false;
    }
    return true;
}

}  // namespace

namespace detail {

void InitScenes(SceneStore& store) {
    SceneRecord rec;
    rec.handle = store.nextHandle++;
    rec.name = "Untitled";
    rec.loaded = true;
    store.activeHandle = rec.handle;
    store.order.push_back(rec.handle);
    store.scenes.emplace(rec.handle, std::move(rec));
}

int SceneForNewRoot() {
    auto& s = Store();
    if (s.buildingHandle && Find(s.buildingHandle)) return s.buildingHandle;
    if (s.activeHandle && Find(s.activeHandle)) return s.activeHandle;
    // Nothing loaded (only while unloading everything): fall back to a new empty scene.
    SceneRecord rec;
    rec.handle = s.nextHandle++;
    rec.name = "Untitled";
    rec.loaded = true;
    s.order.push_back(rec.handle);
    s.activeHandle = rec.handle;
    s.scenes.emplace(rec.handle, std::move(rec));
    return s.activeHandle;
}

void AddRoot(int sceneHandle, const Ref<GameObject>& go) {
    if (SceneRecord* rec = Find(sceneHandle)) rec->roots.push_back(go);
}

void RemoveRoot(int sceneHandle, const GameObject* go) {
    SceneRecord* rec = Find(sceneHandle);
    if (!rec) return;
    auto& roots = rec->roots;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].get() == go) {
            roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ProcessSceneLoads() {
    auto& s = Store();
    while (!s.pending.empty()) {
        auto& front = s.pending.front();
        if (front.requestFrame >= State().time.frameCount) break;
        auto op = std::static_pointer_cast<SceneOperation>(front.op);
        if (!front.unload && !op->allowSceneActivation()) {
            op->SetProgress(0.9f);
            break;  // later requests wait behind this one
        }
        SceneStore::Pending p = std::move(front);
        s.pending.erase(s.pending.begin());
        if (p.unload) {
            int h = LoadedByName(p.name);
            if (h && s.order.size() > 1) UnloadInternal(h);
        } else if (const std::string* key = BuilderKey(p.name)) {
            DoLoad(*key, p.mode);
        }
        op->Complete();
    }
}

void TearDownAllScenes() {
    auto& s = Store();
    std::vector<int> handles;
    for (auto& [h, rec] : s.scenes) handles.push_back(h);
    for (int h : handles) DestroyRoots(h);
    s.pending.clear();
}

}  // namespace detail

bool Scene::IsValid() const { return handle != 0 && Find(handle) != nullptr; }

const std::string& Scene::name() const {
    static const std::string kEmpty;
    auto* r = Find(handle);
    return r ? r->name : kEmpty;
}

const std::string& Scene::path() const {
    static const std::string kEmpty;
    auto* r = Find(handle);
    return r ? (r->path.empty() ? r->name : r->path) : kEmpty;
}

bool Scene::isLoaded() const {
    auto* r = Find(handle);
    return r && r->loaded;
}

int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<GameObject>> out;
    if (auto* r = Find(handle)) {
        for (auto& g : r->roots) {
            if (g.alive()) out.push_back(g);
        }
    }
    return out;
}

void SceneManager::RegisterScene(std::string name, Builder builder) { Builders()[std::move(name)] = std::move(builder); }
void SceneManager::UnregisterScene(const std::string& name) { Builders().erase(name); }
bool SceneManager::HasScene(const std::string& name) { return BuilderKey(name) != nullptr; }
void SceneManager::ClearRegisteredScenes() { Builders().clear(); }

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return false;
    }
    DoLoad(*BuilderKey(name), mode);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return nullptr;
    }
    auto op = std::make_shared<SceneOperation>();
    Store().pending.push_back({op, name, mode, false, detail::State().time.frameCount});
    return op;
}

bool SceneManager::UnloadScene(const std::string& name) {
    int h = LoadedByName(name);
    if (!CanUnload(h)) return false;
    UnloadInternal(h);
    return true;
}

bool SceneManager::UnloadScene(Scene scene) {
    auto* r = Find(scene.handle);
    if (!r || !r->loaded || r->handle == Store().dontDestroyHandle || !CanUnload(scene.handle)) return false;
    UnloadInternal(scene.handle);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    if (!CanUnload(LoadedByName(name))) return nullptr;
    auto op = std::make_shared<SceneOperation>();
    Store().pending.push_back({op, name, LoadSceneMode::Single, true, detail::State().time.frameCount});
    return op;
}

Scene SceneManager::GetActiveScene() { return Scene{Store().activeHandle}; }

bool SceneManager::SetActiveScene(Scene scene) {
    auto* r = Find(scene.handle);
    if (!r || !r->loaded || r->dontDestroy) return false;
    SetActive(scene.handle);
    return true;
}

Scene SceneManager::GetSceneByName(const std::string& name) { return Scene{LoadedByName(name)}; }

Scene SceneManager::GetSceneAt(int index) {
    auto& s = Store();
    if (index < 0 || index >= static_cast<int>(s.order.size())) return {};
    return Scene{s.order[static_cast<size_t>(index)]};
}

int SceneManager::sceneCount() { return static_cast<int>(Store().order.size()); }

bool SceneManager::IsSceneLoaded(const std::string& name) { return LoadedByName(name) != 0; }

ThreadPriority SceneManager::backgroundLoadingPriority() { return Store().priority; }
void SceneManager::SetBackgroundLoadingPriority(ThreadPriority priority) { Store().priority = priority; }

void SceneManager::DontDestroyOnLoad(const Ref<GameObject>& object) {
    GameObject* go = object.get();
    if (!go) return;
    auto& s = Store();
    if (!s.dontDestroyHandle || !Find(s.dontDestroyHandle)) {
        detail::SceneRecord rec;
        rec.handle = s.nextHandle++;
        rec.name = "DontDestroyOnLoad";
        rec.loaded = true;
        rec.dontDestroy = true;
        s.dontDestroyHandle = rec.handle;
        s.scenes.emplace(rec.handle, std::move(rec));
    }
    GameObject* root = go;
    if (Transform* t = go->transform().get()) {
        if (Transform* r = t->root().get()) root = r->gameObject().get();
    }
    if (!root) return;
    int& handle = detail::ObjectAccess::SceneHandle(*root);
    if (handle == s.dontDestroyHandle) return;
    detail::RemoveRoot(handle, root);
    handle = s.dontDestroyHandle;
    detail::AddRoot(handle, Ref<GameObject>(root));
}

int SceneManager::AddSceneLoaded(SceneLoadedCallback cb) {
    int id = Store().nextCallbackId++;
    Store().loaded.emplace(id, std::move(cb));
    return id;
}
int SceneManager::AddSceneUnloaded(SceneUnloadedCallback cb) {
    int id = Store().nextCallbackId++;
    Store().unloaded.emplace(id, std::move(cb));
    return id;
}
int SceneManager::AddActiveSceneChanged(ActiveSceneChangedCallback cb) {
    int id = Store().nextCallbackId++;
    Store().activeChanged.emplace(id, std::move(cb));
    return id;
}
void SceneManager::RemoveCallback(int id) {
    Store().loaded.erase(id);
    Store().unloaded.erase(id);
    Store().activeChanged.erase(id);
}

}  // namespace engine
