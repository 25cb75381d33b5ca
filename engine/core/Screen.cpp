// Screen: the stored screen size.
#include "engine/core/Screen.h"

#include <algorithm>

namespace engine {
namespace {
int g_width = 1920;
int g_height = 1080;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetResolution(int width, int height) {
    g_width = std::max(width, 1);
    g_height = std::max(height, 1);
}
void Screen::Reset() { SetResolution(1920, 1080); }

}  // namespace engine
