#include "presentation/ui/LifeBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace angler {

using engine::Vector4;

void LifeBar::OnEnable() {
    engine::Transform* root = clotsRoot.get();
    clotsAmount = root ? root->childCount() : 0;
    if (static_cast<int>(clots.size()) != clotsAmount) {
        clots.assign(static_cast<size_t>(clotsAmount), {});
        for (int i = 0; i < clotsAmount; ++i) {
            engine::Ref<engine::Transform> child = root->GetChild(i);
            if (child) clots[static_cast<size_t>(i)] = child->GetComponent<engine::Image>();
        }
    }
    SetFill(0);
    UpdateClots(0);
}

float LifeBar::Fill() const {
    const engine::Image* b = bar.get();
    return b ? b->fillAmount() : 0.0f;
}

void LifeBar::SetFill(float f) {
    if (engine::Image* b = bar.get()) b->SetFillAmount(f);
}

int LifeBar::UpdateClots(float fill) {
    int n = 0;
    if (fill != 0) {
        float f = std::clamp(fill, 0.0f, 1.0f);
        // Halves go to the even number (the default rounding mode).
        n = static_cast<int>(std::nearbyint(static_cast<float>(clotsAmount) * f));
    }
    for (int i = 0; i < clotsAmount && i < static_cast<int>(clots.size()); ++i) {
        engine::Image* img = clots[static_cast<size_t>(i)].get();
        if (!img) continue;
        if (engine::GameObject* go = img->gameObject().get()) go->SetActive(i < n);
        engine::Color c = img->color();
        c.a = 1;
        img->SetColor(c);
    }
    return n;
}

int LifeBar::ChoosePreset(int index, const char* label) {
    const int length = static_cast<int>(upDown.size());
    if (index >= length) {
        engine::Debug::Log("ERROR: upDown.Length: " + std::to_string(length) + label + std::to_string(index));
        index = 0;
    }
    if (index < 0 || index >= length) {
        engine::Debug::LogWarning("[LifeBar] no preset " + std::to_string(index) + " among " + std::to_string(length) +
                                  " to play; the run ends at once");
        return -1;
    }
    upDownIndex = index;
    return index;
}

void LifeBar::StartLifeBar(bool isWin, int RandomIndex) {
    isVictory = isWin;
    debugOn = false;
    StopAllCoroutines();
    run_ = StartCoroutine(Run(RandomIndex));
}

float LifeBar::GetLifeTotalTime(int Index, bool isWin) {
    int preset = ChoosePreset(Index, " <= Index: ");
    if (preset < 0) return 0;
    float total = 0;
    for (const Vector4& t : upDown[static_cast<size_t>(preset)].upDowns) total += t.z + t.w;
    return total + (isWin ? lastTurnDuration.x : lastTurnDuration.y);
}

engine::Routine LifeBar::Run(int index) {
    int preset = ChoosePreset(index, " <=RandomIndex: ");
    if (preset >= 0) {
        // A copy: the scripts may change the presets while the run goes on.
        std::vector<Vector4> turns = upDown[static_cast<size_t>(preset)].upDowns;
        for (const Vector4& t : turns) co_await StartCoroutine(Turn(t));
        co_await StartCoroutine(FinalTurn(isVictory));
    }
    if (OnLifeBarEnd) {
        std::function<void()> end = OnLifeBarEnd;
        end();
    }
}

engine::Routine LifeBar::Turn(Vector4 turn) {
    co_await StartCoroutine(FillTo(turn.x, turn.z));
    int n = UpdateClots(Fill());
    co_await StartCoroutine(FillTo(turn.y, turn.w));
    co_await StartCoroutine(Fade(n));
}

engine::Routine LifeBar::FinalTurn(bool isWin) {
    if (isWin) {
        co_await StartCoroutine(FillTo(1, lastTurnDuration.x));
    } else {
        int n = UpdateClots(Fill());
        co_await StartCoroutine(FillTo(0, lastTurnDuration.y));
        co_await StartCoroutine(Fade(n));
    }
}

engine::Routine LifeBar::FillTo(float target, float duration) {
    const float start = Fill();
    float elapsed = 0, clock = 0;
    while (elapsed < duration) {
        const float dt = engine::Time::deltaTime();
        elapsed += dt;
        float v = start + (target - start) * std::min(elapsed / duration, 1.0f);
        clock += dt;
        float jitter = 0;
        if (clock >= shakeInterval) {
            clock = 0;
            jitter = engine::Random::Range(-shakeMagnitude, shakeMagnitude);
        }
        SetFill(std::clamp(v + jitter, 0.0f, 1.0f));
        if (engine::Transform* fx = fxEffct.get()) {
            float width = 0;
            if (engine::Image* b = bar.get()) {
                if (auto rt = b->GetComponent<engine::RectTransform>()) width = rt->rect().width;
            }
            fx->SetLocalPosition({width * Fill(), 0, 0});
        }
        co_await engine::NextFrame{};
    }
    SetFill(target);
}

engine::Routine LifeBar::Fade(int n) {
    for (int i = n - 1; i >= 0; --i) {
        engine::Image* img = i < static_cast<int>(clots.size()) ? clots[static_cast<size_t>(i)].get() : nullptr;
        if (fadeDuration > 0) {
            if (img) {
                engine::Color c = img->color();
                c.a = 1 - std::min(engine::Time::deltaTime() / fadeDuration, 1.0f);
                img->SetColor(c);
            }
            co_await engine::NextFrame{};
            img = i < static_cast<int>(clots.size()) ? clots[static_cast<size_t>(i)].get() : nullptr;
        }
        if (img) {
            engine::Color c = img->color();
            c.a = 0;
            img->SetColor(c);
        }
    }
}

}  // namespace angler
