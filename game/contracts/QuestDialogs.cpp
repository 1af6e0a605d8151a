/*
 * The shared maker here opens no window for either kind of quest, and reports that only by leaving
 * the caller's pointer alone.
 */
#include "game/contracts/QuestDialogs.h"

namespace game {

namespace {

class NoQuestDialogs : public IQuestDialogs {
public:
    // onDone is dropped without running, so a caller must look at window rather than wait for the
    // callback.
    void OpenAcceptPopup(int, const std::string&, std::function<void()>, std::unique_ptr<CGui>&) override {}
    void OpenCompletePopup(int, std::function<void()>, std::unique_ptr<CGui>&) override {}
    void OpenDownloadedAcceptPopup(const std::string&, std::function<void()>,
                                   std::unique_ptr<CGui>&) override {}
    void OpenDownloadedCompletePopup(const std::string&, std::function<void()>,
                                     std::unique_ptr<CGui>&) override {}
};

}  // namespace

IQuestDialogs& NullQuestDialogs() {
    static NoQuestDialogs dialogs;
    return dialogs;
}

}  // namespace game
