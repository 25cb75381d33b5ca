// PlayableDirector: graph building, the evaluation walk and the frame step (see the header for the
// order and the re-entrancy rules).
#include "engine/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

// Frees the graphs of stops inside callbacks once the outermost director call is done.
struct PlayableDirector::Scope {
    // Depth counts nested director calls. Only the outermost one, on its way out, may free what
    // Stop() set aside, because outer frames still hold node and behaviour pointers into it.
    PlayableDirector& d;
    explicit Scope(PlayableDirector& director) : d(director) { ++d.depth_; }
    ~Scope() {
        if (--d.depth_ == 0 && !d.retired_.empty()) {
            // The track runs go first, since their playables and raw pointers refer to nodes of
            // the graphs freed on the next line.
            d.retiredTracks_.clear();
            d.retired_.clear();
        }
    }
};

namespace {
// Runs one behaviour callback, guarded (the behaviour outlives a stop inside it: see ClipRun).
template <class F>
void CallBehaviour(PlayableBehaviour* b, const char* what, F&& f) {
    if (b) PlayableGraph::Call(what, [&] { f(*b); });
}
}  // namespace

// Playback state is left at its defaults, so a copy of a playing director starts out Paused and
// needs its own Play().
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : Component(other),
      extrapolationMode(other.extrapolationMode),
      asset_(other.asset_),
      time_(other.time_),
      bindings_(other.bindings_),
      references_(other.references_) {}

PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::SetPlayableAsset(const Ref<TimelineAsset>& asset) {
    // Setting the same asset again keeps the running graph and its time.
    if (asset == asset_) return;
    Stop();
    asset_ = asset;
}

void PlayableDirector::SetTime(double seconds) {
    time_ = seconds;
    // Bumped even when the value is unchanged. Update() compares it to learn whether a callback
    // set the time; the internal writes to time_ in Stop(), RebuildGraph() and Update() do not
    // count.
    ++timeSerial_;
}

double PlayableDirector::duration() const {
    if (graph_) return graphDuration_;
    TimelineAsset* a = asset_.get();
    return a ? a->duration() : 0.0;
}

// The weights are not set here; callers fill them in per clip. Any non-playback evaluation is
// reported as a seek.
FrameData PlayableDirector::Frame(bool playback, double delta) const {
    FrameData f;
    f.frameId = static_cast<uint64_t>(Time::frameCount());
    f.deltaTime = static_cast<float>(delta);
    f.effectiveSpeed = root_.IsValid() ? root_.GetSpeed() : 1.0;
    f.evaluationType = playback ? FrameData::EvaluationType::Playback : FrameData::EvaluationType::Evaluate;
    f.seekOccurred = !playback;
    f.timeHeld = extrapolationMode == DirectorWrapMode::Hold && time_ >= duration();
    f.effectivePlayState = state_;
    return f;
}

