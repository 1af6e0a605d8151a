#pragma once
// The community screens' new-message popups: a small window slides down
// from the top edge, shows each notice of a batch for 2 seconds with a
// cross-fade between them, then fades out; a touch closes it quickly and a
// page request hides it at once. A batch is fetched every 15 seconds from the
// response source. The timers run on the caller's clock: `Advance` fires
// every tick, display-time and check timer that falls due, in order.
// The program does not switch the popups on. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ovlive2 {

struct PopupNotice {
    std::string text;
    std::string pictureUrl;  // a friend's picture; empty for a server notice
    bool fromFriend = false;
};

// The response's entries (separated by ";").
std::vector<std::string> SplitPopupResponse(const std::string& response);
// An entry "id||picture||text" is a friend's notice, "id||text" the server's;
// an entry without "||" is a server notice of its whole text.
PopupNotice ReadPopupEntry(const std::string& entry);

class PopupMessages {
public:
    enum State { kIdle, kBuild, kSlideIn, kShow, kFadeIn, kFadeOut, kClosing, kQuickClose };
    static constexpr std::int64_t kTickMs = 20;
    static constexpr std::int64_t kShowMs = 2000;
    static constexpr std::int64_t kCheckMs = 15000;
    static constexpr int kStartX = 8;
    static constexpr int kStartY = -63;
    static constexpr const char* kServerPicture = "server_icon.png";

    // `response` answers the text of one check.
    explicit PopupMessages(std::function<std::string()> response);

    // Starts the animation tick and the repeating check.
    void Start();
    // The clock moved on by `ms`.
    void Advance(std::int64_t ms);
    void Touch();
    // A page request: the window hidden at once and the check started anew.
    void PageRequested();
    // While a page request is under way the animation waits.
    void SetActivity(bool busy) { m_activity = busy; }

    State CurrentState() const { return m_state; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    float WindowAlpha() const { return m_windowAlpha; }
    float TextAlpha() const { return m_textAlpha; }
    const std::string& LabelText() const { return m_label; }
    // The picture the notice on show has: a friend's address or the server's picture.
    const std::string& Picture() const { return m_picture; }
    const PopupNotice& Notice() const { return m_notice; }
    int CurrentIndex() const { return m_current; }
    int Entries() const { return static_cast<int>(m_entries.size()); }
    bool JobsDone() const { return m_jobsDone; }
    int WindowsBuilt() const { return m_windowsBuilt; }
    std::int64_t Now() const { return m_now; }

private:
    void Check();
    void Step();
    void ShowTimeExpired();
    void LoadNotice();
    void RestartCheck() { m_nextCheck = m_now + kCheckMs; }

    std::function<std::string()> m_response;
    bool m_started = false;
    bool m_activity = false;
    bool m_jobsDone = true;
    State m_state = kIdle;
    std::int64_t m_now = 0;
    std::int64_t m_nextTick = -1, m_nextCheck = -1, m_showDue = -1;  // -1: not scheduled
    std::vector<std::string> m_entries;
    int m_current = 0;
    PopupNotice m_notice;
    std::string m_label, m_picture;
    int m_x = kStartX, m_y = kStartY;
    float m_windowAlpha = 0.0f, m_textAlpha = 0.0f;
    int m_windowsBuilt = 0;
};

}  // namespace ovlive2
