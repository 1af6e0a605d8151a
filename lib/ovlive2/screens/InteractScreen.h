#pragma once
// The community's Interact screen (`InteractViewControllerIPad`,
// `InteractViewController`) as views over the community frame: the action
// sheet of a friend, another player or a game (its buttons and the cancel
// button last, pressed by caption), then the rate or delete alert a choice
// may ask. What a choice does is handed to the owner: a page to open over
// the frame's stack, a message to one friend, a recommendation by mail.
// Main thread.

#include <functional>
#include <string>
#include <vector>

#include "lib/ovlive2/screens/InteractSheet.h"
#include "platform/web/ViewTree.h"

namespace platform {
class WebServices;
}

namespace ovlive2 {

struct InteractEnvironment {
    platform::WebServices* web = nullptr;
    bool tablet = false;
    int language = 0;
    // What a chosen action does (never kNothing, kRateAlert or kDeleteAlert).
    std::function<void(const InteractAction& action)> act;
};

class InteractScreen {
public:
    explicit InteractScreen(InteractEnvironment environment);
    ~InteractScreen();
    InteractScreen(const InteractScreen&) = delete;
    InteractScreen& operator=(const InteractScreen&) = delete;

    void SetLanguage(int language) { m_env.language = language; }
    // The sheet for `details` over `parent`; false (nothing shown) when the
    // details ask for no sheet.
    bool Show(platform::ViewId parent, const InteractDetails& details, bool portrait);
    bool IsOpen() const { return m_open; }
    // A button of the sheet or the alert on show, by its caption.
    bool Press(const std::string& caption);
    bool Touch(platform::Point point, bool ended);
    // Off the screen without a choice.
    void Close();
    // The tablet turned: the view takes the new size, a sheet or alert on show its new place.
    void UpdateOrientation(bool portrait);

    // The captions on show, the cancel button last; empty when closed.
    const std::vector<std::string>& Captions() const { return m_captions; }
    const std::string& Title() const { return m_title; }
    bool AlertShown() const { return m_alertButtons != 0; }
    platform::ViewId Root() const { return m_root; }

private:
    void ShowButtons(const std::string& title, const std::vector<std::string>& captions);
    void Choose(int index);

    InteractEnvironment m_env;
    InteractDetails m_details;
    bool m_open = false;
    bool m_portrait = true;
    int m_alertButtons = 0;  // buttons of the alert on show; 0: the sheet
    std::string m_title;
    std::vector<std::string> m_captions;
    std::vector<platform::ViewId> m_buttons;
    platform::ViewId m_root = 0, m_panel = 0;
};

}  // namespace ovlive2
