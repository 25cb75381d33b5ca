// Fish swim-path player and the path cache.
#include "presentation/fishing/FishingRuntime.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/core/AsciiText.h"
#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "shell/EnvHelper.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// Knows no bundle: answers like the loader does for a bundle that does not exist.
class MissingPathSource final : public FishPathSource {
public:
    // The two answers differ for Warmup: nullopt makes it return at once, while an empty list
    // still goes through the unloading and the summary line.
    std::optional<std::vector<FishPathAsset>> LoadAllAssets(const std::string& bundleName) override {
        if (!ResourceLoaderConfig::EnabledABMode()) return std::nullopt;
        Log::Warn("[加载] 加载的资源不存在 AbPath:" + bundleName);
        return std::vector<FishPathAsset>{};
    }
    void UnloadAssets(const std::string&) override {}
    void UnloadBundle(const std::string&) override {}
};

// Starts with the source that knows no bundle, and SetPathSource puts one back when given null, so
// PathSource can dereference the slot without a check.
std::shared_ptr<FishPathSource>& SourceSlot() {
    static std::shared_ptr<FishPathSource> source = std::make_shared<MissingPathSource>();
    return source;
}
std::function<engine::Vector2()>& ScreenSlot() {
    static std::function<engine::Vector2()> source;
    return source;
}

}  // namespace

// ---- cache ----

FishingRuntime::PathCache& FishingRuntime::DictFishingDatas() {
    // One cache for all players, keyed by asset name plus ".bytes". Create looks up its fileName
    // unchanged, so callers must pass the extension too.
    static PathCache cache;
    return cache;
}

void FishingRuntime::SetPathSource(std::shared_ptr<FishPathSource> source) {
    SourceSlot() = source ? std::move(source) : std::make_shared<MissingPathSource>();
}
// The reference is good only until the next SetPathSource, which may free the object behind it.
FishPathSource& FishingRuntime::PathSource() { return *SourceSlot(); }
void FishingRuntime::SetScreenSizeSource(std::function<engine::Vector2()> source) { ScreenSlot() = std::move(source); }
engine::Vector2 FishingRuntime::ScreenSize() {
    auto& s = ScreenSlot();
    // Without a source the screen counts as 1920 x 1080, which makes the aspect factor in Create
    // 960 / 1080 = 0.889.
    return s ? s() : engine::Vector2(1920.0f, 1080.0f);
}

std::string FishingRuntime::PathBundleName() {
    std::string game = EnvHelper::GameName();
    // With no game name the bundle becomes "wlt/res/fish_curve.bundle".
    if (game.empty()) game = "wlt";
    return game + "/res/fish_curve.bundle";
}

