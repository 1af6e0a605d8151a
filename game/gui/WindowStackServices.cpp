/*
 * Keeps one global pointer to the registered window stack, not owned, and answers with a stateless
 * null object while none is set, so callers get a usable reference without testing for null.
 */
#include "game/gui/WindowStackServices.h"

namespace game {

namespace {

class NullWindowStackServices : public IWindowStackServices {
public:
    void SetBackgroundReceiver(TouchReceiver*) override {}
    TouchReceiver* GetBackgroundReceiver() const override { return nullptr; }
    bool IsPresent() const override { return false; }
};

NullWindowStackServices g_nullStack;
IWindowStackServices* g_stack = nullptr;

}  // namespace

IWindowStackServices& GetWindowStackServices() {
    return g_stack != nullptr ? *g_stack : g_nullStack;
}

void SetWindowStackServices(IWindowStackServices* services) {
    g_stack = services;
}

}  // namespace game
