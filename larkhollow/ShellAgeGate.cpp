#include "larkhollow/ShellAgeGate.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/DeviceQueries.h"
#include "app/ShellCalls.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/input/SoundMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "platform/web/OverlayPainter.h"

namespace larkhollow {

namespace {

using game::ads::AgeGateScreen;
using platform::Colour;
using platform::Rect;

constexpr Colour kCard{0.97f, 0.94f, 0.86f, 1.0f};
constexpr Colour kInk{0.20f, 0.14f, 0.08f, 1.0f};
constexpr Colour kPlaceholder{0.55f, 0.52f, 0.48f, 1.0f};
constexpr Colour kField{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Colour kButton{0.30f, 0.55f, 0.25f, 1.0f};
constexpr Colour kGrayButton{0.60f, 0.60f, 0.60f, 1.0f};
constexpr Colour kButtonText{1.0f, 1.0f, 1.0f, 1.0f};

// Multiplies the colour's own alpha instead of replacing it: 0.5 at a screen alpha of 0.5 gives
// 0.25.
Colour Faded(Colour colour, float alpha) {
    colour.a *= alpha;
    return colour;
}

// The labels top down, then the field, then the buttons in a row.
const char* const kLabels[] = {"titleLabel", "messageTextView", "bodyLabel", "body_02Label", "body_03Label"};
// The order here is the order from left to right on the card.
const char* const kButtons[] = {"cancelButton", "questionButton", "continueButton", "acceptButton",
                                "okButton"};

// Where a screen's parts are on `screen`: its card, its labels top down,
// the field, the buttons in a row.
struct Placed {
    std::string name;
    // Points into the screen that was laid out, so a Layout is for use at once and must not be
    // kept while that screen's elements change.
    const game::ads::ScreenElement* element;
    Rect rect;
};
struct Layout {
    Rect card;
    float scale = 1.0f;
    std::vector<Placed> labels, buttons;
    std::optional<Placed> field;
};

// Places the parts from the screen's current state and keeps nothing between calls. On a 1000 by
// 500 screen at scale 1 with no offset, the card is 600 by 310 at (200, 95), and its first label
// starts at (216, 111).
Layout Lay(const AgeGateScreen& shown, platform::Size screen) {
    Layout out;
    // The floor keeps the sizes above zero when a screen's scale is 0 or negative.
    const float scale = static_cast<float>(std::max(shown.scale, 0.01));
    out.scale = scale;
    const float width = screen.width * 0.6f * scale;
    const float height = screen.height * 0.62f * scale;
    const float x = (screen.width - width) / 2;
    // A positive offset moves the card up. The parts are placed from y, so they move with it.
    const float y = (screen.height - height) / 2 - static_cast<float>(shown.viewOffsetY) * scale;
    out.card = {x, y, width, height};
    const float pad = 16 * scale;
    float line = y + pad;
    for (const char* name : kLabels) {
        const game::ads::ScreenElement* label = shown.Find(name);
        // A label that is left out takes no height, so the ones after it move up and leave no gap.
        if (label == nullptr || label->hidden || label->text.empty()) continue;
        const std::string which = name;
        const float h = (which == "titleLabel"        ? 30
                         : which == "messageTextView" ? 200
                         : which == "bodyLabel"       ? 96
                                                      : 48) *
                        scale;
        out.labels.push_back({which, label, {x + pad, line, width - 2 * pad, h}});
        line += h + 4 * scale;
    }
    if (const char* fieldName = shown.FieldName()) {
        const game::ads::ScreenElement* field = shown.Find(fieldName);
        // The shake is part of the rectangle, so the box that is drawn and the box that takes
        // touches move together.
        const float shake = static_cast<float>(field->ShakeOffset()) * scale;
        out.field = Placed{fieldName, field, {x + pad + shake, line, width - 2 * pad, 32 * scale}};
    }
    std::vector<std::pair<const char*, const game::ads::ScreenElement*>> buttons;
    for (const char* name : kButtons) {
        const game::ads::ScreenElement* button = shown.Find(name);
        // A button without text gets no rectangle, so it is neither drawn nor reachable by touch,
        // and the others share its room.
        if (button != nullptr && !button->hidden && !button->text.empty()) buttons.emplace_back(name, button);
    }
    // With no buttons, size() - 1 below would wrap around and the width would be divided by zero.
    if (buttons.empty()) return out;
    const float gap = 12 * scale;
    // The buttons share the width left after padding and gaps. On a 600 wide card at scale 1, two
    // buttons get (600 - 32 - 12) / 2 = 278 each. The row hangs from the card's bottom edge,
    // however many labels there are.
    const float bw =
        (width - 2 * pad - gap * static_cast<float>(buttons.size() - 1)) / static_cast<float>(buttons.size());
    const float bh = 36 * scale;
    float bx = x + pad;
    for (const auto& [name, button] : buttons) {
        out.buttons.push_back({name, button, {bx, y + height - pad - bh, bw, bh}});
        bx += bw + gap;
    }
    return out;
}

// The left and top edges count as inside, the right and bottom ones do not: a rectangle at x 10
// with width 5 takes 10 but not 15, so two that touch never both claim a point.
bool Inside(const Rect& rect, float x, float y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// Paints from back to front: the dimming overlay, the card, then labels, field and buttons.
void DrawScreen(const AgeGateScreen& shown, platform::OverlayPainter& painter, platform::Size screen) {
    const float alpha = static_cast<float>(std::clamp(shown.alpha, 0.0, 1.0));
    // The overlay has an alpha of its own and is not faded by the screen's alpha.
    if (shown.Find("overlayView") != nullptr && shown.overlayAlpha > 0.0)
        painter.FillRect({0, 0, screen.width, screen.height},
                         {0, 0, 0, static_cast<float>(shown.overlayAlpha)});
    const Layout layout = Lay(shown, screen);
    const float scale = layout.scale;
    painter.FillRect(layout.card, Faded(kCard, alpha));
    for (const Placed& label : layout.labels) {
        painter.DrawText(
            label.rect, label.element->text, Faded(kInk, alpha),
            label.name == "titleLabel" ? platform::TextStyle::kTitle : platform::TextStyle::kBody);
    }
    if (layout.field) {
        const Rect& box = layout.field->rect;
        const game::ads::ScreenElement& field = *layout.field->element;
        painter.FillRect(box, Faded(kField, alpha));
        // An empty field shows its placeholder in grey; the first typed character switches both
        // text and colour.
        const bool empty = field.text.empty();
        painter.DrawText({box.x + 6 * scale, box.y + 6 * scale, box.width - 12 * scale, box.height},
                         empty ? field.placeholder : field.text, Faded(empty ? kPlaceholder : kInk, alpha),
                         platform::TextStyle::kLabel);
    }
    for (const Placed& placed : layout.buttons) {
        const Rect& box = placed.rect;
        const game::ads::ScreenElement& button = *placed.element;
        painter.FillRect(box, Faded(button.image == "gray_button" ? kGrayButton : kButton, alpha));
        // The image goes over the plain fill and under the text, so the order of these three calls
        // matters.
        if (!button.image.empty()) painter.DrawImage(box, button.image, alpha);
        painter.DrawText(
            {box.x + 8 * scale, box.y + 8 * scale, box.width - 16 * scale, box.height - 8 * scale},
            button.text, Faded(kButtonText, alpha), platform::TextStyle::kLabel);
    }
}

}  // namespace

ProgramAgeGate::ProgramAgeGate(std::string country, bool tablet)
    : m_country(std::move(country)), m_tablet(tablet) {}

ProgramAgeGate::~ProgramAgeGate() = default;

// Only the first call has an effect, since the accessor marks the work as done. `tracking` is kept
// as a plain pointer inside a callback, so it must live as long as events may be sent; when null,
// no track callback is set.
void ProgramAgeGate::Start(const std::string& userFolder, game::ITrackingServices* tracking) {
    if (m_accessor != nullptr) return;
    // The name is appended as it is, so the folder must end in its separator: "/u/" gives
    // "/u/preferences", "/u" would give "/upreferences".
    m_storage = std::make_unique<game::ads::CStorage>(userFolder + "preferences");
    game::ads::AgeGateDevice device;
    // Milliseconds become whole seconds: 1500 gives 1.
    device.now = [] { return static_cast<std::int64_t>(kesto::SystemImpl::CurrentTimeMillis() / 1000); };
    // The given country is copied into the callback; without one, the locale is asked again on
    // each call.
    device.country = [country = m_country] {
        if (!country.empty()) return country;
        std::string locale;
        app::GetLocaleCountry(locale);
        return locale;
    };
    device.levelValue = [] { return static_cast<std::int64_t>(game::GetTrackingLevelValue()); };
    game::ads::AgeGateShell shell;
    shell.showDateScreen = [] { app::ShowCoppaLimitationDateScreen(); };
    shell.showCongratulationLater = [] { app::ShowCoppaLimitationCongratulationScreen(); };
    shell.registerPush = [] { app::RegisterForPushNotifications(); };
    shell.unregisterPush = [] { app::UnregisterFromPushNotifications(); };
    shell.requestWelcomeBack = [] { app::RequestWelcomeBack(); };
    if (tracking != nullptr) {
        shell.track = [tracking](int event, const std::vector<std::int64_t>& values) {
            tracking->SendEvent(event, values);
        };
    }
    // The online layer's hand-over of the parent's address takes no action: none is set.
    m_accessor = std::make_unique<game::ads::CCoppaAccessor>(*m_storage, std::move(device), std::move(shell));
    game::ads::AgeGateScreenServices services;
    services.accessor = m_accessor.get();
    services.tablet = m_tablet;
    // The string manager is looked up on each call, so the screens can be made before it exists.
    // Until then texts come back empty, and Lay leaves out labels and buttons whose text is empty.
    services.text = [](const std::string& key) -> std::string {
        if (!StringMgr::HasInstance()) return {};
        return StringMgr::GetInstance()->GetString(kesto::String(key.c_str()));
    };
    services.clickSound = [] {
        if (game::SoundMgr::HasInstance())
            game::SoundMgr::GetInstance()->PlaySound("sfx_ui_button_click.mpc",
                                                     kesto::stream::StreamManager::GetMainGroup());
    };
    // These callbacks read m_flags when they run, so SetShellFlags may come before or after Start.
    // A flag function that is not set reads as false, or the change is dropped.
    services.isInLimitation = [this] { return m_flags.isInLimitation && m_flags.isInLimitation(); };
    services.setInLimitation = [this](bool on) {
        if (m_flags.setInLimitation) m_flags.setInLimitation(on);
    };
    services.setRenderDisabled = [this](bool off) {
        if (m_flags.setRenderDisabled) m_flags.setRenderDisabled(off);
    };
    m_screens = std::make_unique<game::ads::AgeGateScreens>(std::move(services));
}

// Like the other Show methods below, a call before Start is dropped and not remembered.
void ProgramAgeGate::ShowLimitationScreens() {
    if (m_screens != nullptr) m_screens->ShowLimitationScreens();
}
void ProgramAgeGate::ShowIAPLimitationScreen() {
    if (m_screens != nullptr) m_screens->ShowIAPLimitationScreen();
}
void ProgramAgeGate::ShowCoppaLimitationDateScreen() {
    if (m_screens != nullptr) m_screens->ShowCoppaLimitationDateScreen();
}
void ProgramAgeGate::ShowCoppaLimitationEmailScreen() {
    if (m_screens != nullptr) m_screens->ShowCoppaLimitationEmailScreen();
}
// Both congratulation methods go through ShowResult and differ only in the number they pass.
void ProgramAgeGate::ShowCoppaLimitationCongratulationParentsScreen() {
    if (m_screens != nullptr) m_screens->ShowResult(6);
}
void ProgramAgeGate::ShowCoppaLimitationCongratulationScreenLater() {
    if (m_screens != nullptr) m_screens->ShowResult(2);
}

// Time passes for the screens even when scripted; only the automatic answers stop.
void ProgramAgeGate::Advance(double seconds) {
    if (m_screens == nullptr) return;
    m_screens->Advance(seconds);
    if (m_scripted) return;
    // The stand-in player answers what it may; the age waits for a script.
    for (const auto& screen : m_screens->Screens()) {
        // A screen up for 1.4 seconds is passed over, one up for 1.5 is answered. Each press
        // returns at once, because it may change the list being walked, so one call answers at
        // most one screen.
        if (screen->closing || screen->upFor < kPlayerSeconds) continue;
        switch (screen->GetKind()) {
            case AgeGateScreen::Kind::kPurchaseNotice:
                m_screens->Press("acceptButton");
                return;
            case AgeGateScreen::Kind::kResult:
                m_screens->Press("okButton");
                return;
            case AgeGateScreen::Kind::kEmail:
                m_screens->Press("cancelButton");
                return;
            case AgeGateScreen::Kind::kAge:
                break;
        }
    }
}

// A screen that is closing still counts until it leaves the list.
bool ProgramAgeGate::HasScreens() const {
    return m_screens != nullptr && !m_screens->Screens().empty();
}

void ProgramAgeGate::Draw(platform::OverlayPainter& painter, platform::Size screen) {
    if (m_screens == nullptr) return;
    // Touch lays the screens out on this size, so it has to follow what was last drawn.
    m_screenSize = screen;
    for (const auto& shown : m_screens->Screens()) DrawScreen(*shown, painter, screen);
}

bool ProgramAgeGate::Press(const std::string& element) {
    return m_screens != nullptr && m_screens->Press(element);
}

// Returns false only when there are no screens; otherwise the touch is taken, even where it hits
// nothing.
bool ProgramAgeGate::Touch(float x, float y, bool lifted) {
    if (!HasScreens()) return false;
    // A screen covers the whole view; a lift over one of the top screen's parts presses it.
    if (!lifted) return true;
    const auto& screens = m_screens->Screens();
    // Draw paints the list from its start, so the last screen is on top. The first one from the
    // end that is not closing gets the touch, and those under it get nothing.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        if ((*it)->closing) continue;
        const Layout layout = Lay(**it, m_screenSize);
        if (layout.field && Inside(layout.field->rect, x, y)) m_screens->Press(layout.field->name);
        // Only the layout's own copies of names and rectangles are read here, so a press that
        // changes the screen does not disturb the loop.
        for (const Placed& button : layout.buttons) {
            if (Inside(button.rect, x, y)) m_screens->Press(button.name);
        }
        break;
    }
    return true;
}

bool ProgramAgeGate::Type(const std::string& text) {
    return m_screens != nullptr && m_screens->Type(text);
}

// A state reported before Start is not kept for later.
void ProgramAgeGate::SetRegisteredForPushNotification(bool registered) {
    if (m_accessor != nullptr) m_accessor->SetRegisteredForPushNotification(registered);
}

}  // namespace larkhollow