void PlayableDirector::BuildGraph() {
    TimelineAsset* asset = asset_.get();
    if (!asset || graph_ || busy_) return;
    busy_ = true;
    // Makes any evaluation further up the stack see itself as superseded.
    ++serial_;
    graph_ = std::make_unique<PlayableGraph>(Ref<Object>(this));
    PlayableGraph& g = *graph_;
    // Holding references in a list of our own keeps the walk valid if a script edits the asset
    // while nodes are made. Muted tracks are dropped here, so a change of muted shows only after a
    // rebuild.
    std::vector<Ref<TrackAsset>> tracks;
    for (const auto& t : asset->GetTracks()) {
        if (t && !t->muted) tracks.push_back(t);
    }
    root_ = g.CreatePlayable(nullptr, static_cast<int>(tracks.size()));
    g.AddRoot(root_);
    tracks_.clear();
    for (size_t i = 0; i < tracks.size(); ++i) {
        TrackAsset* track = tracks[i].get();
        if (!track) continue;
        // A copy: building a clip's node may reach scripts that change the track.
        std::vector<std::shared_ptr<TimelineClip>> clips = track->GetClips();
        TrackRun run;
        run.track = tracks[i];
        run.mixer = track->CreateTrackMixer(g, gameObject(), static_cast<int>(clips.size()));
        // A track without a mixer of its own gets a plain node, so the clip weights still have a
        // place to live.
        if (!run.mixer.IsValid()) run.mixer = g.CreatePlayable(nullptr, static_cast<int>(clips.size()));
        run.mixerBehaviour = run.mixer.GetBehaviour().get();
        root_.ConnectInput(static_cast<int>(i), run.mixer, 1.0f);
        for (size_t j = 0; j < clips.size(); ++j) {
            const auto& clip = clips[j];
            PlayableAsset* clipAsset = clip ? clip->asset.get() : nullptr;
            if (!clipAsset) continue;  // the input stays unconnected
            Playable p = clipAsset->CreatePlayable(g, gameObject());
            if (!p.IsValid()) continue;
            p.SetDuration(clip->duration);
            // Clips start paused with weight 0; the first evaluation that finds one inside turns
            // it on.
            p.Pause();
            run.mixer.ConnectInput(static_cast<int>(j), p, 0.0f);
            // The input is the clip's index in the track, not in run.clips. If clip 1 of three has
            // no asset, run.clips holds two entries with inputs 0 and 2. The node pointer stays
            // null until all nodes exist.
            run.clips.push_back({clip, p, nullptr, p.GetBehaviour().get(), static_cast<int>(j)});
        }
        tracks_.push_back(std::move(run));
    }
    // Node addresses are stable from here on (no more nodes are made).
    graphDuration_ = 0;
    for (TrackRun& tr : tracks_) {
        tr.mixerNode = tr.mixer.RawNode();
        for (ClipRun& cr : tr.clips) {
            cr.node = cr.playable.RawNode();
            cr.blending = HasCaps(cr.clip->clipCaps(), ClipCaps::Blending);
            // Only clips that got a node count: ends at 2 and 5 give 5. This value is fixed until
            // the next build, while EvaluateNow() reads start and duration live from the clips.
            graphDuration_ = std::max(graphDuration_, cr.clip->end());
        }
    }
    // busy_ is still set, so Play, Stop or Evaluate called from a start callback returns without
    // effect.
    g.Start();
    busy_ = false;
}

