// MediaPlayer: the platform's media player component as the system drives it: a file path or an
// address played into given image objects, with play, pause, stop, is-playing, loop, volume,
// position and video size, and ten events (path prepared, opening, buffering, image ready,
// prepared, playing, paused, stopped, time changed, position changed).
//
// Listeners. Each event is a MediaEvent<Args...>: a listener is a shared handle to a callable
// (MakeListener), added and removed by identity like a multicast delegate: adding the same handle
// twice calls it twice, Remove drops its last occurrence, and a listener removed or added while the
// event is being raised takes effect from the next raise. An exception from a listener is logged
// (engine/core/Guard.h) and the next listener runs.
//
// Backend seam. The decoding is the platform's: each MediaPlayer asks the factory set with
// SetMediaBackendFactory for its MediaBackend when it is created. With no factory (the default, and
// after engine::ResetForTests) it gets NullMediaBackend: it keeps the settings it is given but never
// opens anything (not playing, no events, video size 0 x 0), as on a machine without a decoder.
// FakeMediaBackend is the scriptable stand-in for tests: it records every call, plays at once
// (the opening events raised inside Play), and raises any event the test asks for.
// Main thread only; events are raised on it. Does not decode, draw or time anything itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Object.h"

namespace engine {

class Texture2D;

template <class... A>
class MediaEvent {
public:
    using Callback = std::function<void(A...)>;
    using Listener = std::shared_ptr<const Callback>;

    static Listener MakeListener(Callback callback) {
        return callback ? std::make_shared<const Callback>(std::move(callback)) : nullptr;
    }

    // A null listener is ignored.
    void AddListener(const Listener& listener) {
        if (listener) listeners_.push_back(listener);
    }
    // Drops the last occurrence of `listener`; false when it was not there.
    bool RemoveListener(const Listener& listener) {
        auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
        if (it == listeners_.rend()) return false;
        listeners_.erase(std::next(it).base());
        return true;
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int Count() const { return static_cast<int>(listeners_.size()); }
    bool Contains(const Listener& listener) const {
        return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
    }

    void Invoke(A... args) const {
        std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot) Guarded("[MediaPlayer] listener", *l, args...);
    }

private:
    std::vector<Listener> listeners_;
};

// The ten events, in the order the platform names them.
struct MediaPlayerEvents {
    MediaEvent<std::string> PathPrepared;   // the path about to open
    MediaEvent<> Opening;
    MediaEvent<float> Buffering;            // 0..100
    MediaEvent<Ref<Texture2D>> ImageReady;  // the texture that receives the frames
    MediaEvent<int, int> Prepared;          // video width, height
    MediaEvent<> Playing;
    MediaEvent<> Paused;
    MediaEvent<> Stopped;
    MediaEvent<int64_t> TimeChanged;        // milliseconds played
    MediaEvent<float> PositionChanged;      // 0..1 of the length
};

// What a backend does for its player. Setters only store; Play starts (or resumes) the current path.
class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    // Called by the player that owns it with its events (null when the player goes).
    virtual void Attach(MediaPlayerEvents* events) { events_ = events; }

    virtual void SetPath(const std::string& path) = 0;
    virtual std::string Path() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual int Volume() const = 0;
    virtual void SetVolume(int volume) = 0;
    virtual float Position() const = 0;
    virtual void SetPosition(float position) = 0;
    virtual int VideoWidth() const = 0;
    virtual int VideoHeight() const = 0;

protected:
    MediaPlayerEvents* events_ = nullptr;
};

// No decoder: keeps what it is told, never plays.
class NullMediaBackend : public MediaBackend {
public:
    void SetPath(const std::string& path) override { path_ = path; }
    std::string Path() const override { return path_; }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    bool Loop() const override { return loop_; }
    void SetLoop(bool loop) override { loop_ = loop; }
    int Volume() const override { return volume_; }
    void SetVolume(int volume) override { volume_ = volume; }
    float Position() const override { return position_; }
    void SetPosition(float position) override { position_ = position; }
    int VideoWidth() const override { return 0; }
    int VideoHeight() const override { return 0; }

private:
    std::string path_;
    bool loop_ = false;
    int volume_ = 100;
    float position_ = 0;
};

