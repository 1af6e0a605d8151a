#pragma once
// The story's windows. CScriptStoryGui (layout 24) is the intro script's
// page: it fades in under a cover for 750 ms, during which its buttons are
// ignored; a button fades it out over 750 ms and then runs its closed
// callback. CStoryPopupGui (layout 25) shows the tutorial's story pages -5
// to -1 one after the other in one window: closing a page (a button, then a
// 750 ms fade) stores the tutorial step old page + 2 and shows the next
// page; after page -1 the window closes and the advisor takes over with the
// player's step. Each page start restamps the town's timers, so nothing
// grows while the story is read. TownStoryStage is what a script plays on in
// the game: the town map's camera and the window stack. Both windows belong
// to the window stack. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"
#include "game/gui/StoryScriptPlayer.h"

namespace game {

class GUIStack;
struct Session;

class CScriptStoryGui : public CGui {
public:
    static constexpr int kLayout = 24;
    static constexpr int kOrder = 3;
    static constexpr int kFirstText = 3, kSecondText = 4, kButton1 = 5, kButton2 = 6;
    // The cover on phones, on tablets and on wide phones.
    static constexpr int kPhoneCover = 7, kTabletCover = 8, kWideCover = 9;
    static constexpr int kFadeMillis = 750;
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

    // `session` outlives the window: its screen class picks the cover.
    CScriptStoryGui(Session& session, std::string firstKey, std::string secondKey,
                    std::function<void()> onClosed);

    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    int GetCoverElement() const { return m_cover; }
    int GetCoverAlpha() const;
    float GetOpacity() const { return m_opacity; }
    bool IsClosing() const { return m_closing; }

private:
    void SetCoverAlpha(int alpha);

    std::function<void()> m_onClosed;
    std::string m_firstKey;
    std::string m_secondKey;
    bool m_closing = false;
    int m_fadeInLeft = kFadeMillis;
    int m_fadeOutLeft = kFadeMillis;
    float m_opacity = 1.0f;
    int m_cover = kPhoneCover;
};

class CStoryPopupGui : public CGui {
public:
    static constexpr int kLayout = 25;
    static constexpr int kOrder = 3;
    static constexpr int kTitleText = 5, kBodyText = 6, kOkText = 7, kButton1 = 8, kButton2 = 9;
    static constexpr int kFadeMillis = 750;
    static constexpr const char* kTitleKey = "STR_STORY_01_01";
    static constexpr const char* kOkKey = "STR_BUT_OK";
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

    // The body text of a page; empty for a page without a story (any but
    // -5, -4 and -3).
    static const char* BodyKeyOf(int page);

    // `session` outlives the window.
    CStoryPopupGui(Session& session, int page);
    // Starts the page again: open, full opacity, the town's timers restamped.
    void SetPage(int page);

    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    int GetPage() const { return m_page; }
    const std::string& GetBodyKey() const { return m_bodyKey; }
    bool IsClosing() const { return m_closing; }
    float GetOpacity() const { return m_opacity; }

private:
    void SetButtonsEnabled(bool enabled);

    Session& m_session;
    int m_page = 0;
    std::string m_bodyKey;
    bool m_closing = false;
    int m_elapsed = 0;
    int m_fadeOutLeft = kFadeMillis;
    float m_opacity = 1.0f;
};

// The page of a story step (-5, -4, -3) in the story window on `stack`, or
// in a new one; nothing for other steps.
void ShowStoryPopup(GUIStack& stack, Session& session, int page);

// A script's stage in the game: the town map's camera (nothing without a
// town map), the layouts' UI scale, and story windows on the window stack.
class TownStoryStage : public IStoryStage {
public:
    explicit TownStoryStage(Session& session) : m_session(session) {}
    float GetUIScale() const override;
    void SetCameraPosition(float x, float y) override;
    void SetCameraZoom(float zoom) override;
    void OpenStoryWindow(const std::string& firstKey, const std::string& secondKey,
                         std::function<void()> onClosed) override;

private:
    Session& m_session;
};

}  // namespace game
