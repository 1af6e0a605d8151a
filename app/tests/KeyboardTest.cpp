#include <gtest/gtest.h>

#include <string>

#include "app/Keyboard.h"

namespace {

using kesto::core::TVector2D;

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { app::Keyboard::ResetForTests(); }
    void TearDown() override { app::Keyboard::ResetForTests(); }
    static std::string Text() { return app::KeyboardGetText() ? app::KeyboardGetText() : "<null>"; }
};

TEST_F(KeyboardTest, TypedTextReachesTheBufferAndThe101stCharacterIsRefused) {
    EXPECT_EQ(Text(), "<null>");
    EXPECT_FALSE(app::KeyboardIsActive());
    app::KeyboardHide();  // nothing to hide
    app::KeyboardShow(10, 20, 100, 30, 480, 320);
    ASSERT_TRUE(app::KeyboardIsActive());
    app::Keyboard* keyboard = app::KeyboardInstance();
    keyboard->OnText("hello");
    EXPECT_EQ(Text(), "hello");
    keyboard->OnText("\b\bp!");
    EXPECT_EQ(Text(), "help!");

    // 100 characters are taken; the 101st is refused and the text stays.
    keyboard->OnText(std::string(95, 'a'));
    ASSERT_EQ(Text().size(), 100u);
    keyboard->OnText("z");
    EXPECT_EQ(Text().size(), 100u);
    EXPECT_EQ(Text().back(), 'a');
    // Deleting and retyping works.
    keyboard->OnText("\bz");
    EXPECT_EQ(Text().size(), 100u);
    EXPECT_EQ(Text().back(), 'z');
    // An edit that would grow past 100 characters in one go is refused whole.
    EXPECT_FALSE(keyboard->ChangeCharacters(0, 1, "xy"));
    EXPECT_EQ(Text().front(), 'h');
    // Out-of-range edits change nothing.
    EXPECT_FALSE(keyboard->ChangeCharacters(101, 0, "q"));
    EXPECT_EQ(Text().size(), 100u);
}

TEST_F(KeyboardTest, TheBufferIsCutAtACharacterBoundary) {
    app::KeyboardShow(0, 0, 10, 10, 480, 320);
    app::Keyboard* keyboard = app::KeyboardInstance();
    // 60 two-byte characters stay within 100 characters but take 120 bytes;
    // 64 take 128 bytes, so the buffer keeps 63 of them (126 bytes).
    std::string e;
    for (int i = 0; i < 64; ++i) e += "\xC3\xA9";
    keyboard->OnText(e);
    EXPECT_EQ(Text().size(), 126u);
    EXPECT_EQ(keyboard->FieldText(), e);
    // A four-byte character (two UTF-16 units) deleted with one backspace.
    app::KeyboardShow(0, 0, 10, 10, 480, 320);
    keyboard->OnText("a\xF0\x9F\x98\x80");
    EXPECT_EQ(Text(), "a\xF0\x9F\x98\x80");
    keyboard->OnText("\b");
    EXPECT_EQ(Text(), "a");
    // SetText of 128 bytes or more keeps 127 whole bytes.
    app::KeyboardSetText(std::string(200, 'k').c_str());
    EXPECT_EQ(Text(), std::string(127, 'k'));
    std::string cut = std::string(126, 'k') + "\xC3\xA9";
    app::KeyboardSetText(cut.c_str());
    EXPECT_EQ(Text(), std::string(126, 'k'));
}

TEST_F(KeyboardTest, ReturnAndHideKeepTheTextOtherEndingsDiscardIt) {
    const struct {
        const char* how;
        std::string expected;
    } cases[] = {{"return", "abc"}, {"hide", "abc"}, {"other", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        app::KeyboardShow(0, 0, 10, 10, 480, 320);
        app::Keyboard* keyboard = app::KeyboardInstance();
        keyboard->OnText("abc");
        const std::string how = c.how;
        if (how == "return")
            keyboard->OnText("\n");
        else if (how == "hide")
            app::KeyboardHide();
        else
            keyboard->DidEndEditing();
        EXPECT_FALSE(app::KeyboardIsActive());
        EXPECT_EQ(Text(), c.expected);
        // Text typed while hidden goes nowhere.
        keyboard->OnText("zz");
        EXPECT_EQ(Text(), c.expected);
        app::KeyboardHide();
        EXPECT_EQ(Text(), c.expected);
    }
    // The next show starts empty even when the previous text was kept.
    app::KeyboardShow(0, 0, 10, 10, 480, 320);
    EXPECT_EQ(Text(), "");
}

TEST_F(KeyboardTest, DeviceKeyboardPlacesTheFieldByScreenClass) {
    {
        // Phone: the six values are halved (pixels to points).
        app::CDeviceKeyboard keyboard(960, 640, 0);
        EXPECT_EQ(app::CDeviceKeyboard::GetInstance(), &keyboard);
        keyboard.Show(TVector2D<float>(100, 60), TVector2D<float>(200, 40));
        const app::KeyboardField& f = app::KeyboardInstance()->Field();
        // origin (H - h - w/2 + 12 - y, x + w/2 - 12) with (50, 30, 100, 20, 480, 320)
        EXPECT_FLOAT_EQ(f.x, 320 - 20 - 50 + 12 - 30);
        EXPECT_FLOAT_EQ(f.y, 50 + 50 - 12);
        EXPECT_FLOAT_EQ(f.width, 100);
        EXPECT_FLOAT_EQ(f.height, 20);
        EXPECT_TRUE(keyboard.IsActive());
        keyboard.SetText("name");
        std::string text;
        keyboard.GetText(text);
        EXPECT_EQ(text, "name");
        keyboard.Hide();
        EXPECT_FALSE(keyboard.IsActive());
    }
    EXPECT_EQ(app::CDeviceKeyboard::GetInstance(), nullptr);
    // Tablet: y shifted by 25, no halving; 1024 wide places it 12 further along.
    app::CDeviceKeyboard tablet(1024, 768, 1);
    tablet.Show(TVector2D<float>(100, 60), TVector2D<float>(200, 40));
    const app::KeyboardField& f = app::KeyboardInstance()->Field();
    EXPECT_FLOAT_EQ(f.x, 768 - 40 - 100 + 12 - 85);
    EXPECT_FLOAT_EQ(f.y, 100 + 100 - 24);
}

TEST_F(KeyboardTest, ThePausesReopenRequestIsKeptUntilTheGameClearsIt) {
    app::CDeviceKeyboard keyboard(960, 640, 0);
    EXPECT_FALSE(keyboard.HasReopenRequest());
    keyboard.Show(TVector2D<float>(0, 640), TVector2D<float>(10, 10));
    // The pause hides the open keyboard and asks for it back.
    keyboard.Hide();
    keyboard.SetReopenRequest(true);
    EXPECT_FALSE(keyboard.IsActive());
    EXPECT_TRUE(app::CDeviceKeyboard::GetInstance()->HasReopenRequest());
    // The text entry finds it down with the request, clears it and shows it again.
    keyboard.SetReopenRequest(false);
    keyboard.Show(TVector2D<float>(0, 640), TVector2D<float>(10, 10));
    EXPECT_TRUE(keyboard.IsActive());
    EXPECT_FALSE(keyboard.HasReopenRequest());
}

TEST_F(KeyboardTest, GetAndSetTextBeforeTheFirstShow) {
    app::CDeviceKeyboard keyboard(960, 640, 0);
    std::string text = "unchanged";
    keyboard.GetText(text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(keyboard.IsActive());
    keyboard.SetText("kept");
    keyboard.GetText(text);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(keyboard.IsActive());
}

}  // namespace
