/*
 * Runs the popup window as a state machine driven by three timers: a 20 ms tick, a one-shot
 * display time and a 15 second check. `Advance` moves the clock and fires whatever falls due; the
 * check fetches a batch and asks for a window, the tick moves and fades it through `Step`, and the
 * display time chooses between the next notice and the closing. `m_jobsDone` stays false from the
 * fetch of a batch until its window has gone, which keeps a second batch from replacing the first.
 * Nothing fires before `Start`.
 */
#include "lib/ovlive2/screens/PopupMessages.h"

#include <algorithm>
#include <utility>

namespace ovlive2 {

namespace {

// Empty parts are kept, so n separators give n + 1 parts: "a;b;" gives "a", "b" and "". Even an
// empty text gives one part, which is why the callers may read element 0 unchecked.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + separator.size();
    }
}

}  // namespace

std::vector<std::string> SplitPopupResponse(const std::string& response) {
    return Split(response, ";");
}

PopupNotice ReadPopupEntry(const std::string& entry) {
    const std::vector<std::string> fields = Split(entry, "||");
    PopupNotice notice;
    if (fields.size() == 3) {
        notice.pictureUrl = fields[1];
        notice.text = fields[2];
        notice.fromFriend = true;
    } else {
        // The format has no single field; its whole text is the notice rather than nothing.
        notice.text = fields.size() >= 2 ? fields[1] : fields[0];
    }
    return notice;
}

PopupMessages::PopupMessages(std::function<std::string()> response) : m_response(std::move(response)) {}

void PopupMessages::Start() {
    m_started = true;
    m_jobsDone = true;
    m_nextTick = m_now + kTickMs;
    RestartCheck();
}

void PopupMessages::Advance(std::int64_t ms) {
    const std::int64_t until = m_now + std::max<std::int64_t>(0, ms);
    // Before `Start` the timers still hold -1, which the loop below would take as overdue.
    if (!m_started) {
        m_now = until;
        return;
    }
    for (;;) {
        // The earliest timer due; on a tie the tick first, then the display time, then the check.
        std::int64_t due = m_nextTick;
        int which = 0;
        if (m_showDue >= 0 && m_showDue < due) due = m_showDue, which = 1;
        if (m_nextCheck < due) due = m_nextCheck, which = 2;
        if (due > until) break;
        m_now = due;
        if (which == 0) {
            m_nextTick += kTickMs;
            Step();
        } else if (which == 1) {
            // Cleared before the call because this timer is one-shot: a time left here would stay
            // the earliest one due and the loop would not end.
            m_showDue = -1;
            ShowTimeExpired();
        } else {
            m_nextCheck += kCheckMs;
            Check();
        }
    }
    m_now = until;
}

void PopupMessages::Check() {
    if (!m_jobsDone || m_state == kQuickClose) return;
    const std::string text = m_response ? m_response() : std::string();
    if (text.empty()) return;
    m_entries = SplitPopupResponse(text);
    m_current = 0;
    m_jobsDone = false;
    LoadNotice();
    m_state = kBuild;
}

void PopupMessages::LoadNotice() {
    m_notice = ReadPopupEntry(m_entries[static_cast<std::size_t>(m_current)]);
    m_label = m_notice.text;
}

void PopupMessages::Step() {
    if (m_activity || m_state == kIdle || m_state == kShow) return;
    switch (m_state) {
        case kBuild:
            m_x = kStartX;
            m_y = kStartY;
            m_windowAlpha = 1.0f;  // new views are opaque
            m_textAlpha = 1.0f;
            m_picture = m_notice.fromFriend ? m_notice.pictureUrl : kServerPicture;
            ++m_windowsBuilt;
            m_state = kSlideIn;
            break;
        case kSlideIn:
            // From -63 in steps of 7 the window needs nine ticks, 180 ms, to reach 0; the display
            // time starts only then.
            if (m_y >= 0) break;
            m_y += 7;
            if (m_y >= 0) {
                m_y = 0;
                m_windowAlpha = 1.0f;
                m_textAlpha = 1.0f;
                m_state = kShow;
                m_showDue = m_now + kShowMs;
            }
            break;
        case kFadeIn:
            m_textAlpha += 0.01f;
            if (m_textAlpha >= 1.0f) {
                m_textAlpha = 1.0f;
                m_state = kShow;
                m_showDue = m_now + kShowMs;
            }
            break;
        case kFadeOut:
            m_textAlpha -= 0.01f;
            if (m_textAlpha <= 0.0f) {
                m_label = " ";
                // `ShowTimeExpired` has already moved `m_current` on, so this loads the next
                // notice while the text is invisible.
                LoadNotice();
                m_state = kFadeIn;
                m_picture = m_notice.fromFriend ? m_notice.pictureUrl : kServerPicture;
            }
            break;
        case kClosing:
            m_windowAlpha -= 0.01f;
            m_textAlpha -= 0.01f;
            if (m_windowAlpha <= 0.0f) {
                m_state = kIdle;
                m_jobsDone = true;
            }
            break;
        case kQuickClose:
            m_windowAlpha -= 0.05f;
            m_textAlpha -= 0.05f;
            if (m_windowAlpha <= 0.0f) {
                m_state = kIdle;
                m_jobsDone = true;
                RestartCheck();
            }
            break;
        default:
            break;
    }
}

void PopupMessages::ShowTimeExpired() {
    // A page request hides the window without cancelling this timer, so it can still expire while
    // idle.
    if (m_state == kIdle) {
        m_current = 0;
        return;
    }
    ++m_current;
    // With two entries the first expiry gives 1 and a cross-fade, the second gives 2 and the
    // closing.
    m_state = m_current >= Entries() ? kClosing : kFadeOut;
}

void PopupMessages::Touch() {
    if (m_state != kIdle) m_state = kQuickClose;
}

void PopupMessages::PageRequested() {
    if (m_state == kIdle) return;
    m_state = kIdle;
    m_jobsDone = true;
    RestartCheck();
    m_windowAlpha = 0.0f;
    m_textAlpha = 0.0f;
}

}  // namespace ovlive2
