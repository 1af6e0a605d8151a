/*
 * Puts quest and inauguration dialogues on the sub-state stack of the current composite state and
 * turns their buttons into callbacks. A static Push creates the state and hands it over; its
 * resume then opens a quest window, a building popup or the generic popup. A button or close
 * handler ends in Finish, which runs the caller's callback and asks for a deferred pop. Handlers
 * capture the state, so each state takes down its own window or popup before it goes.
 */
#include "game/states/DialogueStates.h"

#include <algorithm>
#include <utility>

#include "game/contracts/MapQueries.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/CommunityBuildingPopupGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

// Pushes `state` on the host's current composite state, or deletes it.
template <typename State>
State* PushOnCurrent(IGameHost& host, State* state, bool cancelCurrent, bool onTop) {
    // Takes ownership of `state` in both outcomes: the stack gets it, or it is deleted here and
    // the caller sees null. Callers therefore never delete what they passed in.
    auto* current = dynamic_cast<CompositeGameState*>(CurrentStateOf(host));
    if (current == nullptr) {
        delete state;
        return nullptr;
    }
    // The returned pointer only observes, because the stack now decides how long the state lives.
    current->PushSubState(state, cancelCurrent, 0, onTop);
    return state;
}

// Without a string manager the key itself becomes the caption, so the button is never left to the
// popup's defaults for want of texts.
std::string Caption(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

}  // namespace

// The popup's handlers capture the derived state, so a popup still open must not outlive it.
DialogueState::~DialogueState() {
    if (CPopupGui* popup = GetOpenPopup()) popup->Close();
}

// m_popup may point to a popup that is already gone, so it is only compared with the listed
// pointers and not dereferenced. Other methods should reach the popup through here and not through
// the field.
CPopupGui* DialogueState::GetOpenPopup() const {
    const std::vector<CPopupGui*>& open = m_popups.GetPopups();
    return std::find(open.begin(), open.end(), m_popup) != open.end() ? m_popup : nullptr;
}

void DialogueState::ShowPopup(const std::string& text, bool textIsKey, Callback first, Callback second,
                              const std::string& firstCaption, const std::string& secondCaption) {
    // A resume without a suspend before it keeps one popup.
    if (CPopupGui* old = GetOpenPopup()) old->Close();
    // The presence of `second` picks the layout: with a handler the popup is a two-button
    // question, with nullptr a one-button message. It must be read before `second` is moved from
    // in the call below.
    const bool question = static_cast<bool>(second);
    m_popup = CPopupGui::ShowPopup(question ? CPopupGui::kQuestion : CPopupGui::kMessage, text, &m_popups,
                                   std::move(first), std::move(second), false, question, 5, firstCaption,
                                   secondCaption, 0, CPopupGui::kNoReward, 0);
    // Set after creation because ShowPopup has no argument for it; a popup that could not be made
    // is skipped.
    if (m_popup != nullptr) m_popup->SetTextIsKey(textIsKey);
}

// The callback runs while the state is still on its stack, and the deferred pop keeps the state
// alive until the handler that called this has returned. An empty callback still pops.
void DialogueState::Finish(const Callback& callback) {
    if (callback) callback();
    PopState(true);
}

QuestDialogueState::QuestDialogueState(int questId, std::string text, Callback onClosed)
    : m_questId(questId), m_text(std::move(text)), m_onClosed(std::move(onClosed)) {}

QuestDialogueState::~QuestDialogueState() {
    DropWindow();
}

// The window leaves the stack before it is deleted, since the stack holds only a raw pointer to
// it. When the stack itself no longer exists, just the deletion remains. Calling this with no
// window does nothing, so both resume and the destructor can use it freely.
void QuestDialogueState::DropWindow() {
    if (m_window == nullptr) return;
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(m_window.get());
    m_window.reset();
}

void QuestDialogueState::ResumeState() {
    // A resume without a suspend before it keeps one window.
    DropWindow();
    // The maker reports through m_window: filled means the quest's own window is up, still empty
    // means the plain popup below takes over. Both routes end in OnClosed.
    OpenWindow(
        GetSession().questDialogs, [this] { OnClosed(); }, m_window);
    if (m_window != nullptr) return;
    ShowPopup(
        m_text, IsTextKey(), [this] { OnClosed(); }, nullptr);
}

void GS_QuestPretextState::OpenWindow(IQuestDialogs& dialogs, Callback onDone,
                                      std::unique_ptr<CGui>& window) {
    dialogs.OpenAcceptPopup(GetQuestId(), GetText(), std::move(onDone), window);
}

void GS_QuestCongratsState::OpenWindow(IQuestDialogs& dialogs, Callback onDone,
                                       std::unique_ptr<CGui>& window) {
    dialogs.OpenCompletePopup(GetQuestId(), std::move(onDone), window);
}

GS_QuestPretextState* GS_QuestPretextState::Push(Session& session, int questId, const std::string& text,
                                                 bool cancelCurrent, Callback onClosed) {
    return PushOnCurrent(session.gameHost, new GS_QuestPretextState(questId, text, std::move(onClosed)),
                         cancelCurrent, false);
}

