#pragma once
// NativePopupMgr: the queue of the device's own alerts (failed purchases and
// social actions, the no-space warning, confirmations). Alerts are shown one
// at a time through the platform's AlertPresenter, on the main loop's next
// pass; a tapped button runs one callback of its alert and the next alert
// follows. An alert whose message equals the one at the front is dropped; an
// exclusive alert ends (and visibly dismisses) the one on screen and takes
// its place. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "master_libs/Kesto/core/Singleton.h"

namespace platform {
class AlertPresenter;
}

namespace game {

// One queued alert. Without an OK caption the alert has one button, which
// runs the cancel callback.
struct PopupQueueEntry {
    std::string message;
    std::string cancelCaption;
    bool hasOkCaption = false;
    std::string okCaption;
    std::function<void()> onOk;
    std::function<void()> onCancel;
};

class NativePopupMgr : public Singleton<NativePopupMgr> {
public:
    // Runs work on the main loop's next pass.
    using Poster = std::function<void(std::function<void()>)>;
    static constexpr int kLanguageWithoutBars = 6;

    // Shows through `presenter` (not owned; null: alerts are queued and
    // reported on stderr, never shown); `post` defers the showing (empty:
    // at once).
    NativePopupMgr(platform::AlertPresenter* presenter, Poster post);
    // Takes the alert on screen away; queued callbacks never run.
    ~NativePopupMgr() override;
    NativePopupMgr(const NativePopupMgr&) = delete;
    NativePopupMgr& operator=(const NativePopupMgr&) = delete;

    // Queues an alert of `message` with the cancel button `cancelCaption` and,
    // unless `okCaption` is null, an OK button. In language 6 the message
    // loses every "|". Empty callbacks are skipped.
    void AddPopup(const std::string& message, const std::string* okCaption, const std::string& cancelCaption,
                  bool exclusive, std::function<void()> onOk, std::function<void()> onCancel);

    const std::deque<PopupQueueEntry>& GetQueue() const { return m_queue; }
    // An alert of the front entry is on screen (or about to be).
    bool IsShowing() const { return m_showing; }

private:
    void ShowAlert();
    // Ends the alert on screen: its entry leaves the queue, then one of its
    // callbacks runs (so a callback may queue alerts of its own).
    void FinishCurrentAlert(int buttonIndex);
    void OnButton(std::uint64_t alert, int buttonIndex);

    platform::AlertPresenter* m_presenter;
    Poster m_post;
    std::deque<PopupQueueEntry> m_queue;
    bool m_showing = false;
    std::uint64_t m_alert = 0;  // the identity of the alert on screen
    // Deferred work and presenter callbacks check it: the manager may be gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// NativePopupMgr::AddPopup on the instance; without one the message goes to
// stderr, so a lost alert is not silent.
void AddNativePopup(const std::string& message, const std::string* okCaption,
                    const std::string& cancelCaption, bool exclusive, std::function<void()> onOk,
                    std::function<void()> onCancel);

}  // namespace game
