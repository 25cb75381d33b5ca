// FrameAnimation: a sprite flip-book for a sprite renderer (used first) or an interface image.
// Settings name animations (FrameSetting: a name and its sprites in order); a FrameAnimationAsset
// carries a list of them for scripts and tools to hand over. While playing, each frame advances the
// play time by the scaled or unscaled frame time (updateMode 0 or 2; any other mode does not
// advance) times `speed` and shows frame floor(time / delta), delta = 1 / samples; past the last
// frame the time goes back by one cycle and the last frame shows for that step. Play of another
// animation continues from the frame shown last. SampleAnimation shows the frame of a time (in
// single precision, modulo the frame count) without touching the play time.
// Main thread only. Does not: play backwards in a settled way (negative speeds and times are
// taken as they come), blend, or fire events.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"

namespace angler {

enum class FrameType { Image = 0, Sprite = 1 };

struct FrameSetting {
    std::string Animation;
    std::vector<engine::Ref<engine::Sprite>> sprites;
};

class FrameAnimationAsset final : public engine::Object {
public:
    explicit FrameAnimationAsset(std::string name = "FrameAnimationAsset")
        : engine::Object(std::move(name)) {}
    std::vector<FrameSetting> Settings;
};

class FrameAnimation final : public engine::Component {
public:
    FrameType type = FrameType::Sprite;
    int samples = 30;
    bool playOnAwake = false;
    std::optional<std::string> animation;
    int updateMode = 0;  // 0 normal (scaled), 1 physics (no advance here), 2 unscaled
    float speed = 1;
    std::vector<FrameSetting> settings;
    bool isPlaying = false;
    engine::Ref<engine::Image> frameImage;
    engine::Ref<engine::SpriteRenderer> frameRenderer;

    void Awake() override;
    void Update() override;

    // No name: the current `animation`. An unknown name logs "<name> unexist" and changes nothing.
    void Play(const std::optional<std::string>& name = std::nullopt);
    void Stop();
    static void SampleAnimation(FrameAnimation& player, float time);
    int AnimationExist(const std::optional<std::string>& name) const;
    void Step(float deltaTime);

    int currentIndex() const { return currentIndex_; }
    int frameIndex() const { return frameIndex_; }
    float delta() const { return delta_; }
    float time() const { return time_; }

private:
    void Show(int frame);
    const FrameSetting* Current() const;

    int currentIndex_ = 0;
    int frameIndex_ = 0;
    float delta_ = 0;
    float time_ = 0;
};

}  // namespace angler
