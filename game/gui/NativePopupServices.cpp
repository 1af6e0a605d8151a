/*
 * Routes alert requests to a registered queue through one global pointer, falling back to a static
 * object that only logs the message.
 */
#include "game/gui/NativePopupServices.h"

#include <cstdio>

namespace game {

namespace {

class NullNativePopupServices : public INativePopupServices {
public:
    void AddPopup(const std::string& message, const std::string*, const std::string&, bool,
                  std::function<void()>, std::function<void()>) override {
        std::fprintf(stderr, "alert not shown (no alert queue): %s\n", message.c_str());
    }
};

NullNativePopupServices g_nullPopups;
INativePopupServices* g_popups = nullptr;

}  // namespace

// The pointer is read on each call, so a kept reference does not follow a later
// SetNativePopupServices.
INativePopupServices& GetNativePopupServices() {
    return g_popups != nullptr ? *g_popups : g_nullPopups;
}

void SetNativePopupServices(INativePopupServices* services) {
    g_popups = services;
}

}  // namespace game
