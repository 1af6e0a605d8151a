#pragma once
// CPopupManager: the popups a screen opened that are still open, in the
// order they were last shown (the most recent last). The popups register and
// unregister themselves; when the screen's manager goes, it takes its popups
// off the window stack (they are not deleted: the stack deletes only closed
// windows). Main thread only.

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "game/gui/GUIStack.h"

namespace game {

template <class TPopup>
class CPopupManager {
public:
    CPopupManager() = default;
    // Locked first, so the popups' OnClose leaves the list alone. A popup
    // that knows its manager forgets it: when the stack lets every window
    // go, the screen owning the manager may be deleted before the popup.
    ~CPopupManager() {
        m_locked = true;
        GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
        for (TPopup* popup : m_popups) {
            if (stack != nullptr && stack->Contains(popup)) stack->RemoveGui(popup);
            if constexpr (!std::is_same_v<TPopup, CGui>) popup->ForgetManager();
        }
    }
    CPopupManager(const CPopupManager&) = delete;
    CPopupManager& operator=(const CPopupManager&) = delete;

    // Listed once, last.
    void AddPopup(TPopup* popup) {
        RemovePopup(popup);
        if (!m_locked) m_popups.push_back(popup);
    }
    // The first entry of the popup leaves; nothing while locked or unlisted.
    void RemovePopup(TPopup* popup) {
        if (m_locked) return;
        auto it = std::find(m_popups.begin(), m_popups.end(), popup);
        if (it != m_popups.end()) m_popups.erase(it);
    }
    const std::vector<TPopup*>& GetPopups() const { return m_popups; }

private:
    std::vector<TPopup*> m_popups;
    bool m_locked = false;
};

// Opens a popup through `open` (given its accepting and declining callbacks)
// and lists it in `manager` until it answers: it leaves the list as it
// answers, so the manager never holds a window the stack already deleted;
// `onAccept` runs after. `manager` must outlive the popup's answer.
inline void OpenListedPopup(CPopupManager<CGui>& manager,
                            const std::function<CGui*(std::function<void()>, std::function<void()>)>& open,
                            std::function<void()> onAccept) {
    auto popup = std::make_shared<CGui*>(nullptr);
    std::function<void()> forget = [&manager, popup] { manager.RemovePopup(*popup); };
    CGui* window = open(
        [forget, accept = std::move(onAccept)] {
            forget();
            if (accept) accept();
        },
        forget);
    *popup = window;
    if (window != nullptr) manager.AddPopup(window);
}

}  // namespace game
