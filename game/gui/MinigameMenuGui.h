#pragma once
// The minigame pause menus: one layout (GetMinigameMenuLayout), a title,
// three buttons (resume, options, exit) with their captions. Not modal, not
// opaque, the background not blocked, order 2. Each reports pausing and
// resuming to its owner through one pause callback (paused, ask to resume).
// The owner shows a menu by adding it to the window stack and hides it by
// taking it off; the owner keeps and deletes it.
//
// CMinigameMenuGui2 serves the minigames played over the town map: its
// owner gives the exit caption, the exit question and the exit action.
// CMinigameMenuGui serves the exploration minigame on its own map: its exit
// loads the home town, and its resume takes it off the stack itself.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"

namespace game {

struct Session;

// What the menus reach of the current town-map state.
struct MinigameMenuTown {
    // Its options window (null: none).
    std::function<CGui*()> optionsWindow;
    // Leaves the minigame map for the home town.
    std::function<void()> loadHomeMap;
};

// The menus' shared part: layout, captions, tracking, the options entry.
class MinigameMenuBase : public CGui {
public:
    using PauseCallback = std::function<void(bool paused, bool askToResume)>;
    using PausedQuery = std::function<bool()>;

    static constexpr int kMenuEvent = 13042;
    static constexpr int kOptionsValue = 13446;
    static constexpr int kExitValue = 13434;
    static constexpr const char* kExitCaption = "STR_UI_MINIGAMES_EXIT";
    static constexpr const char* kExitQuestion = "STR_UI_MINIGAMES_EXIT_ASK";
    static constexpr const char* kPondCaption = "STR_LOTTERY_MENU_POND";
    static constexpr int kOrder = 2;
    static constexpr int kKorean = 7;

    void Show() override;
    void OnClose() override;
    // The title, options and resume captions, and the exit caption.
    void RenderOverlay() override;

    const std::string& GetExitCaptionKey() const { return m_exitCaptionKey; }
    CPopupManager<CPopupGui>& GetPopups() { return *m_popups; }

protected:
    MinigameMenuBase(Session& session, std::string exitCaptionKey, PauseCallback pause, PausedQuery paused,
                     MinigameMenuTown town);
    ~MinigameMenuBase() override;

    void Pause(bool paused, bool ask) const {
        if (m_pause) m_pause(paused, ask);
    }
    void Track(int value) const;
    void AddOptionsWindow() const;
    // A yes/no question whose yes runs `confirmed`.
    void Ask(const std::string& questionKey, CPopupGui::Callback confirmed);

    Session& m_session;
    MinigameMenuTown m_town;

private:
    std::unique_ptr<CPopupManager<CPopupGui>> m_popups;
    std::string m_exitCaptionKey;
    PauseCallback m_pause;
    PausedQuery m_paused;  // kept for the owner
};

class CMinigameMenuGui2 : public MinigameMenuBase {
public:
    // Empty keys take "STR_UI_MINIGAMES_EXIT" and "STR_UI_MINIGAMES_EXIT_ASK".
    CMinigameMenuGui2(Session& session, std::string exitCaptionKey, std::string exitQuestionKey,
                      PauseCallback pause, PausedQuery paused, std::function<void()> exit,
                      MinigameMenuTown town);

    void OnButtonClicked(int element) override;
    void OnExitConfirmed();
    const std::string& GetExitQuestionKey() const { return m_exitQuestionKey; }

private:
    std::string m_exitQuestionKey;
    std::function<void()> m_exit;
};

class CMinigameMenuGui : public MinigameMenuBase {
public:
    CMinigameMenuGui(Session& session, PauseCallback pause, PausedQuery paused, MinigameMenuTown town);

    // Shown: paused without the question; closed: resumed.
    void Show() override;
    void OnClose() override;
    void OnButtonClicked(int element) override;
    // The resume question's answer: the minigame goes on.
    void Resume() { Pause(false, true); }
};

}  // namespace game
