#pragma once
// CTutorialPopupGui: the advisor's speech window of the first-play tutorial
// (layout 89). One window serves every step: showing the next step refills
// the open one. The player dismisses a page, which fades out over 750 ms and
// then moves the tutorial on: with pages left it asks the town for the next
// page, which refills this window; without, it steps the tutorial one step a
// frame up to 12 and closes. A re-openable page (steps -1, 1, 3 to 6) waits
// after its fade until the advisor is tapped, the next page comes or the
// player's step moves; a faded page of a negative step (story pages, hints)
// closes. Whenever the player's step moves away from the page's, the page
// moves on and the window closes. The window belongs to the window stack
// (WindowOwnership::kStack). Main thread only.

#include <functional>
#include <string>

#include "game/gui/Gui.h"

namespace game {

class CMapCamera;
class GUIStack;
struct Session;

// What the advisor asks of the town around it.
class ITutorialPopupHost {
public:
    virtual ~ITutorialPopupHost() = default;
    // The town HUD's main-menu highlight (-1: none); nothing without a HUD.
    virtual void HighlightMenuItem(int item) = 0;
    // The town HUD's main menu closed; nothing without a HUD.
    virtual void CloseMenu() = 0;
    // The page of the player's current step, from the town's tutorial table.
    virtual void ShowTutorialForCurrentLevel() = 0;
    // The world map's camera; null without a world map.
    virtual CMapCamera* GetWorldCamera() = 0;
};

class CTutorialPopupGui : public CGui {
public:
    static constexpr int kLayout = 89;
    static constexpr int kOrder = 3;
    // Layout elements: page art, advisor looks (hidden, done, talking), the
    // page text and the OK caption, the zones, the anchors (phone, tablet)
    // and the advisor's mark a new page hides.
    static constexpr int kPageArt0 = 0, kPageArt1 = 1, kPageArt2 = 2, kAdvisorHidden = 3, kAdvisorDone = 4,
                         kAdvisorTalking = 5, kPageText = 6, kOkCaption = 7, kOkZone = 8, kPageZone = 9,
                         kAdvisorZone = 10, kPhoneAnchor = 11, kTabletAnchor = 12, kAdvisorMark = 14;
    static constexpr int kFadeOutMillis = 750;
    // Talk time per byte of the text.
    static constexpr int kTalkMillisPerByte = 50;
    // The free hints' step.
    static constexpr int kHintStep = -2;
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

    // The page's text key; null for a step without a page (outside -5 to
    // 11, and 2, 9 and 10).
    static const char* TextKeyOf(int step);
    // The page of a tutorial step, in the window of layout 89 on `stack`
    // when there is one, else in a new one; nothing for a step without a
    // page. `session` and `host` outlive the window.
    static void Show(GUIStack& stack, Session& session, ITutorialPopupHost& host, int step,
                     std::function<void()> onDone, int pages);
    // The window's own, as the stack shows it.
    using CGui::Show;
    // A free hint, always in a new window.
    static void ShowHint(GUIStack& stack, Session& session, ITutorialPopupHost& host, bool modal,
                         const std::string& textKey, std::function<void()> onDone);

    CTutorialPopupGui(Session& session, ITutorialPopupHost& host, bool blocking);

    void Setup(bool dimmed, const std::string& textKey, std::function<void()> onDone, int step, int pages);
    // Moves the tutorial on after a page; nothing once the close is requested.
    void Advance(bool close);

    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    const std::string& GetTextKey() const { return m_textKey; }
    int GetStep() const { return m_step; }
    int GetPages() const { return m_pages; }
    bool IsDimmed() const { return m_dimmed; }
    bool IsReopenable() const { return m_reopenable; }
    int GetCloseTimer() const { return m_closeTimer; }
    int GetTalkTime() const { return m_talkTime; }
    // 0 to 255: the page's sprites and texts.
    int GetPageAlpha() const { return m_alpha; }

private:
    void Place();
    void MoveCamera();
    void StartFade();
    void RunDoneOnce();

    Session& m_session;
    ITutorialPopupHost& m_host;
    std::string m_textKey;
    std::function<void()> m_onDone;
    int m_step = 0;
    int m_pages = -1;
    bool m_dimmed = false;
    bool m_reopenable = false;
    int m_closeTimer = -1;
    int m_talkTime = 0;
    int m_alpha = 255;
    // The page's done callback ran.
    bool m_doneRun = false;
};

}  // namespace game
