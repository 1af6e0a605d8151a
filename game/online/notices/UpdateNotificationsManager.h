#pragma once
// CUpdateNotificationsManager: tells the player when the installed game is
// older than the versions the community server announces (below its minimum:
// a forced notice with one update button; below its latest: an optional one
// with update and later), at most once per notice interval or after a number
// of checks, and asks for a rating a few up-to-date checks after an update
// was installed. Its counters are the "updatenotif" block (the 9 bytes of
// game::save::UpdateNoticeBlock). Everything it reads and does goes through
// its host. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/onlinecore/TrackingServices.h"
#include "game/player/SaveBlocks.h"

namespace game::sns {

// Version texts as dotted numbers: each part by its leading decimal number
// (any length), then by the rest as text; a missing or empty part counts as
// 0, so "1.0" equals "1.0.0" and "1.10" comes after "1.9". <0, 0, >0.
int CompareVersions(const std::string& a, const std::string& b);

class CUpdateNotificationsManager {
public:
    static constexpr int kUpdatedEvent = 29622;
    static constexpr int kChoiceEvent = 13042;
    static constexpr int kUpdateChosen = 48963;
    static constexpr int kLaterChosen = 48964;
    // Up-to-date checks before the rate prompt is offered.
    static constexpr int kRatePromptStarts = 4;

    struct Host {
        std::function<std::uint32_t()> now;
        std::function<std::string()> shortVersion;
        // False while the server's text is not known.
        std::function<bool(std::string&)> minimumVersion;
        std::function<bool(std::string&)> latestVersion;
        std::function<std::uint16_t()> noticeGameStarts;
        std::function<std::uint32_t()> noticeInterval;
        // The player's rate answer, and the game's rate-prompt flag.
        std::function<bool()> isRateAnswered;
        std::function<void()> clearRateAnswered;
        std::function<void(bool due)> setRatePromptDue;
        std::function<void()> showRatePrompt;
        std::function<void(int eventId, const std::vector<TrackingValue>& values)> track;
        std::function<int()> trackingLevel;
        std::function<std::string(const char* key)> text;
        // An exclusive alert: `message`, the first button and, unless
        // `second` is null, a second one; each runs its callback.
        std::function<void(const std::string& message, const std::string& first, const std::string* second,
                           std::function<void()> onFirst, std::function<void()> onSecond)>
            alert;
        std::function<void()> openStore;
        // The stored blob (false: none) and a new one written whole.
        std::function<bool(std::vector<std::uint8_t>& blob)> read;
        std::function<void(const std::vector<std::uint8_t>& blob)> write;
    };

    // The host's read and write over the block file at `path`, replaced
    // atomically; a file that is no block database is kept aside.
    static void UseBlockFile(Host& host, const std::string& path);

    explicit CUpdateNotificationsManager(Host host) : m_host(std::move(host)) {}

    // The counters read back (defaults for a missing or odd blob), the
    // up-to-date state taken and the game's rate-prompt flag set or cleared.
    void Load();
    // Queues the forced or the optional notice when one is due.
    void CheckForUpdate();
    void Save() const;
    // The rate prompt shown; the up-to-date count starts again.
    void ShowRatePrompt();
    void OnUpdateChosen();
    void OnLaterChosen();

    const save::UpdateNoticeBlock& State() const { return m_state; }

private:
    bool IsBelow(const std::function<bool(std::string&)>& server) const;
    void Track(int eventId, std::vector<TrackingValue> values) const;
    int Level() const;
    std::string Text(const char* key) const;

    Host m_host;
    save::UpdateNoticeBlock m_state;
};

}  // namespace game::sns