// Scriptable stand-in. Play on a path not yet opened raises PathPrepared(path), Opening,
// Prepared(w, h) with the scripted video size (which the player then reports), ImageReady with the
// frame texture, then Playing; Play after Pause raises Playing only; Play without a path records the
// call and does nothing else. Pause and Stop raise Paused and Stopped when they change the state.
// Raise* fire any event at will (a playback clock, buffering). Every call is recorded as text:
// "SetPath:<path>", "Play", "Pause", "Stop", "SetLoop:<0|1>", "SetVolume:<n>", "SetPosition:<p>".
class FakeMediaBackend : public MediaBackend {
public:
    FakeMediaBackend() = default;

    // The size Prepared reports on the next open (and VideoWidth/Height from then on).
    void ScriptVideoSize(int width, int height) {
        scriptedWidth_ = width;
        scriptedHeight_ = height;
    }
    const std::vector<std::string>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    Ref<Texture2D> frameTexture() const { return texture_; }

    void RaiseBuffering(float percent);
    void RaiseTimeChanged(int64_t milliseconds);
    void RaisePositionChanged(float position);
    // The video ran to its end: Stopped (not looping) or nothing (looping: it goes on).
    void RaiseEnded();

    void SetPath(const std::string& path) override;
    std::string Path() const override { return path_; }
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override { return state_ == PlayState::Playing; }
    bool Loop() const override { return loop_; }
    void SetLoop(bool loop) override;
    int Volume() const override { return volume_; }
    void SetVolume(int volume) override;
    float Position() const override { return position_; }
    void SetPosition(float position) override;
    int VideoWidth() const override { return width_; }
    int VideoHeight() const override { return height_; }

private:
    enum class PlayState { Idle, Playing, Paused, Stopped };
    std::vector<std::string> calls_;
    std::string path_;
    std::string openedPath_;
    PlayState state_ = PlayState::Idle;
    bool loop_ = false;
    int volume_ = 100;
    float position_ = 0;
    int width_ = 0, height_ = 0;
    int scriptedWidth_ = 1280, scriptedHeight_ = 720;
    Ref<Texture2D> texture_;
};

using MediaBackendFactory = std::function<std::unique_ptr<MediaBackend>()>;
// The seam: null (or an empty function) goes back to NullMediaBackend. Players made before keep
// the backend they got.
void SetMediaBackendFactory(MediaBackendFactory factory);
// A factory of FakeMediaBackend (tests).
MediaBackendFactory FakeMediaBackendFactory();

class MediaPlayer : public Component {
public:
    MediaPlayer();
    // A copy gets its own backend from the factory with the settings of the original.
    MediaPlayer(const MediaPlayer& other);
    ~MediaPlayer() override;

    // Start playing by itself when the component starts (when a path is set).
    bool m_AutoStart = true;
    // The image objects the frames go to.
    std::vector<Ref<GameObject>> m_TargetMaterials;

    MediaPlayerEvents& events() { return events_; }
    MediaBackend& backend() { return *backend_; }
    // The fake behind this player, or null when it runs another backend.
    FakeMediaBackend* fake() { return dynamic_cast<FakeMediaBackend*>(backend_.get()); }

    std::string path() const { return backend_->Path(); }
    void SetPath(const std::string& path) { backend_->SetPath(path); }
    void Play() { backend_->Play(); }
    void Pause() { backend_->Pause(); }
    void Stop() { backend_->Stop(); }
    bool IsPlaying() const { return backend_->IsPlaying(); }
    bool loop() const { return backend_->Loop(); }
    void SetLoop(bool loop) { backend_->SetLoop(loop); }
    int volume() const { return backend_->Volume(); }
    void SetVolume(int volume) { backend_->SetVolume(volume); }
    float position() const { return backend_->Position(); }
    void SetPosition(float position) { backend_->SetPosition(position); }
    int videoWidth() const { return backend_->VideoWidth(); }
    int videoHeight() const { return backend_->VideoHeight(); }

    void Start() override;
    void OnDestroy() override;

private:
    MediaPlayerEvents events_;
    std::unique_ptr<MediaBackend> backend_;
};

}  // namespace engine
