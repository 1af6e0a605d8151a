// The keyboard's keys that stand for the device's keys.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/SdlWindow.h"

namespace {

TEST(SdlWindow, EscapeIsTheBackKeyAndTheMenuKeyOrF10TheMenuKey) {
    // The last three rows check the default branch; F9 is there as the neighbour of the mapped
    // F10.
    const struct {
        SDL_Keycode key;
        int device;
    } cases[] = {
        {SDLK_ESCAPE, platform::kKeyBack},
        {SDLK_AC_BACK, platform::kKeyBack},
        {SDLK_MENU, platform::kKeyMenu},
        {SDLK_APPLICATION, platform::kKeyMenu},
        {SDLK_F10, platform::kKeyMenu},
        {SDLK_F9, 0},
        {SDLK_RETURN, 0},
        {SDLK_a, 0},
    };
    // The key code in the message tells which row failed, since all rows share this one line.
    for (const auto& c : cases) EXPECT_EQ(platform::SdlWindow::DeviceKey(c.key), c.device) << "key " << c.key;
}

}  // namespace
