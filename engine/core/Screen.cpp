// Screen and Input: the stored screen size and state, and the key state.
#include "engine/core/Screen.h"

#include <algorithm>
#include <map>

#include "engine/core/Player.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
struct ScreenState {
    int width = 1920;
    int height = 1080;
    bool fullScreen = false;
    Resolution monitor{1920, 1080};
    std::vector<Screen::Request> requests;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
struct Key {
    bool down = false;
    int64_t downFrame = -1;
};
std::map<KeyCode, Key>& Keys() {
    static std::map<KeyCode, Key> keys;
    return keys;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
bool Screen::fullScreen() { return S().fullScreen; }
void Screen::SetFullScreen(bool fullScreen) { S().fullScreen = fullScreen; }
Resolution Screen::currentResolution() { return S().monitor; }
void Screen::SetCurrentResolution(Resolution monitor) { S().monitor = monitor; }

void Screen::SetResolution(int width, int height) {
    SetResolution(width, height, S().fullScreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
}
void Screen::SetResolution(int width, int height, bool fullScreen) {
    SetResolution(width, height, fullScreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
}
void Screen::SetResolution(int width, int height, FullScreenMode mode) {
    auto& s = S();
    width = std::max(width, 1);
    height = std::max(height, 1);
    s.requests.push_back({width, height, mode});
    s.width = width;
    s.height = height;
    s.fullScreen = mode != FullScreenMode::Windowed;
}
const std::vector<Screen::Request>& Screen::requests() { return S().requests; }
void Screen::Reset() { S() = ScreenState{}; }

bool Input::GetKey(KeyCode key) {
    auto it = Keys().find(key);
    return it != Keys().end() && it->second.down;
}
bool Input::GetKeyDown(KeyCode key) {
    auto it = Keys().find(key);
    return it != Keys().end() && it->second.down && it->second.downFrame == Time::frameCount();
}
void Input::SetKey(KeyCode key, bool down) {
    Key& k = Keys()[key];
    if (down && !k.down) k.downFrame = Time::frameCount() + (Player::Current().inFrame() ? 0 : 1);
    k.down = down;
}
void Input::Reset() { Keys().clear(); }

}  // namespace engine