void PlayableDirector::EvaluateNow(bool playback, double from, double delta) {
    if (!graph_) return;
    Scope scope(*this);
    // The serial taken here identifies this evaluation. The time is copied too, so a SetTime() in
    // a callback does not shift the clips halfway through.
    const uint64_t serial = ++serial_;
    ++evaluations_;
    const double t = time_;
    FrameData base = Frame(playback, delta);

    bool pauses = false, passes = false, plays = false;
    // All flags, local times and weights are settled before the first callback, so every callback
    // sees the mixers as they are at t.
    for (TrackRun& tr : tracks_) {
        Playable::Node* mixer = tr.mixerNode;
        for (ClipRun& cr : tr.clips) {
            const TimelineClip& c = *cr.clip;
            const double end = c.end();
            cr.inside = c.start <= t && t < end;
            cr.delayed = false;
            // Stepping from 1.0 to 1.5 passes a clip from 1.1 to 1.3. A clip starting exactly at t
            // is left to the next step, whose from equals that start, so a zero-length clip is not
            // played twice. A backward step passes nothing.
            cr.passed = playback && !cr.playing && !cr.inside && from <= c.start && c.start < t && end <= t;
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow. A clip from 2 to 5 has local time 3 at t = 6.
            cr.node->time = std::clamp(t - c.start, 0.0, std::max(c.duration, 0.0));
            if (mixer && cr.input < static_cast<int>(mixer->weights.size())) {
                mixer->weights[static_cast<size_t>(cr.input)] = !cr.inside ? 0.0f : cr.blending ? c.WeightAt(t) : 1.0f;
            }
            // These three flags let a frame without clip changes skip the walks below.
            pauses |= cr.playing && !cr.inside;
            passes |= cr.passed;
            plays |= cr.inside && !cr.playing;
        }
    }

    auto weightOf = [](const TrackRun& tr, const ClipRun& cr) {
        const Playable::Node* m = tr.mixerNode;
        return m && cr.input < static_cast<int>(m->weights.size()) ? m->weights[static_cast<size_t>(cr.input)] : 0.0f;
    };
    // Weight and state are read afresh for each call, since an earlier callback may have changed
    // them.
    auto frameFor = [&](const TrackRun& tr, const ClipRun& cr) {
        FrameData f = base;
        f.weight = f.effectiveWeight = weightOf(tr, cr);
        f.effectivePlayState = state_;
        return f;
    };
    // After each callback: a nested evaluation, build or stop has taken over.
    auto superseded = [&] { return serial_ != serial; };

    if (state_ == PlayState::Playing && (pauses || passes || plays)) {
        if (pauses) {
            for (TrackRun& tr : tracks_) {
                for (ClipRun& cr : tr.clips) {
                    if (!cr.playing || cr.inside) continue;
                    // Cleared before the callback, so a nested evaluation or Pause() does not end
                    // the clip a second time. If the callback pauses the director, Pause() ends
                    // the remaining playing clips and this loop finds none left.
                    cr.playing = false;
                    cr.node->state = PlayState::Paused;
                    FrameData f = frameFor(tr, cr);
                    Playable p = cr.playable;
                    CallBehaviour(cr.behaviour, "OnBehaviourPause", [&](PlayableBehaviour& b) { b.OnBehaviourPause(p, f); });
                    if (superseded()) return;
                }
            }
        }
        if (passes) {
            for (TrackRun& tr : tracks_) {
                for (ClipRun& cr : tr.clips) {
                    if (!cr.passed || state_ != PlayState::Playing) continue;
                    // Marked as playing during OnBehaviourPlay so that a Pause() inside it sends
                    // the matching OnBehaviourPause.
                    cr.playing = true;
                    Playable p = cr.playable;
                    PlayableBehaviour* b = cr.behaviour;
                    FrameData f = frameFor(tr, cr);
                    CallBehaviour(b, "OnBehaviourPlay", [&](PlayableBehaviour& x) { x.OnBehaviourPlay(p, f); });
                    if (superseded()) return;
                    if (!cr.playing) continue;  // a pause of the director has ended it already
                    cr.playing = false;
                    cr.node->state = PlayState::Paused;
                    f.effectivePlayState = state_;
                    CallBehaviour(b, "OnBehaviourPause", [&](PlayableBehaviour& x) { x.OnBehaviourPause(p, f); });
                    if (superseded()) return;
                }
            }
        }
        // Starts come after ends: with clips 0 to 2 and 2 to 4, a step to 2.1 pauses the first
        // before playing the second.
        if (plays) {
            for (TrackRun& tr : tracks_) {
                for (ClipRun& cr : tr.clips) {
                    if (!cr.inside || cr.playing || state_ != PlayState::Playing) continue;
                    cr.playing = true;
                    cr.node->state = PlayState::Playing;
                    Playable p = cr.playable;
                    FrameData f = frameFor(tr, cr);
                    CallBehaviour(cr.behaviour, "OnBehaviourPlay", [&](PlayableBehaviour& b) { b.OnBehaviourPlay(p, f); });
                    if (superseded()) return;
                }
            }
        }
    }

    base.effectivePlayState = state_;
    // From here on the walk also runs for a paused director, so Evaluate() can show a frame
    // without any play or pause calls.
    for (TrackRun& tr : tracks_) {
        Playable m = tr.mixer;
        if (PlayableBehaviour* mb = tr.mixerBehaviour) {
            CallBehaviour(mb, "PrepareData", [&](PlayableBehaviour& b) { b.PrepareData(m, base); });
            if (superseded()) return;
            CallBehaviour(mb, "PrepareFrame", [&](PlayableBehaviour& b) { b.PrepareFrame(m, base); });
            if (superseded()) return;
        }
        for (ClipRun& cr : tr.clips) {
            if (!cr.inside || !cr.behaviour) continue;
            Playable p = cr.playable;
            FrameData f = frameFor(tr, cr);
            cr.delayed = cr.node->delay > 0;
            if (cr.delayed) {
                // With a delay of 0.5 and steps of 0.25, two evaluations send OnBehaviourDelay and
                // the third prepares the clip. A negative step does not lengthen the delay, and a
                // zero step leaves it as it is.
                cr.node->delay = std::max(cr.node->delay - std::max(delta, 0.0), 0.0);
                CallBehaviour(cr.behaviour, "OnBehaviourDelay", [&](PlayableBehaviour& b) { b.OnBehaviourDelay(p, f); });
                if (superseded()) return;
                continue;
            }
            CallBehaviour(cr.behaviour, "PrepareData", [&](PlayableBehaviour& b) { b.PrepareData(p, f); });
            if (superseded()) return;
            CallBehaviour(cr.behaviour, "PrepareFrame", [&](PlayableBehaviour& b) { b.PrepareFrame(p, f); });
            if (superseded()) return;
        }
    }

    // A separate walk, so that every track has finished preparing before any ProcessFrame runs.
    for (TrackRun& tr : tracks_) {
        const Ref<Object> playerData = bindings_.empty() ? Ref<Object>{} : GetGenericBinding(Ref<Object>(tr.track));
        Playable m = tr.mixer;
        if (PlayableBehaviour* mb = tr.mixerBehaviour) {
            CallBehaviour(mb, "ProcessFrame", [&](PlayableBehaviour& b) { b.ProcessFrame(m, base, playerData); });
            if (superseded()) return;
        }
        for (ClipRun& cr : tr.clips) {
            if (!cr.inside || cr.delayed || !cr.behaviour) continue;
            Playable p = cr.playable;
            FrameData f = frameFor(tr, cr);
            CallBehaviour(cr.behaviour, "ProcessFrame", [&](PlayableBehaviour& b) { b.ProcessFrame(p, f, playerData); });
            if (superseded()) return;
        }
    }
}

