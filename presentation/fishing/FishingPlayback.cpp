// The path tool's preview of one path.
#include "presentation/fishing/FishingPlayback.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/MemberTable.h"
#include "foundation/log/Log.h"
#include "presentation/fishing/FishingRuntime.h"

namespace angler {

using engine::Debug;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {
// %g drops trailing zeros, so 0.5 is logged as "0.5" where std::to_string would give "0.500000".
std::string Num(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

// Play starts the repeating call by the name "Tick", so the method has to be registered under that
// same string.
FishingPlayback::FishingPlayback() { engine::MemberTable::RegisterMethod<FishingPlayback>("Tick", &FishingPlayback::Tick); }

// A null template leaves Fish unset, while the settings are still stored and Go still runs. The
// copy stays inactive until Go has built the path, so it is not shown at an unprepared position.
void FishingPlayback::InitData(const FishingDatasPtr& data, const Ref<GameObject>& fish, bool xReverse_,
                               bool yReverse_, bool isLockRotation_, bool tick_, const std::string& isAutoFixMovDir_,
                               bool /*is3D*/) {
    fishingDatas = data;
    if (fish) {
        Ref<GameObject> copy = engine::Object::Instantiate(fish);
        if (copy) {
            copy->transform()->SetParent(transform(), false);
            copy->SetActive(false);
            Fish = copy->transform();
        }
    }
    xReverse = xReverse_;
    yReverse = yReverse_;
    isLockRotation = isLockRotation_;
    tick = tick_;
    isAutoFixMovDir = isAutoFixMovDir_;
    is3D = data ? data->Is3D : false;
    StartCoroutine(Go());
}

engine::Routine FishingPlayback::Go() {
    // Turns the raw waypoints into screen positions, lets the panel work out the segments, then
    // has AddFishLine build the sequence. The waypoints are scaled and mirrored in place, so a
    // second run on the same path object would apply both again.
    Ref<FishingPlayback> self(this);
    if (!fishingDatas) {
        Log::Warn("can't find tmpdata");
        co_return;
    }
    if (fishingDatas->Datas.empty()) {
        Log::Warn("fishingDatas is empty!!!");
        co_return;
    }
    Ref<GameObject> panelObject = GameObject::Create("FishingPanel", transform());
    fishingPanel = panelObject->AddComponent<FishingPanel>();
    const engine::Vector2 screen = FishingRuntime::ScreenSize();
    // Half the screen width over its height: 1920 x 1080 gives 960 / 1080 = 0.889, so a waypoint
    // at x = 9 moves to x = 8.
    const float aspect = (screen.x * 0.5f) / screen.y;
    lstPath.clear();
    for (FishingData& w : fishingDatas->Datas) {
        w.WayPoint.x = w.WayPoint.x * aspect;
        if (xReverse) {
            w.WayPoint.x = -w.WayPoint.x;
            // With rotation locked nothing turns the fish to face along the path, so the mirrored
            // path needs a mirrored image.
            if (isLockRotation) w.Scale.x = -w.Scale.x;
        }
        if (yReverse) {
            w.WayPoint.y = -w.WayPoint.y;
            if (!isLockRotation) w.Scale.y = -w.Scale.y;
        }
        // The pointer leads into the Datas vector itself, so the vector must not grow or shrink
        // while the panel holds its waypoints.
        fishingPanel->AddWayPoint(FishingDataPtr(fishingDatas, &w), false);
        lstPath.push_back(static_cast<Vector3>(w.WayPoint));
    }
    // Must come after the last AddWayPoint and before AddFishLine, which reads the panel's drawing
    // points and total duration.
    fishingPanel->RefreshNodes();
    if (Transform* f = Fish.get()) f->gameObject()->SetActive(true);
    if (self) AddFishLine(0.0f);
}

FishingPlayback::FishParts FishingPlayback::GetFish() const {
    FishParts parts;
    parts.fish = Fish;
    if (Transform* f = Fish.get()) {
        parts.view = f->Find("FishView");
        parts.animator = f->gameObject()->GetComponentInChildren<engine::Animator>(true);
    }
    return parts;
}

// Builds a new sequence on every call: the path tween first, then the rotation steps and velocity
// changes laid over it by time. The seek comes last because it needs the finished sequence. An
// older sequence is not killed here; Tick does that before calling.
void FishingPlayback::AddFishLine(float time) {
    FishingPanel* panel = fishingPanel.get();
    const FishingPanel::DrawingPoints* drawing = panel ? panel->GetDrawingPoints() : nullptr;
    // Drawing points are kept per segment, and n waypoints have n - 1 segments: 5 waypoints need
    // exactly 4 entries.
    if (!fishingDatas || !drawing || fishingDatas->Datas.size() != drawing->size() + 1) {
        Log::Warn("catmullData's cnt != fishingData's cnt");
        return;
    }
    FishParts parts = GetFish();
    FishView = parts.view;
    Ref<FishingPlayback> self(this);
    Ref<Transform> view = parts.view;
    Ref<engine::Animator> animator = parts.animator;

    fishEvent = engine::Tweens::NewSequence();
    // The sequence runs in Duration units. Velocity is applied as the time scale, so a segment
    // with Duration 4 at Velocity 2 takes 2 real seconds.
    engine::Tween path = engine::Tweens::LocalPath(parts.fish, lstPath, panel->TotalCatmDuration(),
                                                   is3D ? engine::PathMode::Full3D : engine::PathMode::TopDown2D, 10);
    path.SetEase(engine::Ease::Linear);
    if (!isLockRotation) path.SetLookAt(0.0001f);
    // The callback may fire after this component is gone, so it holds a Ref and resolves it on
    // each call instead of using the raw pointer.
    path.OnWaypointChange([self, view, animator](int index) {
        FishingPlayback* p = self.get();
        if (!p || !p->isPlaying) return;
        Debug::Log("IsPlaying:" + std::to_string(index) + ", " + Num(p->fishEvent.Position()));
        p->OnWaypointChange(index, view, animator);
    });
    fishEvent.Append(path);

    std::vector<FishingData>& d = fishingDatas->Datas;
    // When the first segment has no drawing points the fish starts at the first waypoint.
    const Vector3 start = drawing->front().empty() ? lstPath.front() : drawing->front().front();
    engine::Sequence seq = fishEvent;
    FishingRuntime::InsertRotationSteps(
        seq, d, parts.fish, start, view, isLockRotation, isAutoFixMovDir, [&](size_t i, float at) {
            const float velocity = d[i].Velocity;
            // A zero-length value tween stands for a callback at a time position of the sequence.
            seq.Insert(at, engine::Tweens::To([] { return 0.0f; },
                                              [self, velocity](float) {
                                                  FishingPlayback* p = self.get();
                                                  if (!p) return;
                                                  // staySpeed doubles as the stay flag. During a stay
                                                  // the new velocity is only stored, for the timer to
                                                  // apply at its end; setting the time scale here
                                                  // would move the fish early. Otherwise staySpeed is
                                                  // the lowest float, the difference is 0 and the
                                                  // velocity takes effect at once.
                                                  if (std::abs(double(p->staySpeed) -
                                                               double(std::numeric_limits<float>::lowest())) > TOLERANCE)
                                                      p->staySpeed = velocity;
                                                  else
                                                      p->fishEvent.SetTimeScale(velocity);
                                              },
                                              1.0f, 0.0f));
        });

    // A timer left from the previous run would change the time scale of the new sequence. This has
    // to precede CalPosition, which may start a timer of its own.
    CancelStay();
    fishEvent.OnPlay([self] {
        FishingPlayback* p = self.get();
        if (!p) return;
        Debug::LogWarning("onPlay!!");
        p->isPlaying = true;
        p->watch_ = std::chrono::steady_clock::now();
    });
    fishEvent.OnComplete([self] {
        FishingPlayback* p = self.get();
        if (!p) return;
        p->fishEvent = {};
        if (p->watch_) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *p->watch_)
                          .count();
            Debug::Log("结束:" + std::to_string(ms) + "ms!!");
        }
    });

    // Cleared so that the direct OnWaypointChange call below sets scale and animation but starts
    // no stay; CalPosition has already started the timer for what remains of one.
    isPlaying = false;
    const Seek seek = CalPosition(time);
    // Waypoints before the sought one are ignored by OnWaypointChange from here on.
    wayIndex = seek.index;
    Debug::Log("TICK:第" + Num(time) + "秒,鱼线位置, " + std::to_string(seek.index) + "," + Num(seek.position) + "," +
               Num(seek.velocity));
    if (seek.position > 0.0f) {
        OnWaypointChange(seek.index, view, animator);
        fishEvent.SetTimeScale(seek.velocity);
        fishEvent.Play();
        fishEvent.Goto(seek.position);
    } else {
        fishEvent.Pause();  // waits for Play
    }
}

// Walks the waypoints with two counters: t is the real time still to spend, s the sequence
// position reached. Stays and velocities use up t, but only Durations add to s.
FishingPlayback::Seek FishingPlayback::CalPosition(float duration) {
    Seek seek{0, 0.0f, fishEvent.IsActive() ? fishEvent.TimeScale() : 1.0f};
    if (!fishingDatas || fishingDatas->Datas.empty()) return seek;
    const std::vector<FishingData>& d = fishingDatas->Datas;
    float t = duration;
    float s = 0.0f;
    for (size_t i = 0; i < d.size(); ++i) {
        const float v = d[i].Velocity;
        seek.velocity = v;
        // Written as a negated test so that zero, negative and NaN velocities all stop here,
        // before the divisions by v.
        if (!(v > 0.0f)) {  // the fish never moves on from here
            seek.index = int32_t(i);
            seek.position = s;
            return seek;
        }
        // Duration 4, StaySec 2 and Velocity 2 give a span of 3 seconds: 1 of stay, then 2 of
        // swimming. At t = 0.5 the fish waits another 0.5; at t = 2 the position is s + 2 * (2 -
        // 1) = s + 2, halfway along the segment.
        const float span = (d[i].Duration + d[i].StaySec) / v;
        if (t <= span) {
            const float stay = d[i].StaySec > 0.0f ? d[i].StaySec / v : 0.0f;
            seek.index = int32_t(i);
            if (t < stay) {
                seek.position = s;
                Ref<FishingPlayback> self(this);
                CancelStay();
                fishTimer = Timer::DelayDoSafe(gameObject(), stay - t, [self, v](const std::any&) {
                    FishingPlayback* p = self.get();
                    if (!p) return;
                    p->fishEvent.SetTimeScale(v);
                    p->fishTimer = nullptr;
                });
                // A time scale of 0 holds the fish at the waypoint until the timer sets v.
                seek.velocity = 0.0f;
            } else {
                seek.position = s + v * (t - d[i].StaySec / v);
            }
            return seek;
        }
        t -= span;
        s += d[i].Duration;
    }
    // A time beyond the whole path yields position 0, which AddFishLine turns into a sequence
    // paused at the start.
    return Seek{0, 0.0f, d.back().Velocity};
}

void FishingPlayback::OnWaypointChange(int index, const Ref<Transform>& view, const Ref<engine::Animator>& animator) {
    if (index < wayIndex || !fishingDatas || index < 0 || size_t(index) >= fishingDatas->Datas.size()) return;
    const FishingData& w = fishingDatas->Datas[size_t(index)];
    Debug::Log("OnWaypointChange:   " + std::to_string(index));
    if (Transform* v = view.get()) v->SetLocalScale(static_cast<Vector3>(w.Scale));
    // An empty name keeps the running animation, and a name already playing is not restarted.
    if (engine::Animator* a = animator.get(); a && !w.AnimationName.empty() && a->currentStateName() != w.AnimationName) {
        // The transition is given as a fraction of the state faded from; the engine takes seconds.
        float length = 0.0f;
        if (auto controller = a->runtimeAnimatorController())
            if (const auto* state = controller->FindState(a->currentStateName()); state && state->clip)
                length = state->clip->length();
        // A clip of 2 seconds fades over 0.4; when no clip is found the length is 0 and so is the
        // fade.
        a->CrossFade(w.AnimationName, 0.2f * length);
    }
    if (!isPlaying) return;
    CancelStay();
    if (w.StaySec > 0.0f && w.StaySec / w.Velocity >= 0.0f) {
        const float stay = w.StaySec / w.Velocity;
        Debug::LogWarning(Num(stay));
        // Read before the time scale is zeroed, or the stay would end with the fish still at speed
        // 0.
        staySpeed = fishEvent.TimeScale();
        fishEvent.SetTimeScale(0.0f);
        Ref<FishingPlayback> self(this);
        fishTimer = Timer::DelayDoSafe(gameObject(), stay, [self](const std::any&) {
            FishingPlayback* p = self.get();
            if (!p) return;
            p->fishEvent.SetTimeScale(p->staySpeed);
            // Back to the "no stay" value, so that later velocity steps act on the sequence
            // directly again.
            p->staySpeed = std::numeric_limits<float>::lowest();
            p->fishTimer = nullptr;
        });
    }
}

void FishingPlayback::Play() {
    fishEvent.Play();
    if (tick) InvokeRepeating("Tick", 1.0f, 1.0f);
}

void FishingPlayback::Tick() {
    CancelStay();
    staySpeed = std::numeric_limits<float>::lowest();  // the cancelled stay must not hold the next run's speed
    KillAll();
    // dur is the absolute time from the start of the path, since each rebuilt sequence begins at 0
    // and is sought afresh: 1, 2, 3 and so on.
    dur += 1.0f;
    AddFishLine(dur);
}

void FishingPlayback::CancelStay() {
    if (fishTimer) fishTimer->Cancel();
    fishTimer = nullptr;
}

// Killing by target as well reaches tweens on the two transforms that are not part of fishEvent.
void FishingPlayback::KillAll() {
    fishEvent.Pause();
    fishEvent.Kill();
    fishEvent = {};
    if (FishView.generation() != 0) engine::Tweens::Kill(FishView);
    if (Fish.generation() != 0) engine::Tweens::Kill(Fish);
}

void FishingPlayback::OnDestroy() {
    CancelStay();
    KillAll();
}

}  // namespace angler
