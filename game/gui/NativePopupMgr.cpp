/*
 * Keeps alerts in a queue whose front entry is the one on screen. AddPopup fills the queue,
 * ShowAlert presents the front through the presenter, and OnButton passes a tap to
 * FinishCurrentAlert, which removes the entry and runs its callback before the next is shown.
 * Since showing is deferred and taps come back later, each showing carries a number from m_alert,
 * and work with an outdated number does nothing.
 */
#include "game/gui/NativePopupMgr.h"

#include <algorithm>
#include <cstdio>

#include "game/core/framework/StringMgr.h"
#include "platform/alerts/AlertPresenter.h"

namespace game {

NativePopupMgr::NativePopupMgr(platform::AlertPresenter* presenter, Poster post)
    : m_presenter(presenter), m_post(std::move(post)) {}

// The flag is cleared before Dismiss, so a presenter callback arriving during or after destruction
// returns without touching the manager.
NativePopupMgr::~NativePopupMgr() {
    *m_alive = false;
    if (m_showing && m_presenter != nullptr) m_presenter->Dismiss();
}

void NativePopupMgr::AddPopup(const std::string& message, const std::string* okCaption,
                              const std::string& cancelCaption, bool exclusive, std::function<void()> onOk,
                              std::function<void()> onCancel) {
    PopupQueueEntry entry;
    entry.message = message;
    const StringMgr* texts = StringMgr::GetInstance();
    if (texts != nullptr && texts->GetLanguage() == kLanguageWithoutBars) {
        // Bars go before the duplicate test, so stripped text is compared with stripped text:
        // "a|b" matches a queued "ab".
        entry.message.erase(std::remove(entry.message.begin(), entry.message.end(), '|'),
                            entry.message.end());
    }
    // Repeated failures must not stack up the same alert.
    if (!m_queue.empty() && m_queue.front().message == entry.message) return;
    entry.cancelCaption = cancelCaption;
    entry.hasOkCaption = okCaption != nullptr;
    if (okCaption != nullptr) entry.okCaption = *okCaption;
    entry.onOk = std::move(onOk);
    entry.onCancel = std::move(onCancel);

    if (exclusive) {
        // Index 0 is never the OK index, so the replaced alert ends through its cancel callback.
        // That callback may show an alert; the ShowAlert below dismisses it and its entry waits
        // behind the exclusive one.
        FinishCurrentAlert(0);
        m_queue.push_front(std::move(entry));
        ShowAlert();
        return;
    }
    m_queue.push_back(std::move(entry));
    if (!m_showing) ShowAlert();
}

void NativePopupMgr::ShowAlert() {
    if (m_queue.empty()) return;
    // An alert still on screen (one a callback showed) goes; its entry waits.
    if (m_showing && m_presenter != nullptr) m_presenter->Dismiss();
    m_showing = true;
    // The number changes at each showing and each finish: alert 1 ends, m_alert becomes 2, the
    // next showing is 3, and a late tap for 1 is ignored.
    const std::uint64_t alert = ++m_alert;
    const PopupQueueEntry& front = m_queue.front();
    platform::AlertContent content;
    content.message = front.message;
    content.cancelCaption = front.cancelCaption;
    content.hasOtherButton = front.hasOkCaption;
    content.otherCaption = front.okCaption;
    if (m_presenter == nullptr) {
        std::fprintf(stderr, "alert not shown (no alert box): %s\n", content.message.c_str());
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // The content is captured by value because the front entry may have left the queue when this
    // runs.
    auto show = [this, alive, alert, content] {
        // Ended or replaced before the main loop came round: nothing to show.
        if (alive.expired() || !*alive.lock() || !m_showing || m_alert != alert) return;
        m_presenter->Show(content, [this, alive, alert](int buttonIndex) {
            if (!alive.expired() && *alive.lock()) OnButton(alert, buttonIndex);
        });
    };
    if (m_post) {
        m_post(std::move(show));
    } else {
        show();
    }
}

void NativePopupMgr::OnButton(std::uint64_t alert, int buttonIndex) {
    // A tap on an alert that was replaced never finishes its successor.
    if (!m_showing || alert != m_alert) return;
    FinishCurrentAlert(buttonIndex);
    // The callback may have shown an alert of its own already.
    if (!m_showing) ShowAlert();
}

void NativePopupMgr::FinishCurrentAlert(int buttonIndex) {
    if (!m_showing || m_queue.empty()) return;
    if (m_presenter != nullptr && m_presenter->IsShowing()) m_presenter->Dismiss();
    // The entry is moved out and the state settled before a callback runs, so a callback that
    // calls AddPopup finds no alert showing and a consistent queue.
    PopupQueueEntry entry = std::move(m_queue.front());
    m_queue.pop_front();
    m_showing = false;
    ++m_alert;
    const int okIndex = entry.hasOkCaption ? 1 : -1;
    if (buttonIndex == okIndex && entry.onOk) {
        entry.onOk();
    } else if (entry.onCancel) {
        entry.onCancel();
    }
}

void AddNativePopup(const std::string& message, const std::string* okCaption,
                    const std::string& cancelCaption, bool exclusive, std::function<void()> onOk,
                    std::function<void()> onCancel) {
    if (NativePopupMgr* alerts = NativePopupMgr::GetInstance()) {
        alerts->AddPopup(message, okCaption, cancelCaption, exclusive, std::move(onOk), std::move(onCancel));
        return;
    }
    std::fprintf(stderr, "alert not shown (no alert queue): %s\n", message.c_str());
}

}  // namespace game
