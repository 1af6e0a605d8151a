// The game's keyboard as the shell's text input: typed text reaches the
// device keyboard's field once it has shown, and nothing is kept before.

#include <gtest/gtest.h>

#include <string>

#include "app/Keyboard.h"
#include "larkhollow/ShellKeyboard.h"

namespace {

TEST(ShellKeyboard, TypedTextReachesTheShownKeyboardsFieldAndNothingBeforeIt) {
    app::Keyboard::ResetForTests();
    game::ShellKeyboard keyboard;
    app::TextInput& typed = keyboard;
    typed.OnText("Tom");
    EXPECT_EQ(app::KeyboardGetText(), nullptr) << "no keyboard before its first show";
    app::KeyboardShow(10.0f, 20.0f, 200.0f, 40.0f, 960.0f, 640.0f);
    typed.OnText("Larx\bk");
    ASSERT_NE(app::KeyboardGetText(), nullptr);
    EXPECT_EQ(std::string(app::KeyboardGetText()), "Lark");
    app::Keyboard::ResetForTests();
}

}  // namespace