GS_QuestCongratsState* GS_QuestCongratsState::Push(Session& session, int questId, const std::string& text,
                                                   bool cancelCurrent, Callback onClosed) {
    // Visit mode is asked for only when a town map exists. Quest 51079 goes on top with no town
    // map or with a visit mode of 1, but is queued when the mode is 0; any other quest is queued
    // whatever the mode.
    const bool onTop = questId == kTopQuestId &&
                       (!session.mapQueries.HasTownMap() || session.mapQueries.GetVisitMode() != 0);
    GS_QuestCongratsState* state =
        PushOnCurrent(session.gameHost, new GS_QuestCongratsState(questId, text, std::move(onClosed)),
                      cancelCurrent, onTop);
    // Runs even when the push returned null, so the save does not depend on the dialogue being
    // shown.
    session.townHost.SaveGame();
    return state;
}

std::int32_t GS_QuestCongratsState::GetType() const {
    return kStateTypeQuestCongrats;
}

// The base gets the number 0 because this quest is known by text; GetQuestId answers 0 here, and
// m_questKey is what identifies the quest to the window maker.
GS_ExtQuestPretextState::GS_ExtQuestPretextState(std::string questId, std::string text, Callback onClosed)
    : QuestDialogueState(0, std::move(text), std::move(onClosed)), m_questKey(std::move(questId)) {}

void GS_ExtQuestPretextState::OpenWindow(IQuestDialogs& dialogs, Callback onDone,
                                         std::unique_ptr<CGui>& window) {
    dialogs.OpenDownloadedAcceptPopup(m_questKey, std::move(onDone), window);
}

GS_ExtQuestPretextState* GS_ExtQuestPretextState::Push(Session& session, const std::string& questId,
                                                       const std::string& text, bool cancelCurrent,
                                                       Callback onClosed) {
    return PushOnCurrent(session.gameHost, new GS_ExtQuestPretextState(questId, text, std::move(onClosed)),
                         cancelCurrent, false);
}

GS_ExtQuestCongratsState::GS_ExtQuestCongratsState(std::string questId, std::string text, Callback onClosed)
    : QuestDialogueState(0, std::move(text), std::move(onClosed)), m_questKey(std::move(questId)) {}

void GS_ExtQuestCongratsState::OpenWindow(IQuestDialogs& dialogs, Callback onDone,
                                          std::unique_ptr<CGui>& window) {
    dialogs.OpenDownloadedCompletePopup(m_questKey, std::move(onDone), window);
}

GS_ExtQuestCongratsState* GS_ExtQuestCongratsState::Push(Session& session, const std::string& questId,
                                                         const std::string& text, bool cancelCurrent,
                                                         Callback onClosed) {
    GS_ExtQuestCongratsState* state =
        PushOnCurrent(session.gameHost, new GS_ExtQuestCongratsState(questId, text, std::move(onClosed)),
                      cancelCurrent, false);
    session.townHost.SaveGame();
    return state;
}

// Shares its type with GS_QuestCongratsState, so code that checks the type treats both
// congratulations alike.
std::int32_t GS_ExtQuestCongratsState::GetType() const {
    return kStateTypeQuestCongrats;
}

GS_CommunityInauguration* GS_CommunityInauguration::Push(
    IGameHost& host, const CCommunityBuildingTemplateEntity* buildingTemplate, std::string text,
    bool cancelCurrent, Callback onFirst, Callback onSecond) {
    return PushOnCurrent(host,
                         new GS_CommunityInauguration(buildingTemplate, std::move(text), std::move(onFirst),
                                                      std::move(onSecond)),
                         cancelCurrent, false);
}

GS_CommunityInauguration::GS_CommunityInauguration(const CCommunityBuildingTemplateEntity* buildingTemplate,
                                                   std::string text, Callback onFirst, Callback onSecond)
    : m_template(buildingTemplate),
      m_text(std::move(text)),
      m_onFirst(std::move(onFirst)),
      m_onSecond(std::move(onSecond)) {}

// Closes only the building popup; the base destructor runs afterwards and closes the generic one
// if that was shown instead.
GS_CommunityInauguration::~GS_CommunityInauguration() {
    if (CCommunityBuildingPopupGui* popup = GetBuildingPopup()) popup->Close();
}

// Contains must come before IsCloseRequested: the stack owns the popup, so the pointer may be
// stale and may be dereferenced only once the stack confirms it. A popup that is already closing
// counts as gone, which keeps it from being closed twice.
CCommunityBuildingPopupGui* GS_CommunityInauguration::GetBuildingPopup() const {
    if (m_buildingPopup == nullptr || !GUIStack::HasInstance()) return nullptr;
    GUIStack& stack = *GUIStack::GetInstance();
    return stack.Contains(m_buildingPopup) && !m_buildingPopup->IsCloseRequested() ? m_buildingPopup
                                                                                   : nullptr;
}

void GS_CommunityInauguration::ResumeState() {
    if (m_template != nullptr) {
        // A resume without a suspend before it keeps one popup.
        if (CCommunityBuildingPopupGui* old = GetBuildingPopup()) old->Close();
        // The handlers are passed in the reverse order of the generic popup: the close handler
        // (OnSecond) comes first, the finish handler (OnFirst) after it.
        m_buildingPopup = CCommunityBuildingPopupGui::Open(
            m_template, m_text, [this] { OnSecond(); }, [this] { OnFirst(); }, false);
        return;
    }
    // One flag decides both arguments: an empty text shows kDefaultTextKey and has it looked up,
    // while a given text is shown as it stands.
    const bool noText = m_text.empty();
    // The first button confirms: the question's default captions would put
    // "No" on it.
    ShowPopup(
        noText ? kDefaultTextKey : m_text, noText, [this] { OnFirst(); }, [this] { OnSecond(); },
        Caption("STR_BUT_YES"), Caption("STR_BUT_NO"));
}

}  // namespace game
