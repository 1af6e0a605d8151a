/*
 * Draws an action sheet or alert over a parent view and turns a press or touch into one action for
 * the owner. Show builds the sheet, Press and Touch both find a button's index, and Choose either
 * swaps the sheet for an alert or closes and reports. m_alertButtons tells the two states apart
 * and decides layout, colours and how an index is read, so it must be set before ShowButtons runs.
 * The root view is kept between showings, while the panel is rebuilt for each set of buttons.
 */
#include "lib/ovlive2/screens/InteractScreen.h"

#include <utility>

#include "platform/web/WebServices.h"

namespace ovlive2 {

using platform::Colour;
using platform::Rect;
using platform::ViewId;

namespace {

constexpr Colour kShade{0.0f, 0.0f, 0.0f, 0.45f};
constexpr Colour kSheet{0.16f, 0.18f, 0.22f, 0.95f};
constexpr Colour kButton{0.85f, 0.86f, 0.88f, 1.0f};
constexpr Colour kCancelButton{0.45f, 0.47f, 0.5f, 1.0f};
constexpr Colour kInk{0.05f, 0.05f, 0.1f, 1.0f};
constexpr float kButtonHeight = 40.0f;
constexpr float kButtonGap = 8.0f;

}  // namespace

InteractScreen::InteractScreen(InteractEnvironment environment) : m_env(std::move(environment)) {}

InteractScreen::~InteractScreen() {
    // The destructor still uses the web services, so they must outlive this screen.
    if (m_root != 0) m_env.web->Views().Destroy(m_root);
}

namespace {
Rect ScreenFrame(bool tablet, bool portrait) {
    if (!tablet) return Rect{0, 0, 320, 480};
    return portrait ? Rect{0, 0, 768, 1024} : Rect{0, 0, 1024, 768};
}
}  // namespace

void InteractScreen::UpdateOrientation(bool portrait) {
    if (!m_env.tablet) return;
    m_portrait = portrait;
    if (m_root == 0 || !m_env.web->Views().Exists(m_root)) return;
    // The root is resized first because ShowButtons places the panel from the root's frame. A
    // closed screen stops after this step.
    m_env.web->Views().SetFrame(m_root, ScreenFrame(true, portrait));
    if (!m_open) return;
    // Copies, since ShowButtons takes references and overwrites both members.
    const std::string title = m_title;
    const std::vector<std::string> captions = m_captions;
    ShowButtons(title, captions);
}

bool InteractScreen::Show(ViewId parent, const InteractDetails& details, bool portrait) {
    const ActionSheet sheet = InteractSheet(details, m_env.language);
    // Leaving here changes nothing, so a sheet already open stays as it was.
    if (!sheet.shown || parent == 0) return false;
    platform::ViewTree& views = m_env.web->Views();
    m_details = details;
    m_portrait = portrait;
    if (m_root == 0 || !views.Exists(m_root)) {
        m_root = views.Create(Rect{});
        // The old panel id belonged to the root that is gone; zero keeps ShowButtons from
        // destroying it.
        m_panel = 0;
    }
    views.SetFrame(m_root, ScreenFrame(m_env.tablet, portrait));
    views.SetBackground(m_root, kShade);
    views.AddSubview(parent, m_root);
    m_open = true;
    m_alertButtons = 0;
    std::vector<std::string> captions = sheet.buttons;
    // Being last, cancel gets the index just past the sheet's own buttons.
    captions.push_back(sheet.cancel);
    ShowButtons(sheet.title, captions);
    return true;
}

// The buttons in a panel at the bottom (a sheet) or the middle (an alert).
void InteractScreen::ShowButtons(const std::string& title, const std::vector<std::string>& captions) {
    platform::ViewTree& views = m_env.web->Views();
    if (m_panel != 0) views.Destroy(m_panel);
    m_buttons.clear();
    m_title = title;
    m_captions = captions;
    const Rect screen = views.Frame(m_root);
    const float width = m_env.tablet ? 320.0f : 300.0f;
    // Six captions give 44 + 6 * 48 = 332; on a 480 high screen the sheet then starts at 480 - 332
    // - 10 = 138.
    const float height = 44.0f + static_cast<float>(captions.size()) * (kButtonHeight + kButtonGap);
    const float y = m_alertButtons == 0 ? screen.height - height - 10.0f : (screen.height - height) / 2.0f;
    m_panel = views.Create(Rect{(screen.width - width) / 2.0f, y, width, height});
    views.SetBackground(m_panel, kSheet);
    views.AddSubview(m_root, m_panel);
    const ViewId heading = views.Create(Rect{10, 10, width - 20, 26});
    views.SetText(heading, title);
    views.AddSubview(m_panel, heading);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // Only a sheet marks its last button as cancel; the alerts put theirs in different places.
        const bool cancel = m_alertButtons == 0 ? i + 1 == captions.size() : false;
        const ViewId button = views.Create(Rect{
            10, 44.0f + static_cast<float>(i) * (kButtonHeight + kButtonGap), width - 20, kButtonHeight});
        views.SetBackground(button, cancel ? kCancelButton : kButton);
        views.SetText(button, "  " + captions[i]);
        views.SetTextColour(button, kInk);
        views.AddSubview(m_panel, button);
        m_buttons.push_back(button);
    }
}

// The root leaves its parent but is not destroyed, so the next Show can use it again. The title
// keeps its last text.
void InteractScreen::Close() {
    m_open = false;
    m_alertButtons = 0;
    m_captions.clear();
    m_buttons.clear();
    if (m_panel != 0) m_env.web->Views().Destroy(m_panel);
    m_panel = 0;
    m_env.web->Views().RemoveFromParent(m_root);
}

void InteractScreen::Choose(int index) {
    InteractAction action;
    if (m_alertButtons == 0) {
        // The sheet goes whatever was chosen.
        action = InteractChoice(m_details, index);
        if (action.kind == InteractAction::kRateAlert || action.kind == InteractAction::kDeleteAlert) {
            const InteractAlert alert = action.kind == InteractAction::kRateAlert
                                            ? RateAlert(m_env.language)
                                            : DeleteAlert(m_env.language);
            // The count is stored before drawing, which centres the panel, and later tells
            // InteractAlertAnswer which alert was answered.
            m_alertButtons = static_cast<int>(alert.buttons.size());
            ShowButtons(alert.message, alert.buttons);
            return;
        }
    } else {
        action = InteractAlertAnswer(m_details, m_alertButtons, index);
    }
    // Closing comes before the callback, so a sheet the owner opens from act is not closed again.
    // The action is a local copy and does not depend on the cleared members.
    Close();
    if (action.kind != InteractAction::kNothing && m_env.act) m_env.act(action);
}

bool InteractScreen::Press(const std::string& caption) {
    if (!m_open) return false;
    for (std::size_t i = 0; i < m_captions.size(); ++i)
        if (m_captions[i] == caption) {
            // Choose replaces or clears m_captions, so the loop must end here. If two captions are
            // equal, the first one counts.
            Choose(static_cast<int>(i));
            return true;
        }
    return false;
}

bool InteractScreen::Touch(platform::Point point, bool ended) {
    if (!m_open) return false;
    // While open, every touch is reported as taken, even outside the buttons, but only its end can
    // choose.
    if (!ended) return true;
    const platform::ViewTree& views = m_env.web->Views();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const Rect r = views.ScreenRect(m_buttons[i]);
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height) {
            Choose(static_cast<int>(i));
            break;
        }
    }
    return true;
}

}  // namespace ovlive2
