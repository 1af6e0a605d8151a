#pragma once
// The windows of the quest dialogue states: a quest's accept popup (its
// introduction, opened for an unseen quest) and its complete popup (the
// congratulation), of the quests and of the downloaded quests. The session holds the maker (the game's: the
// quest screens of game/application); the null form makes no window, and the states then show their text in
// the plain message popup.

#include <functional>
#include <memory>
#include <string>

namespace game {

class CGui;

class IQuestDialogs {
public:
    virtual ~IQuestDialogs() = default;
    // Sets `window` to the quest's accept popup, already on the window stack
    // and owned by the caller (off the stack before it is deleted); `onDone`
    // runs once it closed on accept or not now. `textKey` names the
    // introduction's text. Leaves `window` as it is when none is made. (An
    // out parameter: the window's type is the window library's.)
    virtual void OpenAcceptPopup(int questId, const std::string& textKey, std::function<void()> onDone,
                                 std::unique_ptr<CGui>& window) = 0;
    // As OpenAcceptPopup for the complete popup of a quest just completed;
    // `onDone` runs on continue, before the popup closes.
    virtual void OpenCompletePopup(int questId, std::function<void()> onDone,
                                   std::unique_ptr<CGui>& window) = 0;
    // The same two for a downloaded quest, named by its id text.
    virtual void OpenDownloadedAcceptPopup(const std::string& questId, std::function<void()> onDone,
                                           std::unique_ptr<CGui>& window) = 0;
    virtual void OpenDownloadedCompletePopup(const std::string& questId, std::function<void()> onDone,
                                             std::unique_ptr<CGui>& window) = 0;
};

// The null form.
IQuestDialogs& NullQuestDialogs();

}  // namespace game
