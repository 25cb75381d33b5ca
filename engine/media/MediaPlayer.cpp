#include "engine/media/MediaPlayer.h"

#include <string>

#include "engine/net/Texture2D.h"

namespace engine {

namespace {

MediaBackendFactory& Factory() {
    static MediaBackendFactory factory;
    return factory;
}

std::unique_ptr<MediaBackend> MakeBackend() {
    if (Factory()) {
        if (auto made = Factory()()) return made;
    }
    return std::make_unique<NullMediaBackend>();
}

std::string FloatText(float v) {
    std::string s = std::to_string(v);
    // Trim trailing zeros so call records read "0.5", not "0.500000".
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

void SetMediaBackendFactory(MediaBackendFactory factory) { Factory() = std::move(factory); }

MediaBackendFactory FakeMediaBackendFactory() {
    return [] { return std::make_unique<FakeMediaBackend>(); };
}

// ---- fake ------------------------------------------------------------------------------------

void FakeMediaBackend::SetPath(const std::string& path) {
    calls_.push_back("SetPath:" + path);
    path_ = path;
}

void FakeMediaBackend::Play() {
    calls_.push_back("Play");
    if (path_.empty() || !events_) return;
    if (state_ == PlayState::Playing) return;
    if (state_ == PlayState::Paused && openedPath_ == path_) {
        state_ = PlayState::Playing;
        events_->Playing.Invoke();
        return;
    }
    openedPath_ = path_;
    position_ = 0;
    events_->PathPrepared.Invoke(path_);
    events_->Opening.Invoke();
    width_ = scriptedWidth_;
    height_ = scriptedHeight_;
    events_->Prepared.Invoke(width_, height_);
    if (!texture_ || texture_->width() != width_ || texture_->height() != height_) {
        texture_ = Object::Create<Texture2D>(width_, height_);
    }
    events_->ImageReady.Invoke(texture_);
    state_ = PlayState::Playing;
    events_->Playing.Invoke();
}

void FakeMediaBackend::Pause() {
    calls_.push_back("Pause");
    if (state_ != PlayState::Playing) return;
    state_ = PlayState::Paused;
    if (events_) events_->Paused.Invoke();
}

void FakeMediaBackend::Stop() {
    calls_.push_back("Stop");
    if (state_ != PlayState::Playing && state_ != PlayState::Paused) return;
    state_ = PlayState::Stopped;
    openedPath_.clear();
    position_ = 0;
    if (events_) events_->Stopped.Invoke();
}

void FakeMediaBackend::SetLoop(bool loop) {
    calls_.push_back(std::string("SetLoop:") + (loop ? "1" : "0"));
    loop_ = loop;
}

void FakeMediaBackend::SetVolume(int volume) {
    calls_.push_back("SetVolume:" + std::to_string(volume));
    volume_ = volume;
}

void FakeMediaBackend::SetPosition(float position) {
    calls_.push_back("SetPosition:" + FloatText(position));
    position_ = position;
}

void FakeMediaBackend::RaiseBuffering(float percent) {
    if (events_) events_->Buffering.Invoke(percent);
}

void FakeMediaBackend::RaiseTimeChanged(int64_t milliseconds) {
    if (events_) events_->TimeChanged.Invoke(milliseconds);
}

void FakeMediaBackend::RaisePositionChanged(float position) {
    position_ = position;
    if (events_) events_->PositionChanged.Invoke(position);
}

void FakeMediaBackend::RaiseEnded() {
    if (loop_ || state_ != PlayState::Playing) return;
    state_ = PlayState::Stopped;
    openedPath_.clear();
    if (events_) events_->Stopped.Invoke();
}

// ---- component -------------------------------------------------------------------------------

MediaPlayer::MediaPlayer() : backend_(MakeBackend()) { backend_->Attach(&events_); }

MediaPlayer::MediaPlayer(const MediaPlayer& other)
    : Component(other), m_AutoStart(other.m_AutoStart), m_TargetMaterials(other.m_TargetMaterials),
      backend_(MakeBackend()) {
    backend_->Attach(&events_);
    backend_->SetPath(other.backend_->Path());
    backend_->SetLoop(other.backend_->Loop());
    backend_->SetVolume(other.backend_->Volume());
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::Start() {
    if (m_AutoStart && !backend_->Path().empty()) backend_->Play();
}

void MediaPlayer::OnDestroy() {
    // Quietly: listeners may belong to objects that are going in the same teardown.
    backend_->Attach(nullptr);
    backend_->Stop();
}

}  // namespace engine
