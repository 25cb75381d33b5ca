// PlayableDirector: the component that plays a TimelineAsset. It builds the asset's playable graph
// (a root node whose inputs are the tracks' mixers, each mixer's input j the node of the track's
// clip j), resolves exposed references from its own table, hands each track's bound object to the
// ProcessFrame calls of that track, and moves its time on in its Update by the frame's scaled
// delta times the root node's speed (the speed a time-dilation track sets).
//
// A clip is inside at timeline time t when start <= t < end. One evaluation at time t, in order:
//   1. every clip node's local time (t - start, clamped to [0, duration]) and its input weight in
//      the mixer (1 inside, 0 outside; clips whose asset reports Blending ease in and out linearly);
//   2. while the director plays: OnBehaviourPause for every playing clip that is no longer inside
//      (so a pause at a clip's end sees the director's time at or past that end); then, in a
//      playback step from time p to t, OnBehaviourPlay and OnBehaviourPause for every clip that lies
//      wholly within [p, t] and was not playing (a frame longer than a clip still plays and ends
//      it); then OnBehaviourPlay for every clip inside that is not playing;
//   3. PrepareData and PrepareFrame of each mixer, then of its clips that are inside (a clip node
//      with a delay gets OnBehaviourDelay instead, and its delay counts down by the step);
//   4. ProcessFrame of each mixer, then of its clips that are inside, with the track's binding.
// Tracks go in asset order, clips in track order. Pause() sends OnBehaviourPause to every playing
// clip (their end flag is what their time says); Play() after a pause evaluates at once, so the clips
// inside play again. Play() from a stopped director builds the graph (OnPlayableCreate, then
// OnGraphStart) and evaluates at once. Stop() pauses the playing clips, stops and destroys the graph
// (OnGraphStop, OnPlayableDestroy) and sets the time to 0; disabling or destroying the component
// stops it.
// At the end of the timeline (duration: the last clip's end) a playing director first evaluates at
// the end itself; then, by extrapolationMode: None stops, Hold stays at the end (still playing),
// Loop goes on at the time wrapped into [0, duration) and evaluates again.
// Re-entrant: callbacks may set the time, evaluate, play, pause or stop. A nested evaluation, play
// or stop supersedes the evaluation it was called from, which ends after that callback; a pause
// lets it finish without further play or pause calls. A callback that moved the time, paused or
// stopped also ends the end-of-timeline step above. Stop or Play called while the graph is being
// built or torn down is ignored. The graph of a stop inside a callback is freed once the outermost
// director call returns.
// The director's 32-bit identity (GetHashCode) is its instance id, stable for its lifetime.
// Main thread only. Does not: blend animation outputs, run in unscaled or manual time, or nest
// timelines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/timeline/Playable.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };

class PlayableDirector final : public Component, public IExposedPropertyTable {
public:
    PlayableDirector() = default;
    // Copies the asset, wrap mode, time, bindings and references; the copy has no graph.
    PlayableDirector(const PlayableDirector& other);
    ~PlayableDirector() override;

    const Ref<TimelineAsset>& playableAsset() const { return asset_; }
    // A different asset stops the current graph first.
    void SetPlayableAsset(const Ref<TimelineAsset>& asset);
    DirectorWrapMode extrapolationMode = DirectorWrapMode::Hold;

    double time() const { return time_; }
    // Takes effect at the next evaluation (Evaluate, or the next frame while playing).
    void SetTime(double seconds);
    // The last clip's end: of the clips the graph was built with while there is one, else the asset's.
    double duration() const;
    PlayState state() const { return state_; }

    void Play();
    void Play(const Ref<TimelineAsset>& asset);
    void Pause();
    void Resume() { Play(); }
    void Stop();
    // Evaluates the graph at the current time now (building it first when there is none).
    void Evaluate();
    // Stops and builds the graph again (keeps the time; plays on when it was playing).
    void RebuildGraph();
    PlayableGraph* playableGraph() const { return graph_.get(); }

    void SetGenericBinding(const Ref<Object>& key, const Ref<Object>& value);
    Ref<Object> GetGenericBinding(const Ref<Object>& key) const;
    void ClearGenericBinding(const Ref<Object>& key);

    void SetReferenceValue(const PropertyName& id, const Ref<Object>& value) override;
    Ref<Object> GetReferenceValue(const PropertyName& id, bool& idValid) const override;
    void ClearReferenceValue(const PropertyName& id) override;

    int32_t GetHashCode() const { return GetInstanceID(); }
    // Evaluations run so far (tests, benchmarks).
    uint64_t evaluationCount() const { return evaluations_; }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Node and behaviour pointers stay valid while the graph object lives (a stopped graph is kept
    // until the outermost director call returns).
    struct ClipRun {
        std::shared_ptr<TimelineClip> clip;
        Playable playable;
        Playable::Node* node = nullptr;
        PlayableBehaviour* behaviour = nullptr;
        int input = 0;
        bool blending = false;  // the clip asset's capability, read at build time
        bool playing = false;
        bool inside = false;
        bool passed = false;
        bool delayed = false;  // this evaluation gave it a delay callback
    };
    struct TrackRun {
        Ref<TrackAsset> track;
        Playable mixer;
        Playable::Node* mixerNode = nullptr;
        PlayableBehaviour* mixerBehaviour = nullptr;
        std::vector<ClipRun> clips;
    };
    struct Scope;

    void BuildGraph();
    void EvaluateNow(bool playback, double from, double delta);
    FrameData Frame(bool playback, double delta) const;

    Ref<TimelineAsset> asset_;
    double time_ = 0;
    double graphDuration_ = 0;
    PlayState state_ = PlayState::Paused;
    std::unique_ptr<PlayableGraph> graph_;
    Playable root_;
    std::vector<TrackRun> tracks_;
    std::unordered_map<Ref<Object>, Ref<Object>> bindings_;
    std::unordered_map<std::string, Ref<Object>> references_;
    std::vector<std::unique_ptr<PlayableGraph>> retired_;
    std::vector<std::vector<TrackRun>> retiredTracks_;
    uint64_t serial_ = 0;      // bumped by every evaluation, build and stop
    uint64_t timeSerial_ = 0;  // bumped by SetTime
    uint64_t evaluations_ = 0;
    int depth_ = 0;
    bool busy_ = false;  // building or tearing down the graph
};

}  // namespace engine