void PlayableDirector::Play() {
    Scope scope(*this);
    if (busy_) return;
    if (!graph_) BuildGraph();
    if (!graph_ || state_ == PlayState::Playing) return;
    // Set before evaluating, because EvaluateNow() sends OnBehaviourPlay only while the state is
    // Playing. As this is no playback step, clips before the current time are not played through.
    state_ = PlayState::Playing;
    EvaluateNow(false, time_, 0.0);
}

void PlayableDirector::Play(const Ref<TimelineAsset>& asset) {
    SetPlayableAsset(asset);
    Play();
}

void PlayableDirector::Pause() {
    Scope scope(*this);
    if (state_ != PlayState::Playing) return;
    // Changed before the callbacks so that they see Paused and a nested Pause() returns at once.
    // serial_ is not bumped, which lets an enclosing evaluation finish.
    state_ = PlayState::Paused;
    const uint64_t serial = serial_;
    FrameData base = Frame(false, 0.0);
    for (TrackRun& tr : tracks_) {
        for (ClipRun& cr : tr.clips) {
            if (!cr.playing) continue;
            cr.playing = false;
            cr.node->state = PlayState::Paused;
            Playable p = cr.playable;
            FrameData f = base;
            f.weight = f.effectiveWeight = tr.mixer.GetInputWeight(cr.input);
            CallBehaviour(cr.behaviour, "OnBehaviourPause", [&](PlayableBehaviour& b) { b.OnBehaviourPause(p, f); });
            // A callback that resumed or stopped the director has taken charge of the remaining
            // clips.
            if (serial_ != serial || state_ != PlayState::Paused) return;
        }
    }
}

