#pragma once
// What the quest screens use of the running game beyond the quest managers:
// the session (states pushed on its game host, the shop's buy state, the
// town's save), the tracking events and the maker of downloaded pictures.
// A null member takes its null form. QuestDialogWindows answers the
// session's quest dialogs with the accept and complete popups.

#include <functional>
#include <memory>
#include <string>

#include "game/contracts/QuestDialogs.h"

namespace game {

class IPortraitSprites;
class ITrackingServices;
struct Session;

struct QuestScreenServices {
    Session* session = nullptr;
    ITrackingServices* tracking = nullptr;
    IPortraitSprites* portraits = nullptr;
    // Opens the store page of a promoted game's code; unset: none.
    std::function<void(const std::string& gameCode)> openStoreLink;
    bool tablet = false;

    Session& GetSession() const;
    ITrackingServices& GetTracking() const;
    IPortraitSprites& GetPortraits() const;
};

// The quest dialogue states' windows: the accept popup (opaque) and the
// complete popup (not opaque), of quests and of downloaded quests, made with
// the services of the moment.
class QuestDialogWindows final : public IQuestDialogs {
public:
    explicit QuestDialogWindows(std::function<QuestScreenServices()> services);
    void OpenAcceptPopup(int questId, const std::string& textKey, std::function<void()> onDone,
                         std::unique_ptr<CGui>& window) override;
    void OpenCompletePopup(int questId, std::function<void()> onDone, std::unique_ptr<CGui>& window) override;
    void OpenDownloadedAcceptPopup(const std::string& questId, std::function<void()> onDone,
                                   std::unique_ptr<CGui>& window) override;
    void OpenDownloadedCompletePopup(const std::string& questId, std::function<void()> onDone,
                                     std::unique_ptr<CGui>& window) override;

private:
    std::function<QuestScreenServices()> m_services;
};

}  // namespace game
