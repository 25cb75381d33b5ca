// The headless authoring loop of the path tool.
#include "presentation/fishing/FishPathEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/tween/Tween.h"
#include "foundation/util/AtomicFile.h"
#include "presentation/fishing/FishNodeFile.h"
#include "presentation/fishing/FishingPanel.h"
#include "presentation/fishing/FishingPlayback.h"
#include "presentation/fishing/FishingPlaybackMgr.h"
#include "presentation/fishing/FishingRuntime.h"

namespace angler {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ref;

void FishPathEditor::EvenOut(FishingDatas& path, std::optional<engine::Vector2> screen) {
    FishingDatasPtr measured = path.Clone();
    if (screen && screen->y > 0.0f) {
        const float aspect = (screen->x * 0.5f) / screen->y;
        for (FishingData& w : measured->Datas) w.WayPoint.x = w.WayPoint.x * aspect;
    }
    Ref<GameObject> holder = GameObject::Create("FishingPanel");
    Ref<FishingPanel> panel = holder->AddComponent<FishingPanel>();
    panel->Reload(measured);
    panel->RefreshNodes();  // at once instead of a frame later
    engine::Object::DestroyImmediate(holder);
    for (size_t i = 0; i < path.Datas.size() && i < measured->Datas.size(); ++i)
        path.Datas[i].Duration = measured->Datas[i].Duration;
    path.UpdateDuration();
}

std::vector<FishPathEditor::Authored> FishPathEditor::ReadFolder(const std::string& folder,
                                                                 std::optional<engine::Vector2> screen,
                                                                 std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<Authored>{};
    };
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && it->path().extension() == FishNodeFile::kExtension)
            files.push_back(it->path());
    }
    if (ec) return fail("cannot read the folder " + folder + ": " + ec.message());
    if (files.empty()) return fail(std::string("no node files (*") + FishNodeFile::kExtension + ") in " + folder);
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    std::vector<Authored> out;
    for (const fs::path& file : files) {
        std::string why;
        FishingDatasPtr path = FishNodeFile::Read(file.string(), &why);
        if (!path) return fail(why);
        EvenOut(*path, screen);
        out.push_back({file.stem().string(), path});
    }
    return out;
}

std::string FishPathEditor::WriteAll(const std::vector<Authored>& paths, const std::string& out) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return "cannot create the folder " + out + ": " + ec.message();
    for (const Authored& a : paths) {
        const std::string text = a.path->ToJson();
        if (AtomicFile::Error e = AtomicFile::Write((fs::path(out) / (a.name + ".json")).string(), text))
            return *e;
    }
    return {};
}

FishPathEditor::PreviewResult FishPathEditor::Preview(const FishingDatas& path, const PreviewOptions& o) {
    PreviewResult result;
    FishingPlaybackMgr::SetProjectRoot(o.projectRoot);
    // The hand-over the editing side makes: the path as the temporary path file.
    const std::string text = path.ToJson();
    const std::string handover = FishingPlaybackMgr::ProjectPath(FishingPlaybackMgr::FishingTempDatas_Path);
    if (AtomicFile::Error e = AtomicFile::Write(handover, text)) {
        result.error = *e;
        return result;
    }
    FishingDatasPtr handed = FishingDatas::ParseFrom(text, &result.error);
    if (!handed) return result;

    if (o.screen) FishingRuntime::SetScreenSizeSource([size = *o.screen] { return size; });
    engine::Tweens::AttachTo(engine::Player::Current());
    Ref<GameObject> scene = GameObject::Create("FishingPlaybackMgr");
    Ref<FishingPlaybackMgr> mgr = scene->AddComponent<FishingPlaybackMgr>();
    Ref<GameObject> fish = GameObject::Create("Fish");
    GameObject::Create("FishView", fish->transform());
    fish->SetActive(false);  // the template; the preview shows a copy
    mgr->Fish = fish;
    Ref<GameObject> holder = GameObject::Create("FishingPlayback", scene->transform());
    Ref<FishingPlayback> pb = holder->AddComponent<FishingPlayback>();
    mgr->curPB.push_back(pb);
    pb->InitData(handed, fish, o.xReverse, o.yReverse, o.isLockRotation, o.tick, o.autoFix);
    const bool waiting = pb->fishEvent.IsActive() && !pb->fishEvent.IsPlaying();
    const int frames = o.dt > 0.0f ? int(std::ceil(double(o.seconds) / double(o.dt) - 1e-9)) : 0;
    for (int i = 0; i < frames; ++i) {
        engine::Player::Current().Step(o.dt);
        if (waiting && pb && pb->isPlaying) result.played = true;
    }
    if (pb && pb->Fish) result.fishPosition = pb->Fish->localPosition();
    engine::Object::DestroyImmediate(scene);
    engine::Object::DestroyImmediate(fish);
    if (o.screen) FishingRuntime::SetScreenSizeSource(nullptr);
    return result;
}

}  // namespace angler
