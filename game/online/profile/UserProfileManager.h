#pragma once
// UserProfileManager: keeps the player's profile in the online profile store
// up to date. Every 600 game seconds (once the client started and the shop and
// the town are loaded) it builds the profile from the game over the stored
// one and sends, as a merge, only the members that changed; the profile is
// initialised first (the device credential, asked at most every 21 s).
//
// Main thread, apart from the merge's completion, which comes on a request
// thread: it only stores its result and posts the rest (the next push time,
// the in-flight flag, the listeners) to the main thread. A completion that
// comes after the manager is dropped.

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zephra {
class Zephra;
}

namespace game::sns {

// What the game holds that the profile shows.
struct ProfileGameValues {
    std::int32_t xp = 0;
    std::int32_t level = 0;
    std::int32_t expansions = 0;
    std::int32_t energyBar = 0;
    std::int32_t coins = 0;
    std::int32_t rubies = 0;
    // Lower case.
    std::string language;
    // The town: whether its map exists, the price-entity name of each of its
    // elements that the shop sells (in the map's order) and its population.
    bool hasTown = false;
    std::vector<std::string> townItems;
    std::int32_t population = 0;
};

struct ProfileHost {
    // Game seconds.
    std::function<std::uint32_t()> now;
    // The shop and the town map exist and are loaded; unset: never.
    std::function<bool()> gameLoaded;
    // The game's values; false without a player (nothing is pushed).
    std::function<bool(ProfileGameValues& values)> read;
    // Game seconds played since the previous call (the session tracker's).
    std::function<std::uint32_t(std::uint32_t now)> playedSeconds;
    // Hands work to the main thread's next full frame.
    std::function<void(std::function<void()> work)> post;
    std::function<void(const std::string& line)> log;
};

// The members of `now` that differ from `before`: objects recursively (an
// unchanged or empty one left out), unsigned integers by value, the rest by
// equality; null when nothing differs.
Json::Value ProfileDifference(const Json::Value& now, const Json::Value& before);

// `stored` with the game's values written over it (the "inventory" and the
// population only with a town; an item the stored inventory lists and the
// town lacks as 0) and `played` seconds added to "total_playtime".
Json::Value BuildProfile(const Json::Value& stored, const ProfileGameValues& values,
                         const std::string& country, std::uint32_t played);

class UserProfileManager {
public:
    static constexpr std::uint32_t kPushInterval = 600;
    static constexpr std::uint32_t kInitInterval = 21;
    static constexpr int kDeviceCredential = 16;

    // `client` (null: nothing is pushed) outlives the manager.
    UserProfileManager(zephra::Zephra* client, ProfileHost host);
    ~UserProfileManager();
    UserProfileManager(const UserProfileManager&) = delete;
    UserProfileManager& operator=(const UserProfileManager&) = delete;

    // The per-frame step: readiness, initialisation, the push when due.
    void Update();
    // The next push as soon as game time passes 600 s.
    void ForcePush() { m_lastPush = 0; }
    // Called on the main thread after each push that succeeded, in order.
    void AddPushListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }

    bool IsReady() const { return m_ready; }
    bool IsInFlight() const { return m_inFlight.load(); }
    // Any manager's merge is on its way (the purchase manager waits for it).
    static bool IsPushInFlight() { return s_inFlight.load() > 0; }
    // What the last push built and sent.
    const Json::Value& GetPendingChanges() const { return m_pending; }
    std::uint32_t GetLastPushTime() const { return m_lastPush; }

private:
    struct Link;
    static void OnMerged(int operation, const std::string& response, int result, void* data);
    void Push();
    void Merged(int result);
    void SetInFlight(bool inFlight);

    zephra::Zephra* m_client;
    ProfileHost m_host;
    bool m_ready = false;
    std::uint32_t m_lastPush = 0;
    std::uint32_t m_lastInitAttempt = 0;
    Json::Value m_stored;
    Json::Value m_pending;
    std::vector<std::function<void()>> m_listeners;
    std::atomic<bool> m_inFlight{false};
    std::shared_ptr<Link> m_link;
    static inline std::atomic<int> s_inFlight{0};
};

}  // namespace game::sns
