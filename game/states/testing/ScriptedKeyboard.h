#pragma once
// ScriptedKeyboard: the device keyboard as a test plays it: up once shown,
// its text what the test types, a pause's re-show request the test sets.
// It records where each showing put the field.

#include <string>
#include <utility>
#include <vector>

#include "game/contracts/Keyboard.h"

namespace game::harness {

struct ScriptedKeyboard : IKeyboard {
    struct Field {
        float x, y, width, height;
    };
    void Show(float x, float y, float width, float height) override {
        active = true;
        shown.push_back({x, y, width, height});
    }
    bool IsActive() const override { return active; }
    std::string GetText() const override { return text; }
    void SetText(const std::string& typed) override { text = typed; }
    void Hide() override { active = false; }
    bool TakeReshowRequest() override { return std::exchange(reshow, false); }
    int Shows() const { return static_cast<int>(shown.size()); }

    bool active = false;
    bool reshow = false;
    std::vector<Field> shown;
    std::string text;
};

}  // namespace game::harness
