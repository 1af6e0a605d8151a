#pragma once
// The small dialogue states that hold a popup on the sub-state stack of the
// current map state, so map tools wait while it is open and it comes back
// after a covering screen: a quest's introduction (GS_QuestPretextState), a
// quest's congratulation (GS_QuestCongratsState, type 1: the town does not
// leave while it is shown) and a community building's inauguration offer
// (GS_CommunityInauguration). Each shows its popup anew on every resume,
// runs the caller's callback for a button and then pops itself. A quest
// state shows the quest's own window that the session's quest dialogs make
// (the accept and complete popups), which it owns and takes off the window
// stack when it goes; without one, and for the community building, the
// generic popup (layout 67) with the text, the window stack's, closed when
// the state goes. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/PopupManager.h"
#include "game/states/InputGameState.h"

class CCommunityBuildingTemplateEntity;

namespace game {

class CCommunityBuildingPopupGui;
class CGui;
class CPopupGui;
class IGameHost;
class IQuestDialogs;
struct Session;

// A dialogue state: its popup and the popup's list.
class DialogueState : public InputGameState {
public:
    using Callback = std::function<void()>;

    // Closes its popup when still open.
    ~DialogueState() override;
    void UpdateState() override {}
    void RenderState() override {}
    // The popup last opened while it is open; else null.
    CPopupGui* GetOpenPopup() const;

protected:
    // Shows the one-button popup of `text` (first = OK) or, with `second`,
    // the two-button one whose first button confirms (the corner zone and
    // the back key run `second`); each button runs its handler. `textIsKey`:
    // the text is looked up when shown. Empty captions take the popup's defaults.
    void ShowPopup(const std::string& text, bool textIsKey, Callback first, Callback second,
                   const std::string& firstCaption = "", const std::string& secondCaption = "");
    // Runs `callback` when set, then a deferred pop.
    void Finish(const Callback& callback);

private:
    CPopupManager<CPopupGui> m_popups;
    CPopupGui* m_popup = nullptr;  // the stack's; checked against the list
};

// A quest's dialogue: the quest's window, or the one-button popup of the
// text, shown on every resume; its close runs the caller's callback and
// pops. Map tools wait under it.
class QuestDialogueState : public DialogueState {
public:
    QuestDialogueState(int questId, std::string text, Callback onClosed);
    // Takes its window off the window stack (its close step runs) and deletes it.
    ~QuestDialogueState() override;
    void ResumeState() override;
    bool CanBeCancelled(bool) override { return false; }
    int GetQuestId() const { return m_questId; }
    const std::string& GetText() const { return m_text; }
    // The quest's window the state holds; null when it shows the plain popup.
    CGui* GetWindow() const { return m_window.get(); }
    // The popup's close: the caller's callback, then a deferred pop.
    void OnClosed() { Finish(m_onClosed); }

protected:
    // The quest's own window through the session's makers; none leaves `window` empty.
    virtual void OpenWindow(IQuestDialogs& dialogs, Callback onDone, std::unique_ptr<CGui>& window) = 0;
    // Whether the plain popup looks the text up as a key.
    virtual bool IsTextKey() const = 0;

private:
    void DropWindow();

    int m_questId;
    std::string m_text;
    Callback m_onClosed;
    std::unique_ptr<CGui> m_window;
};

class GS_QuestPretextState : public QuestDialogueState {
public:
    // Pushes a new state for the quest on the current state of the session's
    // game host (PushSubState with (state, cancelCurrent, 0, false));
    // nothing without a current composite state. The new state, or null.
    // `text` is the key of the quest's introduction.
    static GS_QuestPretextState* Push(Session& session, int questId, const std::string& text,
                                      bool cancelCurrent, Callback onClosed);
    using QuestDialogueState::QuestDialogueState;

protected:
    void OpenWindow(IQuestDialogs& dialogs, Callback onDone, std::unique_ptr<CGui>& window) override;
    bool IsTextKey() const override { return true; }
};

class GS_QuestCongratsState : public QuestDialogueState {
public:
    // The quest whose congratulation goes on top at once away from the own town.
    static constexpr int kTopQuestId = 51079;
    // As the pretext's Push, on top only for kTopQuestId when no town map
    // exists or the town shown is not the own one; then the game is saved,
    // with or without a state to push on.
    static GS_QuestCongratsState* Push(Session& session, int questId, const std::string& text,
                                       bool cancelCurrent, Callback onClosed);
    using QuestDialogueState::QuestDialogueState;
    std::int32_t GetType() const override;

protected:
    void OpenWindow(IQuestDialogs& dialogs, Callback onDone, std::unique_ptr<CGui>& window) override;
    bool IsTextKey() const override { return false; }
};

// The two of a downloaded quest, named by its id text (the quest itself is
// the downloaded-quest manager's and may go while the state is up): its
// offer and its congratulation (type 1). Each pushes as its quest
// counterpart, without the top-of-stack case; the congratulation then saves.
class GS_ExtQuestPretextState : public QuestDialogueState {
public:
    static GS_ExtQuestPretextState* Push(Session& session, const std::string& questId,
                                         const std::string& text, bool cancelCurrent, Callback onClosed);
    GS_ExtQuestPretextState(std::string questId, std::string text, Callback onClosed);
    const std::string& GetQuestKey() const { return m_questKey; }

protected:
    void OpenWindow(IQuestDialogs& dialogs, Callback onDone, std::unique_ptr<CGui>& window) override;
    bool IsTextKey() const override { return false; }

private:
    std::string m_questKey;
};

class GS_ExtQuestCongratsState : public QuestDialogueState {
public:
    static GS_ExtQuestCongratsState* Push(Session& session, const std::string& questId,
                                          const std::string& text, bool cancelCurrent, Callback onClosed);
    GS_ExtQuestCongratsState(std::string questId, std::string text, Callback onClosed);
    const std::string& GetQuestKey() const { return m_questKey; }
    std::int32_t GetType() const override;

protected:
    void OpenWindow(IQuestDialogs& dialogs, Callback onDone, std::unique_ptr<CGui>& window) override;
    bool IsTextKey() const override { return false; }

private:
    std::string m_questKey;
};

class GS_CommunityInauguration : public DialogueState {
public:
    // What the popup says when the building gives no text.
    static constexpr const char* kDefaultTextKey = "STR_POP_COMMUNITY_INAUGURATION";
    // Pushes a new state on the current state (PushSubState with (state,
    // cancelCurrent, 0, false)); nothing without a current composite state.
    // A community building's template shows the community-building popup
    // (its finish confirms, its close declines); without one the generic
    // question asks.
    static GS_CommunityInauguration* Push(IGameHost& host,
                                          const CCommunityBuildingTemplateEntity* buildingTemplate,
                                          std::string text, bool cancelCurrent, Callback onFirst,
                                          Callback onSecond);
    GS_CommunityInauguration(const CCommunityBuildingTemplateEntity* buildingTemplate, std::string text,
                             Callback onFirst, Callback onSecond);
    // Closes its community-building popup when still open.
    ~GS_CommunityInauguration() override;
    void ResumeState() override;
    void OnFirst() { Finish(m_onFirst); }
    void OnSecond() { Finish(m_onSecond); }
    // The community-building popup while it is on the window stack; else null.
    CCommunityBuildingPopupGui* GetBuildingPopup() const;

private:
    const CCommunityBuildingTemplateEntity* m_template;
    std::string m_text;
    Callback m_onFirst;
    Callback m_onSecond;
    CCommunityBuildingPopupGui* m_buildingPopup = nullptr;  // the window stack's
};

}  // namespace game