void FishingRuntime::Warmup() {
    PathCache& cache = DictFishingDatas();
    // One cached path is enough to count as warmed up, so loading again needs Clear first. A run
    // that cached nothing is tried again on the next call.
    if (!cache.empty()) return;
    auto started = std::chrono::steady_clock::now();
    std::string bundle = PathBundleName();
    std::shared_ptr<FishPathSource> source = SourceSlot();  // kept alive through the whole warm-up
    std::optional<std::vector<FishPathAsset>> assets = source->LoadAllAssets(bundle);
    if (!assets) return;
    int processed = 0;
    for (const FishPathAsset& asset : *assets) {
        std::string key = asset.name + ".bytes";
        auto it = cache.find(key);
        if (it != cache.end() && it->second) continue;  // of two assets with one name the first stays
        if (!asset.isText || asset.text.empty()) continue;
        std::string error;
        FishingDatasPtr path = FishingDatas::ParseFrom(asset.text, &error);
        if (!path) {
            // One bad text must not cost the other paths, nor leave the bundle loaded.
            Log::Error("fishline warmup: " + key + " skipped: " + error);
            continue;
        }
        // Stored only after a successful parse, so a broken text never leaves a null entry behind.
        cache[key] = std::move(path);
        ++processed;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // Unloading waits until every text has been parsed, because the loop reads from the loaded
    // assets.
    source->UnloadAssets(bundle);
    if (ResourceLoaderConfig::EnabledABMode()) source->UnloadBundle(bundle);
    Log::Info("fishline warmup finished, total:{0} processed:{1} duration:{2}ms!", int64_t(assets->size()),
              int64_t(processed), int64_t(ms));
}

// Running fish are not affected: Create gave each of them its own clone of the path.
void FishingRuntime::Clear() { DictFishingDatas().clear(); }

// ---- player ----

std::vector<float> FishingRuntime::ConvertStringToFloat(const std::string& text) {
    // Reads a comma-separated list, spaces allowed: "1, +2.5,3" gives 1, 2.5 and 3. One bad piece
    // discards the whole list, so a caller never gets a partly read fix. Empty text is a valid "no
    // fix" and logs nothing.
    std::vector<float> values;
    if (text.empty()) return values;
    size_t begin = 0;
    while (true) {
        size_t comma = text.find(',', begin);
        std::string_view piece = engine::TrimAscii(
            std::string_view(text).substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        float v = 0.0f;
        const char* first = piece.data();
        const char* last = piece.data() + piece.size();
        // std::from_chars does not accept a leading plus sign, so it is stepped over.
        if (!piece.empty() && *first == '+') ++first;
        auto [end, ec] = std::from_chars(first, last, v);
        // Comparing end with last rejects trailing characters as in "1.5x"; the empty test rejects
        // "1,,2" and a trailing comma.
        if (piece.empty() || ec != std::errc() || end != last) {
            Log::Warn("autoFix \"" + text + "\" is not a list of numbers: no fix");
            return {};
        }
        values.push_back(v);
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return values;
}

// Prepares the fish but does not start it; SetDuration seeks and plays. Returns null when the root
// is null, its "FishView" child is missing, or the path is not in the cache.
Ref<FishingRuntime> FishingRuntime::Create(const Ref<engine::GameObject>& root, const std::string& fileName,
                                           bool isLockRotation, std::optional<Vector3> offsetArg, bool xReverse,
                                           bool yReverse, const std::string& autoFix) {
    engine::GameObject* go = root.get();
    if (!go) {
        Log::Warn("root is null");
        return {};
    }
    // An existing player is reused, so its registered events and its speed carry over to the new
    // path.
    Ref<FishingRuntime> player = go->GetComponent<FishingRuntime>();
    if (!player) {
        Ref<Transform> view = go->transform()->Find("FishView");
        if (!view) {
            Log::Warn(go->name() + ":FishView isn't exists in root");
            return {};
        }
        player = go->AddComponent<FishingRuntime>();
        if (!player) return {};
        player->FishView = view;
    }
    FishingRuntime& p = *player;
    p.root_ = go->transform();
    // A second Create replaces the first run instead of letting it fight the new one.
    if (p.HasStayTimer()) {
        p.fishTimer->Cancel();
        p.ForgetStay();
    }
    p.FishSeq.Kill();
    p.FishSeq = {};

    // Cleared before the look-up, so a player whose path is not found keeps neither the old path
    // nor its sequence.
    p.Datas = nullptr;
    auto found = DictFishingDatas().find(fileName);
    if (found == DictFishingDatas().end() || !found->second) {
        Log::Warn("Cant Find FishingDatas " + fileName);
        return {};
    }
    // Offset, mirroring, aspect and rotation fixes are all written into the waypoints. On the
    // shared cached path they would add up with every fish created.
    p.Datas = found->second->Clone();
    std::vector<FishingData>& d = p.Datas->Datas;
    const size_t n = d.size();

    Vector3 offset = offsetArg.value_or(Vector3());
    engine::Vector2 screen = ScreenSize();
    const float aspect = (screen.x * 0.5f) / screen.y;
    p.vectorArray.clear();
    p.vectorArray.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        FishingData& w = d[i];
        // The offset comes before mirroring and aspect, so it is given in the path's own
        // coordinates. With x = 3, offset 1, xReverse and 1920 x 1080 the result is -(3 + 1) *
        // 0.889 = -3.56.
        w.WayPoint.x += offset.x;
        w.WayPoint.y += offset.y;
        w.WayPoint.z += offset.z;
        if (xReverse) {
            w.WayPoint.x = -w.WayPoint.x;
            if (isLockRotation) w.Scale.x = -w.Scale.x;
        }
        if (yReverse) {
            w.WayPoint.y = -w.WayPoint.y;
            // With a fix text the view is corrected through its rotations in InsertRotationSteps,
            // so the scale is not flipped as well.
            if (!isLockRotation && autoFix.empty()) w.Scale.y = -w.Scale.y;
        }
        w.WayPoint.x = w.WayPoint.x * aspect;
        p.vectorArray.push_back(static_cast<Vector3>(w.WayPoint));
        if (!(w.Velocity > 0.0f)) {
            Log::Warn(fileName + ": waypoint " + std::to_string(i) + " has velocity " + std::to_string(w.Velocity) +
                          ", which is not positive: it gets no stay and the fish does not move on from it");
        }
    }
    float pathTime = 0.0f;
    // The last waypoint starts no segment, so its Duration is left out: 2, 3 and 4 give 5. Writing
    // i + 1 < n also keeps an empty path from wrapping below zero.
    for (size_t i = 0; i + 1 < n; ++i) pathTime += d[i].Duration;

    Ref<FishingRuntime> self = player;
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.SetTarget(self);
    if (!p.IsNoRecycle) seq.SetRecyclable(true);

    Ref<Transform> rootTransform = go->transform();
    engine::Tween path =
        engine::Tweens::LocalPath(rootTransform, p.vectorArray, pathTime,
                                  p.Datas->Is3D ? engine::PathMode::Full3D : engine::PathMode::TopDown2D, 10);
    path.SetEase(engine::Ease::Linear);
    if (!isLockRotation) path.SetLookAt(0.0001f);
    path.OnWaypointChange([self](int index) {
        FishingRuntime* f = self.get();
        // isPlaying is false while SetDuration seeks, so waypoints passed by the jump raise no
        // events and start no stays.
        if (f && f->isPlaying) f->OnWaypointChange(index);
    });
    seq.Append(path);

    InsertRotationSteps(seq, d, rootTransform, p.vectorArray.empty() ? Vector3() : p.vectorArray[0], p.FishView,
                        isLockRotation, autoFix);

    seq.OnPlay([self] {
        FishingRuntime* f = self.get();
        if (!f) return;
        f->isPlaying = true;
        // Raised from the next frame's routine pass, never inside the tween update.
        f->StartCoroutine([](Ref<FishingRuntime> me) -> engine::Routine {
            // The lambda captures nothing and takes the Ref as a parameter, because parameters are
            // copied into the coroutine frame. Captures would live in the temporary lambda, which
            // is gone when the routine resumes.
            co_await engine::NextFrame{};
            // Resolved again, since the fish may have been destroyed during the frame in between.
            if (FishingRuntime* m = me.get()) m->OnPlay();
        }(self));
    });
    seq.OnComplete([self] {
        if (FishingRuntime* f = self.get()) f->DoEvent("OnComplete");
    });

    p.FishSeq = seq;
    p.isPlaying = false;
    // Back to the path's start, so no waypoint is filtered out by the index of an earlier run.
    p.lineWayPoint = LineWayPoint{0, 0.0f, 0.0f, 1.0f};
    return player;
}

void FishingRuntime::InsertRotationSteps(engine::Sequence& seq, std::vector<FishingData>& d,
                                         const Ref<Transform>& rootTransform, Vector3 start,
                                         const Ref<Transform>& fishView, bool isLockRotation,
                                         const std::string& autoFix,
                                         const std::function<void(size_t, float)>& atSegment) {
    // Lays one rotation tween per segment over the path, each starting at the sum of the Durations
    // before it. Also places the fish at its start. The fixes are written into d, so the caller's
    // waypoints change.
    const size_t n = d.size();
    const std::vector<float> fix = ConvertStringToFloat(autoFix);
    // One to three numbers are taken as x, y and z in that order; an axis without a number is left
    // as it is. Longer lists are not applied.
    const bool fixUsable = !fix.empty() && fix.size() <= 3;
    auto addFix = [&](CustomVector3& r, float sign) {
        if (!fixUsable) return;
        r.x += sign * fix[0];
        if (fix.size() > 1) r.y += sign * fix[1];
        if (fix.size() > 2) r.z += sign * fix[2];
    };
    float time = 0.0f;
    bool leftSeen = false;
    for (size_t k = 0; k + 1 < n; ++k) {
        if (k == 0) {
            if (Transform* root = rootTransform.get()) root->SetLocalPosition(start);
            if (Transform* view = fishView.get())
                view->SetLocalRotation(engine::Quaternion::Euler(static_cast<Vector3>(d[0].Rotation)));
        }
        // Called before the segment's own Duration is added: segments of 2 and 3 report times 0
        // and 2.
        if (atSegment) atSegment(k, time);
        bool firstSegment = (k == 0);
        // Only a target waypoint whose Rotation.x is exactly 0 is fixed; others keep their
        // rotation, and their direction does not touch leftSeen.
        if (!autoFix.empty() && d[k + 1].Rotation.x == 0.0f) {
            float sign;
            // A leftward segment adds the fix and a rightward one takes it back, but only once a
            // leftward one has been seen. With "0,180" and x running 0, 2, -1, 3 the signs are 0,
            // 1 and -1, so the y rotations change by 0, +180 and -180. A segment with no change in
            // x counts as leftward.
            if (d[k + 1].WayPoint.x - d[k].WayPoint.x > 0.0f) {
                sign = leftSeen ? -1.0f : 0.0f;
            } else {
                sign = 1.0f;
                leftSeen = true;
                if (firstSegment) {
                    if (fixUsable) {
                        Vector3 alone(fix[0], fix.size() > 1 ? fix[1] : 0.0f, fix.size() > 2 ? fix[2] : 0.0f);
                        // A path that begins leftward has the view turned at once, to the fix
                        // alone, instead of being turned during the first segment.
                        if (Transform* view = fishView.get()) view->SetLocalRotation(engine::Quaternion::Euler(alone));
                        addFix(d[0].Rotation, 1.0f);
                    }
                    // The view already has its turn, so the first segment now gets a tween only if
                    // its two rotations differ, like later segments.
                    firstSegment = false;
                }
            }
            addFix(d[k + 1].Rotation, sign);
        }
        // Equal neighbouring rotations need no tween, except on the first segment, which gets one
        // regardless.
        if (!isLockRotation && (firstSegment || !d[k + 1].Rotation.Compare(d[k].Rotation))) {
            seq.Insert(time, engine::Tweens::LocalRotate(fishView, static_cast<Vector3>(d[k + 1].Rotation),
                                                         d[k].Duration, engine::RotateMode::WorldAxisAdd));
        }
        time += d[k].Duration;
    }
}

// Turns a time into a place on the path. The time counts as if speed were 1, because only the
// waypoint velocities divide it. A stay is merely reported in wait; SetDuration starts the timer.
void FishingRuntime::CalWayPoint(float duration) {
    lineWayPoint = LineWayPoint{0, 0.0f, 0.0f, FishSeq.IsActive() ? FishSeq.TimeScale() : 1.0f};
    if (!Datas || Datas->Datas.empty()) return;
    const std::vector<FishingData>& d = Datas->Datas;
    float t = duration;
    float s = 0.0f;
    for (size_t i = 0; i < d.size(); ++i) {
        const float v = d[i].Velocity;
        lineWayPoint.timeScale = v;
        // The negated comparison catches NaN along with zero and negative values, and keeps the
        // divisions below from seeing them.
        if (!(v > 0.0f)) {
            // The fish never moves on from a waypoint without a positive velocity.
            lineWayPoint.index = int32_t(i);
            lineWayPoint.wait = 0.0f;
            lineWayPoint.position = s;
            return;
        }
        // With Duration 6, StaySec 3 and Velocity 1.5 the span is 6 seconds, 2 of them stay. At t
        // = 0.5 wait is 1.5; at t = 4 the position is s + 1.5 * (4 - 2) = s + 3.
        const float span = (d[i].Duration + d[i].StaySec) / v;
        if (t <= span) {
            const float stay = d[i].StaySec > 0.0f ? d[i].StaySec / v : 0.0f;
            if (t < stay) {
                lineWayPoint.wait = stay - t;
                lineWayPoint.position = s;
            } else {
                lineWayPoint.position = s + v * (t - d[i].StaySec / v);
            }
            lineWayPoint.index = int32_t(i);
            return;
        }
        t -= span;
        // Only the Duration is added, as stays and velocities do not lengthen the sequence itself.
        s += d[i].Duration;
    }
    // Beyond the end of the path the result is its start again, with the last waypoint's velocity
    // as time scale.
    lineWayPoint = LineWayPoint{0, 0.0f, 0.0f, d.back().Velocity};
}

void FishingRuntime::SetDuration(float duration) {
    if (!FishSeq.IsActive()) return;
    // The old stay goes first; its end would otherwise overwrite the time scale set for the new
    // position.
    if (HasStayTimer()) {
        fishTimer->Cancel();
        ForgetStay();
    }
    CalWayPoint(duration);
    curSegVelocity = lineWayPoint.timeScale;
    // Mutes the waypoint callbacks until the seek is done. The sought waypoint's scale and
    // animation are applied directly below instead.
    isPlaying = false;
    const int32_t index = lineWayPoint.index;
    if (Datas && index >= 0 && size_t(index) < Datas->Datas.size()) {
        const FishingData& w = Datas->Datas[size_t(index)];
        if (Transform* view = FishView.get()) view->SetLocalScale(static_cast<Vector3>(w.Scale));
        DoEvent("OnScale");
        if (!w.AnimationName.empty()) DoEvent("OnAnim", w.AnimationName);
    }
    if (!FishSeq.IsActive()) return;  // an event handler killed the fish
    float velocity;
    if (lineWayPoint.wait > 0.0f) {
        DoEvent("OnStayEnter");
        Ref<FishingRuntime> self(this);
        StartStay(lineWayPoint.wait, [self] {
            FishingRuntime* f = self.get();
            if (!f) return;
            // speed is read when the stay ends, so a SetSpeed made meanwhile takes effect here.
            f->FishSeq.SetTimeScale(f->speed * f->lineWayPoint.timeScale);
            // Forgotten before the event is raised, so a handler that calls SetSpeed or Pause no
            // longer finds a stay in progress.
            f->ForgetStay();
            f->DoEvent("OnStayExit");
        });
        velocity = 0.0f;
    } else {
        velocity = lineWayPoint.timeScale;
    }
    // In a stay velocity is 0, so the sequence is playing but stands still until the timer gives
    // it a scale.
    FishSeq.SetTimeScale(velocity * speed);
    FishSeq.Play();
    FishSeq.Goto(lineWayPoint.position);
    isPlaying = true;
}

void FishingRuntime::OnWaypointChange(int index) {
    // Waypoints before the one last sought are ignored, so a late callback cannot bring back an
    // older scale or animation.
    if (index < lineWayPoint.index) return;
    if (!Datas || index < 0 || size_t(index) >= Datas->Datas.size()) return;
    const FishingData& w = Datas->Datas[size_t(index)];
    if (Transform* view = FishView.get()) view->SetLocalScale(static_cast<Vector3>(w.Scale));
    // Kept for SetSpeed, which needs the velocity without the speed factor.
    curSegVelocity = w.Velocity;
    DoEvent("OnScale");
    if (!w.AnimationName.empty()) DoEvent("OnAnim", w.AnimationName);
    // The handlers just called may have killed the fish.
    if (!FishSeq.IsActive()) return;
    // speed 2 and Velocity 1.5 give a time scale of 3.
    FishSeq.SetTimeScale(speed * w.Velocity);
    if (HasStayTimer()) {
        fishTimer->Cancel();
        ForgetStay();
    }
    if (w.StaySec > 0.0f && w.Velocity > 0.0f) {
        const float stay = w.StaySec / w.Velocity;
        // Taken before the scale is zeroed, as it is what the end of the stay puts back.
        const float kept = FishSeq.TimeScale();
        FishSeq.SetTimeScale(0.0f);
        DoEvent("OnStayEnter");
        Ref<FishingRuntime> self(this);
        StartStay(stay, [self, kept] {
            FishingRuntime* f = self.get();
            if (!f) return;
            f->FishSeq.SetTimeScale(kept);
            f->ForgetStay();
            f->DoEvent("OnStayExit");
        });
    }
}

void FishingRuntime::Pause() {
    if (!FishSeq.IsActive()) return;
    // A second Pause must not save the 0 set by the first, or Resume would leave the fish
    // standing.
    if (!isPaused) lastScale = FishSeq.TimeScale();
    FishSeq.SetTimeScale(0.0f);
    isPaused = true;
    // The stay's clock stops too, so a paused fish does not use up its waiting time.
    if (HasStayTimer()) fishTimer->Pause();
}

void FishingRuntime::Resume() {
    if (!FishSeq.IsActive()) return;
    isPaused = false;
    if (HasStayTimer()) {
        fishTimer->Resume();  // the stay's end restores the time scale
    } else {
        FishSeq.SetTimeScale(lastScale);
    }
}

void FishingRuntime::SetSpeed(float speedVal) {
    speed = speedVal;
    if (!FishSeq.IsActive()) return;
    // During a stay only the value is stored, because setting a time scale now would move the fish
    // before its wait is over.
    if (!HasStayTimer()) FishSeq.SetTimeScale(curSegVelocity * speedVal);
}

void FishingRuntime::Kill() {
    if (HasStayTimer()) fishTimer->Cancel();  // the handle itself stays
    KillTweens();
}

void FishingRuntime::KillTweens() {
    FishSeq.Kill();
    FishSeq = {};
    Ref<Transform> root = root_;
    if (!root) {
        // Falls back to this object's own transform when root_ is not set or no longer valid.
        if (engine::GameObject* go = gameObject().get()) root = go->transform();
    }
    if (root.generation() != 0) engine::Tweens::Kill(root);
    if (FishView.generation() != 0) engine::Tweens::Kill(FishView);
}

void FishingRuntime::RegisterEvent(const std::string& tag, EventCallback action) { Event[tag] = std::move(action); }
void FishingRuntime::UnRegisterEvent(const std::string& tag) { Event.erase(tag); }

void FishingRuntime::DoEvent(const std::string& tag, const std::string& param) {
    auto it = Event.find(tag);
    // A tag without a handler, or with an empty one, is silently skipped, so scripts register just
    // the events they need.
    if (it == Event.end() || !it->second) return;
    EventCallback callback = it->second;  // the handler may unregister itself
    callback(param);
}

void FishingRuntime::OnPlay() { DoEvent("OnPlay"); }

void FishingRuntime::OnDestroy() {
    // Raised first, while the tweens and the timer still exist and the handlers are still
    // registered.
    DoEvent("OnDestroy");
    // First line of defence: nothing of this fish may go on animating a dead object.
    if (HasStayTimer()) {
        fishTimer->Cancel();
        ForgetStay();
    }
    KillTweens();
}

// Replaces the handle in fishTimer, so a running stay has to be cancelled beforehand, as
// SetDuration and OnWaypointChange do. The timer's own argument is dropped.
void FishingRuntime::StartStay(float seconds, std::function<void()> onEnd) {
    fishTimer = Timer::DelayDoSafe(gameObject(), seconds, [onEnd = std::move(onEnd)](const std::any&) { onEnd(); });
}

// Lets go of the handle without cancelling, so a timer that is still running needs Cancel first.
// The stay callbacks call this alone because their timer has already fired.
void FishingRuntime::ForgetStay() {
    fishTimer = nullptr;
}

}  // namespace angler