void PlayableDirector::Stop() {
    Scope scope(*this);
    if (!graph_ || busy_) return;
    // Set before Pause() so that its callbacks, and those of Destroy(), cannot restart or stop the
    // director in the middle of the teardown.
    busy_ = true;
    Pause();
    ++serial_;
    graph_->Destroy();
    // Moved aside rather than freed, since the caller may be a callback of a behaviour in this
    // very graph.
    retired_.push_back(std::move(graph_));
    retiredTracks_.push_back(std::move(tracks_));
    tracks_.clear();
    root_ = {};
    state_ = PlayState::Paused;
    time_ = 0;
    busy_ = false;
}

void PlayableDirector::Evaluate() {
    Scope scope(*this);
    if (busy_) return;
    if (!graph_) BuildGraph();
    EvaluateNow(false, time_, 0.0);
}

void PlayableDirector::RebuildGraph() {
    Scope scope(*this);
    if (busy_) return;
    // Both values are saved first because Stop() resets them.
    const bool wasPlaying = state_ == PlayState::Playing;
    const double t = time_;
    Stop();
    time_ = t;
    BuildGraph();
    if (wasPlaying) Play();
}

void PlayableDirector::Update() {
    if (state_ != PlayState::Playing || !graph_) return;
    Scope scope(*this);
    const double speed = root_.IsValid() ? root_.GetSpeed() : 1.0;
    const double delta = static_cast<double>(Time::deltaTime()) * speed;
    const double from = time_;
    // A negative speed runs the time backwards, but not below 0.
    const double to = std::max(from + delta, 0.0);
    const double dur = duration();
    const uint64_t timeSerial = timeSerial_;
    if (to < dur) {
        time_ = to;
        EvaluateNow(true, from, delta);
        return;
    }
    time_ = dur;
    // Clip ends are exclusive, so at dur the last clip is outside and gets its OnBehaviourPause.
    // Under Hold this evaluation repeats every frame.
    EvaluateNow(true, from, delta);
    if (timeSerial_ != timeSerial || state_ != PlayState::Playing || !graph_) return;
    switch (extrapolationMode) {
        case DirectorWrapMode::None:
            Stop();
            break;
        case DirectorWrapMode::Hold:
            break;
        case DirectorWrapMode::Loop:
            if (dur > 0) {
                // With dur 5, a step from 4.75 by 0.5 gives to = 5.25, so the time wraps to 0.25
                // and clips within [0, 0.25] still play. A step longer than the timeline drops the
                // whole rounds in between. The check on dur avoids fmod by zero.
                time_ = std::fmod(to, dur);
                EvaluateNow(true, 0.0, time_);
            }
            break;
    }
}

void PlayableDirector::OnDisable() { Stop(); }
void PlayableDirector::OnDestroy() { Stop(); }

void PlayableDirector::SetGenericBinding(const Ref<Object>& key, const Ref<Object>& value) {
    // A key with index 0 is ignored. A null value is stored like any other and does not remove the
    // entry.
    if (!key.index()) return;
    bindings_[key] = value;
}

Ref<Object> PlayableDirector::GetGenericBinding(const Ref<Object>& key) const {
    auto it = bindings_.find(key);
    return it == bindings_.end() ? Ref<Object>{} : it->second;
}

void PlayableDirector::ClearGenericBinding(const Ref<Object>& key) { bindings_.erase(key); }

void PlayableDirector::SetReferenceValue(const PropertyName& id, const Ref<Object>& value) {
    if (id.IsNullOrEmpty()) return;
    references_[id.name] = value;
}

Ref<Object> PlayableDirector::GetReferenceValue(const PropertyName& id, bool& idValid) const {
    auto it = references_.find(id.name);
    // Lets the caller tell a name stored with a null value from a name that is absent.
    idValid = it != references_.end();
    return idValid ? it->second : Ref<Object>{};
}

void PlayableDirector::ClearReferenceValue(const PropertyName& id) { references_.erase(id.name); }

}  // namespace engine
