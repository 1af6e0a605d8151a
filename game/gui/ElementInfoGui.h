#pragma once
// CElementInfoGUI: the bubble beside a busy building or plant on the town map
// (layout 8): the element's name, a progress bar, the time left or the
// visitors still missing and, when the element allows it, a button that
// finishes the wait for rubies. It reads the element's progress record every
// frame and closes itself after 5 s untouched, on full progress, on a touch
// outside it and after a completion. It holds its element by id on the town
// map (CGameMap's instance), so an element that goes while the window is
// open, held or not, is dropped and the window closes. At most one window is
// current (`s_current`); a dismissed window is closed, so the window stack
// deletes it, and its popups go with it. Main thread only.

#include <cstdint>
#include <memory>

#include "game/gui/Gui.h"
#include "game/gui/PopupManager.h"
#include "game/map/Loadable.h"
#include "game/map/MapElement.h"

namespace game {

class CPopupGui;
class CProgressBar;
struct Session;

class CElementInfoGUI : public CGui, public ILoadable {
public:
    static constexpr int kLayout = 8;
    static constexpr int kOrder = 1;
    // Layout elements.
    static constexpr int kPanelComplete = 0, kPanel = 1, kCompletePartA = 2, kCompletePartB = 3,
                         kCompletePart = 4, kTitle = 5, kReadyIn = 6, kTimeLeft = 7, kVisitors = 8,
                         kCompleteCaption = 9, kPrice = 10, kBarBox = 11, kCompleteZone = 12, kPanelArea = 13;
    // The panel sprites' sheet, loaded into its sprite slot with the window.
    static constexpr int kSpriteSlot = 37;
    static constexpr const char* kSpriteFile = "ui/elementinfo.bsprite";
    static constexpr int kAutoCloseMs = 5001;
    static constexpr int kLowerWithoutPrice = 100;
    static constexpr int kCompleteEvent = 13061;
    static constexpr int kCollectIcon = 23;
    static constexpr const char* kCompleteParticle = "PS006 CashComplete";

    // Bound to `element`; its tracking and popups answer through `session`,
    // which outlives it.
    CElementInfoGUI(Session& session, CMapElement& element);
    ~CElementInfoGUI() override;

    // What a tap on a busy element opens: nothing while the element shows a
    // window; else the current window (a new one when none is current) is
    // bound to the element, loaded and put on the window stack once, and
    // the element's own bar fades out.
    static void ShowFor(Session& session, CMapElement& element);
    static CElementInfoGUI* GetCurrent() { return s_current; }

    // Binds the window to `element` (the element it showed before, if any,
    // no longer refers to it), builds the bar and places the window beside
    // the element.
    void SetElement(CMapElement& element);
    // Forgets the window as current; unless held, closes it and clears the
    // element's reference to it.
    void Dismiss();
    // The yes of the confirmation: nothing once dismissed or without the element.
    void CompleteWithRubies();

    // CGui
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;
    void Show() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // ILoadable: the bar's sprites (nothing without a bar).
    bool IsLoaded() const override;
    void Load() override;
    void Unload() override;

    // The bound element on the town map; null once it went.
    CMapElement* GetElement() const;
    int GetElementId() const { return m_elementId; }
    const CMapElement::_ProgressInfo& GetInfo() const { return m_info; }
    const CProgressBar* GetProgressBar() const { return m_progressBar.get(); }
    std::uint32_t GetAutoCloseTimer() const { return m_autoCloseTimer; }
    bool IsHeld() const { return m_held; }
    bool IsDismissed() const { return m_dismissed; }

private:
    // The record again from the element; false once the element went (the
    // window then drops it and closes).
    bool Refresh();
    void Place(const CMapElement& element);
    // Drops the element and closes, held or not.
    void Drop();

    static CElementInfoGUI* s_current;

    Session& m_session;
    CPopupManager<CPopupGui> m_popupManager;
    CPopupManager<CGui> m_offers;
    int m_elementId = -1;
    CMapElement::_ProgressInfo m_info;
    std::unique_ptr<CProgressBar> m_progressBar;
    std::uint32_t m_autoCloseTimer = 0;
    bool m_held = false;
    bool m_dismissed = false;
    bool m_completed = false;  // charged once, whatever holds the window
};

}  // namespace game
