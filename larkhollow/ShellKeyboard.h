#pragma once
// The game's keyboard over the shell's device keyboard (app::CDeviceKeyboard,
// made by the game's createKeyboard hook): while none exists it is never up
// and holds no text. The re-show request is the one the pause hook leaves.
// It is also the shell's text input: typed text (the window's, the input
// script's) goes to the device keyboard's field, and nowhere before the
// keyboard first showed.

#include <string>

#include "app/ShellServices.h"
#include "game/contracts/Keyboard.h"

namespace game {

class ShellKeyboard : public IKeyboard, public app::TextInput {
public:
    void OnText(const std::string& utf8) override;
    void Show(float x, float y, float width, float height) override;
    bool IsActive() const override;
    std::string GetText() const override;
    void SetText(const std::string& text) override;
    void Hide() override;
    bool TakeReshowRequest() override;
};

}  // namespace game
