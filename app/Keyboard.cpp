/*
 * Keeps typed text in two forms: mFieldText, the whole field in UTF-8, and mCurrentText, the fixed
 * buffer the game reads, which may be shorter. Typed input enters at OnText, which splits it into
 * inserts, deletes and returns; ChangeCharacters then edits the field in UTF-16 units and
 * refreshes the buffer. Showing the keyboard empties both, and mReturn decides whether the text
 * survives the end of editing. The free functions share one Keyboard, and CDeviceKeyboard adapts
 * screen coordinates before calling them.
 */
#include "app/Keyboard.h"

#include <cstring>
#include <memory>

namespace app {
namespace {

// UTF-8 to UTF-16 units; a malformed byte becomes U+FFFD.
std::u16string ToUtf16(const std::string& text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text fails here. A failure skips one byte only and the rest is examined afresh: a
        // final E2 82 gives two U+FFFD.
        bool ok = i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Characters above U+FFFF take two units, and so count twice towards kMaxCharacters.
        // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200, giving D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A lone surrogate (an edit that split a pair) becomes U+FFFD.
std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins the pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i skips the second half.
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::unique_ptr<Keyboard>& TheKeyboard() {
    static std::unique_ptr<Keyboard> keyboard;
    return keyboard;
}

}  // namespace

Keyboard::Keyboard() : mCurrentText{} {}

void Keyboard::CopyToBuffer(const std::string& text) {
    // The buffer keeps 127 bytes and the terminator; a longer text is cut
    // before the character that would not fit whole.
    std::size_t n = text.size() < kBufferSize - 1 ? text.size() : kBufferSize - 1;
    // text[n] is the first byte left out; if it continues a character, n moves back to that
    // character's lead byte. With a two-byte character at bytes 126 and 127, n goes from 127 to
    // 126 and the whole character is dropped.
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(mCurrentText, text.data(), n);
    mCurrentText[n] = '\0';
}

// Starts an empty edit, so a text the field should open with must be set after this call, not
// before.
void Keyboard::ShowKeyboard(float x, float y, float w, float h, float screenW, float screenH) {
    mCurrentText[0] = '\0';
    mFieldText.clear();
    // On a 480 by 320 screen, a field at (100, 50) of 200 by 30 gets x = 320 - 30 - 100 + 12 - 50
    // = 152 and y = 100 + 100 - 12 = 188.
    mField.x = screenH - h - w / 2 + 12 - y;
    mField.y = x + w / 2 - (screenW == 1024.0f ? 24.0f : 12.0f);
    mField.width = w;
    mField.height = h;
    mHasField = true;
    mIsActive = true;
    mReturn = false;
    ++mShows;
}

// DidEndEditing has to run while mHasField is still true, because it does nothing without a field.
void Keyboard::EndEditing() {
    // Resigning first responder ends editing; the view leaves the screen.
    DidEndEditing();
    mIsActive = false;
    mHasField = false;
}

void Keyboard::Hide() {
    // Set before editing ends, since DidEndEditing keeps the text only when mReturn is true.
    mReturn = true;
    if (mHasField) EndEditing();
    mIsActive = false;
}

void Keyboard::ShouldReturn() {
    mReturn = true;
    if (mHasField) EndEditing();
    mIsActive = false;
}

// Once a field has ended, a second call changes nothing, so a late notification cannot wipe text
// that was kept.
void Keyboard::DidEndEditing() {
    if (mRefreshing || !mHasField) return;
    if (mReturn)
        CopyToBuffer(mFieldText);
    else
        mCurrentText[0] = '\0';
    mHasField = false;
    mIsActive = false;
}

void Keyboard::UpdateOrientation() {
    mRefreshing = true;
    mRefreshing = false;
}

bool Keyboard::ChangeCharacters(std::size_t location, std::size_t length, const std::string& replacement) {
    std::u16string field = ToUtf16(mFieldText);
    // Subtracting after the first test avoids the overflow that location + length could have.
    if (location > field.size() || length > field.size() - location) return false;
    field.replace(location, length, ToUtf16(replacement));
    if (mRefreshing) {
        mFieldText = ToUtf8(field);
        return true;
    }
    // The limit applies to the text after the edit, and a refused edit leaves the field whole:
    // adding 10 units to 95 makes 105, so none are added. The buffer can fill sooner: 100
    // three-byte characters need 300 bytes.
    if (field.size() > kMaxCharacters) return false;
    mFieldText = ToUtf8(field);
    CopyToBuffer(mFieldText);
    mLastText = mCurrentText;
    // The field was updated here, not by the platform.
    return false;
}

// Null counts as empty text. The field takes the copy cut to the buffer's size, so both hold the
// same text afterwards.
void Keyboard::SetText(const char* text) {
    CopyToBuffer(text != nullptr ? text : "");
    mLastText = mCurrentText;
    mFieldText = mLastText;
}

void Keyboard::OnText(const std::string& utf8) {
    std::string run;
    // Appends the collected characters as one edit, so a run that would pass the limit is refused
    // as a whole. While the keyboard is down the run is dropped.
    auto flush = [&] {
        if (!run.empty() && mIsActive) ChangeCharacters(ToUtf16(mFieldText).size(), 0, run);
        run.clear();
    };
    for (char c : utf8) {
        if (c == '\b') {
            // Pending characters go in first to keep the typed order: "ab\bc" inserts "ab",
            // deletes the "b", then adds "c".
            flush();
            if (!mIsActive) continue;
            const std::u16string field = ToUtf16(mFieldText);
            if (field.empty()) continue;
            std::size_t cut = 1;
            // A trailing low surrogate is deleted together with the unit before it, so one
            // backspace removes a whole character.
            if (field.size() >= 2 && field.back() >= 0xDC00 && field.back() <= 0xDFFF) cut = 2;
            ChangeCharacters(field.size() - cut, cut, "");
        } else if (c == '\r' || c == '\n') {
            flush();
            // This ends editing, so whatever follows the return in the same string is dropped.
            if (mIsActive) ShouldReturn();
        } else {
            run.push_back(c);
        }
    }
    flush();
}

void KeyboardShow(float x, float y, float w, float h, float screenW, float screenH) {
    if (!TheKeyboard()) TheKeyboard() = std::make_unique<Keyboard>();
    TheKeyboard()->ShowKeyboard(x, y, w, h, screenW, screenH);
}

bool KeyboardIsActive() {
    return TheKeyboard() && TheKeyboard()->IsActive();
}

void KeyboardSetText(const char* text) {
    // Before the first show the keyboard is made, hidden, to hold the text.
    if (!TheKeyboard()) TheKeyboard() = std::make_unique<Keyboard>();
    TheKeyboard()->SetText(text);
}

// Points into the keyboard's own buffer, so the contents change with later edits; copy the text to
// keep it.
const char* KeyboardGetText() {
    return TheKeyboard() ? TheKeyboard()->CurrentText() : nullptr;
}

void KeyboardHide() {
    if (TheKeyboard()) TheKeyboard()->Hide();
}

Keyboard* KeyboardInstance() {
    return TheKeyboard().get();
}

void Keyboard::ResetForTests() {
    TheKeyboard().reset();
}

CDeviceKeyboard* CDeviceKeyboard::sInstance = nullptr;

CDeviceKeyboard::CDeviceKeyboard(int screenWidth, int screenHeight, int screenType)
    : mScreenWidth(screenWidth), mScreenHeight(screenHeight), mScreenType(screenType) {
    // The newest object becomes the instance; the destructor clears the pointer only if it still
    // refers to itself, so destroying an older object leaves a newer one registered.
    sInstance = this;
}

CDeviceKeyboard::~CDeviceKeyboard() {
    if (sInstance == this) sInstance = nullptr;
}

void CDeviceKeyboard::Show(const kesto::core::TVector2D<float>& position,
                           const kesto::core::TVector2D<float>& size) {
    const float w = static_cast<float>(mScreenWidth);
    const float h = static_cast<float>(mScreenHeight);
    // Type 1 passes pixels through and moves the field down by 25. Otherwise everything is halved:
    // (200, 100) with size 400 by 60 on 960 by 640 becomes (100, 50), 200 by 30 on 480 by 320.
    if (mScreenType == 1) {
        KeyboardShow(position.x, position.y + 25, size.x, size.y, w, h);
    } else {
        KeyboardShow(position.x / 2, position.y / 2, size.x / 2, size.y / 2, w / 2, h / 2);
    }
}

void CDeviceKeyboard::GetText(std::string& out) {
    // Before the first show there is no text.
    const char* text = KeyboardGetText();
    out.assign(text != nullptr ? text : "");
}

void CDeviceKeyboard::SetText(const std::string& text) {
    KeyboardSetText(text.c_str());
}

bool CDeviceKeyboard::IsActive() {
    return KeyboardIsActive();
}

void CDeviceKeyboard::Hide() {
    KeyboardHide();
}

}  // namespace app
