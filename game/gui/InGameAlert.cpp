/*
 * Draws one alert over the game and turns a tap on it into a button report. Show stores the
 * content and handler, Render paints from them, and the touch callbacks, fed by the alert's own
 * dispatcher, end in PressButton. The box and button rectangles are computed anew from the current
 * screen on each call, so drawing and hit testing share the same geometry.
 */
#include "game/gui/InGameAlert.h"

#include <algorithm>

#include "game/contracts/FontText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/input/TouchDispatcher.h"

namespace game {

namespace {

constexpr std::uint32_t kDimColour = 0x90000000u;
constexpr std::uint32_t kBoxColour = 0xFFF4EEDCu;
constexpr std::uint32_t kButtonColour = 0xFF4C7FB0u;
constexpr std::uint32_t kTextColour = 0xFF202020u;
constexpr std::uint32_t kCaptionColour = 0xFFFFFFFFu;

void Fill(const InGameAlert::Box& box, std::uint32_t colour) {
    GUIMgr* mgr = GUIMgr::GetInstance();
    if (mgr == nullptr) return;
    const kesto::core::Vector2f corners[4] = {
        {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    mgr->GetCanvas().DrawColourQuad(corners, colour);
}

// Centres the text on (x, y). A `maxWidth` of 0 means the text is never wrapped, as for the button
// captions; without a font name nothing is drawn.
void Text(const std::string& text, float x, float y, std::uint32_t colour, float maxWidth = 0.0f) {
    const std::string font = GUILayout::GetFontName(0);
    if (font.empty()) return;
    TextDraw draw;
    draw.x = x;
    draw.y = y;
    draw.flags = kTextCentre | kTextMiddle;
    draw.lineFlags = kTextCentre;
    draw.colour = colour;
    draw.colour2 = colour;
    draw.size = GUILayout::GetUIScale();
    IFontText& fonts = GUILayout::GetFonts();
    // A message wider than the box breaks into lines inside it. The font
    // measures at the scale it was last drawn at: set to the draw's first, so
    // the widths and the height come in screen pixels.
    TextLines lines;
    if (maxWidth > 0.0f &&
        fonts.GetStringWidthScaled(font, text, static_cast<int>(text.size()), draw.size) > maxWidth) {
        fonts.SetFontScale(font, draw.size * fonts.GetSizeFactor(font));
        fonts.WrapText(text, maxWidth, lines, font, false);
    }
    // Text that wrapping leaves as a single line falls through to the plain draw below.
    if (lines.lines.size() > 1) {
        // The lines are drawn down from `y`: centred on it as one line is.
        draw.y -= lines.height / 2.0f;
        fonts.DrawWrappedText(font, lines, draw);
        return;
    }
    fonts.DrawString(font, text, draw);
}

}  // namespace

InGameAlert::InGameAlert() : TouchReceiver(false), m_dispatcher(std::make_unique<TouchDispatcher>(this)) {}

InGameAlert::~InGameAlert() = default;

// Replaces an alert that is still up, dropping its handler uncalled. Clearing the pressed button
// keeps a finger that went down on the old alert from pressing a button of the new one.
void InGameAlert::Show(const platform::AlertContent& alert, ButtonHandler onButton) {
    m_content = alert;
    m_onButton = std::move(onButton);
    m_showing = true;
    m_pressedButton = -1;
}

void InGameAlert::Dismiss() {
    m_showing = false;
    m_onButton = nullptr;
    m_pressedButton = -1;
}

bool InGameAlert::PressButton(int buttonIndex) {
    if (!m_showing || buttonIndex < 0 || buttonIndex > (m_content.hasOtherButton ? 1 : 0)) return false;
    // The alert is gone before its handler runs: the handler may show the next.
    ButtonHandler handler = std::move(m_onButton);
    // Dismiss clears m_onButton, so the handler has to be moved out before this call.
    Dismiss();
    if (handler) handler(buttonIndex);
    return true;
}

void InGameAlert::Update() {
    m_dispatcher->Update();
}

InGameAlert::Box InGameAlert::GetBox() const {
    const LayoutScreen& screen = LayoutScreen::Current();
    // At UI scale 1 a screen 1000 wide gives min(800, 560) = 560, and one 480 wide gives 384.
    const float width = std::min(screen.width * 0.8f, 560.0f * GUILayout::GetUIScale());
    const float height = std::min(screen.height * 0.8f, 240.0f * GUILayout::GetUIScale());
    Box box;
    box.left = (screen.width - width) / 2.0f;
    box.top = (screen.height - height) / 2.0f;
    box.right = box.left + width;
    box.bottom = box.top + height;
    return box;
}

InGameAlert::Box InGameAlert::GetButton(int index) const {
    const bool two = m_content.hasOtherButton;
    if (index < 0 || index > (two ? 1 : 0)) return {};
    const Box box = GetBox();
    const float width = box.right - box.left;
    const float height = box.bottom - box.top;
    const float buttonWidth = two ? width * 0.4f : width * 0.5f;
    const float buttonHeight = height * 0.25f;
    // In a box 560 wide, two buttons of 224 are centred at 151.2 and 408.8 from its left edge,
    // which leaves a gap of 33.6 between them.
    const float centre = two ? box.left + width * (index == 0 ? 0.27f : 0.73f) : box.left + width / 2.0f;
    Box button;
    button.left = centre - buttonWidth / 2.0f;
    button.right = centre + buttonWidth / 2.0f;
    button.bottom = box.bottom - height * 0.1f;
    button.top = button.bottom - buttonHeight;
    return button;
}

int InGameAlert::ButtonAt(float x, float y) const {
    for (int index = 0; index <= (m_content.hasOtherButton ? 1 : 0); ++index) {
        if (GetButton(index).Contains(x, y)) return index;
    }
    return -1;
}

void InGameAlert::Render() {
    if (!m_showing) return;
    const LayoutScreen& screen = LayoutScreen::Current();
    // Painted back to front: the dimming, the box, the message, then each button with its caption.
    Fill({0.0f, 0.0f, screen.width, screen.height}, kDimColour);
    const Box box = GetBox();
    Fill(box, kBoxColour);
    Text(m_content.message, (box.left + box.right) / 2.0f, box.top + (box.bottom - box.top) * 0.35f,
         kTextColour, (box.right - box.left) * 0.9f);
    for (int index = 0; index <= (m_content.hasOtherButton ? 1 : 0); ++index) {
        const Box button = GetButton(index);
        Fill(button, kButtonColour);
        Text(index == 0 ? m_content.cancelCaption : m_content.otherCaption,
             (button.left + button.right) / 2.0f, (button.top + button.bottom) / 2.0f, kCaptionColour);
    }
}

TouchReceiver* InGameAlert::OnTouchPress(int, kesto::core::TVector2D<float> pos) {
    if (!m_showing) return nullptr;
    // A press beside the buttons stores -1 but is still taken, so it does not reach what lies
    // behind the alert.
    m_pressedButton = ButtonAt(pos.x, pos.y);
    return this;
}

void InGameAlert::OnTouchRelease(int, kesto::core::TVector2D<float> pos) {
    const int pressed = m_pressedButton;
    // Cleared before PressButton, whose handler may already show another alert. Releasing on a
    // different button than the pressed one reports nothing.
    m_pressedButton = -1;
    if (pressed >= 0 && ButtonAt(pos.x, pos.y) == pressed) PressButton(pressed);
}

void InGameAlert::OnTouchCancel(int) {
    m_pressedButton = -1;
}

}  // namespace game
