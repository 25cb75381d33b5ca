// The preview scene's marker watch.
#include "presentation/fishing/FishingPlaybackMgr.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Application.h"
#include "foundation/log/Log.h"

namespace angler {

namespace fs = std::filesystem;

namespace {
// A function-local static is built on first use, so the root can be set before any component
// exists. All instances share it.
std::string& Root() {
    static std::string root;
    return root;
}
// With the error_code overload a missing file or a failed look-up reads as "not there" instead of
// throwing out of the routine.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
// A marker that cannot be deleted would fire again every frame: say so once per attempt.
void Remove(const std::string& path) {
    std::error_code ec;
    // fs::remove also returns false for a file that is already gone, but leaves ec clear, so only
    // a real failure is logged.
    if (!fs::remove(path, ec) && ec) Log::Warn("cannot delete " + path + ": " + ec.message());
}
void RemoveIfPresent(const std::string& path) {
    if (Exists(path)) Remove(path);
}
}  // namespace

void FishingPlaybackMgr::SetProjectRoot(std::string root) { Root() = std::move(root); }

std::string FishingPlaybackMgr::ProjectPath(const char* relative) {
    return Root().empty() ? std::string(relative) : (fs::path(Root()) / relative).string();
}

void FishingPlaybackMgr::Awake() {
    curPB.clear();
    // Outside play mode no routine starts and the marker files are left alone.
    if (engine::Application::isPlaying()) watch_ = StartCoroutine(Watch());
}

engine::Routine FishingPlaybackMgr::Watch() {
    while (true) {
        if (Exists(ProjectPath(AddNode_Path))) {
            co_await engine::WaitForSeconds{0.5f};
            AddNode();
            Remove(ProjectPath(AddNode_Path));
        }
        RemoveIfPresent(ProjectPath(AddNodeMeta_Path));
        if (Exists(ProjectPath(RunNode_Path))) {
            co_await engine::WaitForSeconds{0.5f};
            RunNode();
            // Deleted only after the action, so a marker written again during the half second
            // still counts once.
            Remove(ProjectPath(RunNode_Path));
        }
        RemoveIfPresent(ProjectPath(RunNodeMeta_Path));
        // Without this wait a pass that finds no marker would loop forever inside one frame.
        co_await engine::NextFrame{};
    }
}

void FishingPlaybackMgr::RunNode() {
    for (const auto& pb : engine::Object::FindObjectsOfType<FishingPlayback>(true))
        if (FishingPlayback* p = pb.get()) p->Play();
}

void FishingPlaybackMgr::OnDestroy() {
    // Stopped first, so the watch cannot act on a marker while the files are being cleared.
    StopCoroutine(watch_);
    if (engine::Transform* t = transform().get()) {
        // Works on its own copy of the list, as destroying children may change the transform's.
        std::vector<engine::Ref<engine::Transform>> children = t->children();
        for (const auto& c : children)
            if (engine::Transform* ct = c.get()) engine::Object::Destroy(ct->gameObject());
    }
    RemoveIfPresent(ProjectPath(FishingTempDatas_Path));
    RemoveIfPresent(ProjectPath(FishingTempDatasMeta_Path));
    RemoveIfPresent(ProjectPath(AddNode_Path));
    RemoveIfPresent(ProjectPath(AddNodeMeta_Path));
}

}  // namespace angler
