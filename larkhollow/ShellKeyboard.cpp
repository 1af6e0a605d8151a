#include "larkhollow/ShellKeyboard.h"

#include "app/Keyboard.h"

namespace game {

void ShellKeyboard::OnText(const std::string& utf8) {
    if (app::Keyboard* keyboard = app::KeyboardInstance()) keyboard->OnText(utf8);
}

void ShellKeyboard::Show(float x, float y, float width, float height) {
    if (app::CDeviceKeyboard* keyboard = app::CDeviceKeyboard::GetInstance())
        keyboard->Show({x, y}, {width, height});
}

bool ShellKeyboard::IsActive() const {
    app::CDeviceKeyboard* keyboard = app::CDeviceKeyboard::GetInstance();
    return keyboard != nullptr && keyboard->IsActive();
}

std::string ShellKeyboard::GetText() const {
    std::string text;
    if (app::CDeviceKeyboard* keyboard = app::CDeviceKeyboard::GetInstance()) keyboard->GetText(text);
    return text;
}

void ShellKeyboard::SetText(const std::string& text) {
    if (app::CDeviceKeyboard* keyboard = app::CDeviceKeyboard::GetInstance()) keyboard->SetText(text);
}

void ShellKeyboard::Hide() {
    if (app::CDeviceKeyboard* keyboard = app::CDeviceKeyboard::GetInstance()) keyboard->Hide();
}

bool ShellKeyboard::TakeReshowRequest() {
    app::CDeviceKeyboard* keyboard = app::CDeviceKeyboard::GetInstance();
    if (keyboard == nullptr || !keyboard->HasReopenRequest()) return false;
    keyboard->SetReopenRequest(false);
    return true;
}

}  // namespace game
