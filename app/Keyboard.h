#pragma once
// The on-screen keyboard: a text field over the game's own field that takes
// typed text into a fixed 128-byte buffer the game reads every frame. On this
// platform the field is a record of where it would stand; text arrives from
// the window's text input or the input script through TextInput, where "\b"
// deletes the last character and "\r" or "\n" is the return key. Typed text
// is never logged.

#include <string>

#include "app/ShellServices.h"
#include "master_libs/Kesto/core/Vector.h"

namespace app {

// Where the field stands, in points, before its quarter turn.
struct KeyboardField {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class Keyboard : public TextInput {
public:
    static constexpr std::size_t kBufferSize = 128;
    static constexpr std::size_t kMaxCharacters = 100;  // UTF-16 units

    Keyboard();

    // Drops the keyboard object.
    static void ResetForTests();

    void ShowKeyboard(float x, float y, float w, float h, float screenW, float screenH);
    void Hide();
    // The keyboard re-lays itself out; edits proposed meanwhile pass unfiltered.
    void UpdateOrientation();
    // The edit filter: replaces `length` UTF-16 units at `location` of the
    // field's text. False when refused (over 100 characters) or out of range.
    bool ChangeCharacters(std::size_t location, std::size_t length, const std::string& replacement);
    // The return key: editing ends, the text stays.
    void ShouldReturn();
    // Editing ended some other way than return or Hide: the text is discarded.
    void DidEndEditing();
    void SetText(const char* text);

    void OnText(const std::string& utf8) override;

    const char* CurrentText() const { return mCurrentText; }
    const std::string& FieldText() const { return mFieldText; }
    bool IsActive() const { return mIsActive; }
    const KeyboardField& Field() const { return mField; }
    int Shows() const { return mShows; }

private:
    void CopyToBuffer(const std::string& text);
    void EndEditing();

    std::string mFieldText;
    std::string mLastText;
    char mCurrentText[kBufferSize];
    bool mIsActive = false;
    bool mReturn = false;
    bool mRefreshing = false;
    bool mHasField = false;
    KeyboardField mField;
    int mShows = 0;
};

// The plain functions game code reaches the keyboard through; one Keyboard
// is made on the first show and kept.
void KeyboardShow(float x, float y, float w, float h, float screenW, float screenH);
bool KeyboardIsActive();
// Makes the keyboard object when none exists yet, so the text is kept.
void KeyboardSetText(const char* text);
// Null until the first show.
const char* KeyboardGetText();
void KeyboardHide();
// The keyboard object, or null before the first show (typed text goes here).
Keyboard* KeyboardInstance();

// The singleton game code talks to.
class CDeviceKeyboard {
public:
    // `screenType` 1 is a tablet-class screen; sizes in pixels.
    CDeviceKeyboard(int screenWidth, int screenHeight, int screenType);
    ~CDeviceKeyboard();
    CDeviceKeyboard(const CDeviceKeyboard&) = delete;
    CDeviceKeyboard& operator=(const CDeviceKeyboard&) = delete;

    static CDeviceKeyboard* GetInstance() { return sInstance; }

    void Init() {}
    void Reset() {}
    void Update() {}
    void Show(const kesto::core::TVector2D<float>& position, const kesto::core::TVector2D<float>& size);
    void GetText(std::string& out);
    void SetText(const std::string& text);
    bool IsActive();
    void Hide();
    // Set by the game's pause when it hides a keyboard that was up; a text
    // entry that finds the keyboard down with the request set clears it and
    // shows the keyboard again. Only the game sets or clears it.
    void SetReopenRequest(bool requested) { mReopenRequest = requested; }
    bool HasReopenRequest() const { return mReopenRequest; }

private:
    static CDeviceKeyboard* sInstance;
    bool mReopenRequest = false;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    int mScreenType = 0;
};

}  // namespace app
