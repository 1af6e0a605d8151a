/*
 * Hands out one shared keyboard that ignores every call and stores nothing.
 */
#include "game/contracts/Keyboard.h"

namespace game {

namespace {

class NoKeyboard : public IKeyboard {
public:
    void Show(float, float, float, float) override {}
    bool IsActive() const override { return false; }
    std::string GetText() const override { return std::string(); }
    // The text is dropped, so GetText stays empty even right after this call.
    void SetText(const std::string&) override {}
    void Hide() override {}
    bool TakeReshowRequest() override { return false; }
};

}  // namespace

IKeyboard& NullKeyboard() {
    static NoKeyboard keyboard;
    return keyboard;
}

}  // namespace game
