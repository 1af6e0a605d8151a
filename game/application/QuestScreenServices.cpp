/*
 * Supplies the quest screens with services and opens the quest popups for the dialogue states.
 * Each getter returns the object behind its pointer or, when that is null, a shared null object,
 * so callers need no test of their own. QuestDialogWindows asks its callback for the services at
 * every opening and passes them to the popup's own static function.
 */
#include "game/application/QuestScreenServices.h"

#include <utility>

#include "game/application/ExternalQuestScreens.h"
#include "game/application/QuestAcceptPopupGui.h"
#include "game/application/QuestCompletePopupGui.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/onlinecore/TrackingServices.h"

namespace game {

Session& QuestScreenServices::GetSession() const {
    return session != nullptr ? *session : NullSession();
}

ITrackingServices& QuestScreenServices::GetTracking() const {
    // A function-local static is made on first use and lives on after the call, so the returned
    // reference stays valid.
    static NullTrackingServices none;
    return tracking != nullptr ? *tracking : none;
}

IPortraitSprites& QuestScreenServices::GetPortraits() const {
    static NullPortraitSprites none;
    return portraits != nullptr ? *portraits : none;
}

// The callback is kept rather than its result, so a popup sees the services as they are when it
// opens. It must not be empty, because calling an empty std::function throws.
QuestDialogWindows::QuestDialogWindows(std::function<QuestScreenServices()> services)
    : m_services(std::move(services)) {}

void QuestDialogWindows::OpenAcceptPopup(int questId, const std::string& textKey,
                                         std::function<void()> onDone, std::unique_ptr<CGui>& window) {
    // The caller's window is replaced only when a popup was really made; on null it keeps what it
    // held. The other three methods follow the same rule.
    if (auto popup = CQuestAcceptPopupGui::Show(m_services(), questId, textKey, std::move(onDone), true))
        window = std::move(popup);
}

void QuestDialogWindows::OpenCompletePopup(int questId, std::function<void()> onDone,
                                           std::unique_ptr<CGui>& window) {
    if (auto popup = CQuestCompletePopupGui::Show(m_services(), questId, std::move(onDone), false))
        window = std::move(popup);
}

void QuestDialogWindows::OpenDownloadedAcceptPopup(const std::string& questId, std::function<void()> onDone,
                                                   std::unique_ptr<CGui>& window) {
    if (auto popup = CExtQuestAcceptPopupGui::Open(m_services(), questId, std::move(onDone), true))
        window = std::move(popup);
}

void QuestDialogWindows::OpenDownloadedCompletePopup(const std::string& questId, std::function<void()> onDone,
                                                     std::unique_ptr<CGui>& window) {
    if (auto popup = CExtQuestCompletePopupGui::Open(m_services(), questId, std::move(onDone), false))
        window = std::move(popup);
}

}  // namespace game
