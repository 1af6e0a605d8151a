/*
 * Turns the current game state into a profile and hands the online client only what differs from
 * the stored copy. Update runs each frame and calls Push when one is due; Push builds the whole
 * profile, then reduces it to a difference. The result comes back through OnMerged, which posts
 * Merged, where the retry time, the listeners and the in-flight state are settled. A shared Link
 * connects a pending merge to the manager and can outlive it.
 */
#include "game/online/profile/UserProfileManager.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"

namespace game::sns {

namespace {

// Lets an unsigned number be compared by value, since JsonCpp's equality also compares types and a
// signed 5 differs from an unsigned 5. A missing or non-numeric value gives 0, so a new unsigned
// member that is 0 counts as unchanged.
std::uint64_t UnsignedOf(const Json::Value& value) {
    if (value.isUInt64()) return value.asUInt64();
    if (value.isInt64()) return static_cast<std::uint64_t>(value.asInt64());
    return 0;
}

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 text, pass
// through.
std::string ProfileLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// Walks the names in `now` only, so a member found just in `before` is never reported. With {a: 1,
// b: {c: 2}} against {a: 1, b: {c: 3}} the result is {b: {c: 2}}.
Json::Value ProfileDifference(const Json::Value& now, const Json::Value& before) {
    Json::Value difference;
    if (!now.isObject()) return difference;
    static const Json::Value kNull;
    for (const std::string& name : now.getMemberNames()) {
        const Json::Value& value = now[name];
        // JsonCpp's find accepts only an object or null, hence the check first when the old value
        // has another type.
        const Json::Value* found =
            before.isObject() ? before.find(name.data(), name.data() + name.size()) : nullptr;
        const Json::Value& old = found != nullptr ? *found : kNull;
        if (value.isObject() || value.isNull()) {
            Json::Value inner = ProfileDifference(value, old);
            if (!inner.isNull()) difference[name] = std::move(inner);
        } else if (value.type() == Json::uintValue) {
            if (value.asUInt64() != UnsignedOf(old)) difference[name] = value;
        } else if (value != old) {
            difference[name] = value;
        }
    }
    return difference;
}

Json::Value BuildProfile(const Json::Value& stored, const ProfileGameValues& values,
                         const std::string& country, std::uint32_t played) {
    // Starting from the stored copy keeps members that the game does not write.
    Json::Value profile = stored.isObject() ? stored : Json::Value(Json::objectValue);
    profile["xp"] = values.xp;
    profile["language"] = ProfileLower(values.language);
    profile["country"] = ProfileLower(country);
    profile["level"] = values.level;
    profile["_total_expansions"] = values.expansions;
    profile["_energy_bar_size"] = values.energyBar;
    if (values.hasTown) {
        Json::Value inventory(Json::objectValue);
        inventory["cash"] = values.rubies;
        inventory["coins"] = values.coins;
        for (const std::string& name : values.townItems) {
            // Indexing creates a null member on first sight, which counts as 0, so a name listed
            // twice ends at 2.
            const Json::Value& held = inventory[name];
            inventory[name] = (held.isInt() ? held.asInt() : 0) + 1;
        }
        const std::string key = "inventory";
        const Json::Value* before = profile.find(key.data(), key.data() + key.size());
        // Items gone from the town are written as 0 because the difference only looks at names
        // present in the new profile: a stored count of 2 would otherwise stay online. This has to
        // run before the old inventory is replaced below.
        if (before != nullptr && before->isObject())
            for (const std::string& name : before->getMemberNames())
                if (!inventory.isMember(name)) inventory[name] = 0;
        profile["inventory"] = std::move(inventory);
        profile["_shire_population"] = values.population;
    }
    const Json::Value& total = profile["total_playtime"];
    // Read as an integer: anything else counts as 0; the sum stops at the top.
    const std::int64_t held = total.isInt64() ? total.asInt64() : 0;
    // The held value is capped before the addition, so the sum cannot overflow: with INT64_MAX - 5
    // held and 10 played, the cap is INT64_MAX - 10 and the total INT64_MAX.
    profile["total_playtime"] =
        static_cast<Json::Int64>(std::min<std::int64_t>(INT64_MAX - played, held) + played);
    return profile;
}

// Shared with the merges on their way, which may complete after the manager.
struct UserProfileManager::Link {
    std::mutex lock;
    UserProfileManager* manager = nullptr;
};

UserProfileManager::UserProfileManager(zephra::Zephra* client, ProfileHost host)
    : m_client(client), m_host(std::move(host)), m_link(std::make_shared<Link>()) {
    m_link->manager = this;
}

UserProfileManager::~UserProfileManager() {
    // Waits for a completion that is using the manager under the lock; later ones find null and do
    // nothing.
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_link->manager = nullptr;
    // Takes this manager's share out of the static count, which would otherwise stay raised for a
    // merge whose completion is dropped.
    SetInFlight(false);
}

void UserProfileManager::SetInFlight(bool inFlight) {
    // The shared count moves only when the flag really changes, so repeated calls with the same
    // value do not skew it.
    if (m_inFlight.exchange(inFlight) != inFlight) s_inFlight.fetch_add(inFlight ? 1 : -1);
}

void UserProfileManager::Update() {
    if (m_client == nullptr || !m_host.now) return;
    if (!m_ready) {
        if (!m_client->IsInitialized() || !m_host.gameLoaded || !m_host.gameLoaded()) return;
        m_ready = true;
    }
    zephra::UserProfile* profile = m_client->GetZephraBramholt().GetUserProfile();
    const std::uint32_t now = m_host.now();
    if (!profile->IsInitialized() && now - m_lastInitAttempt >= kInitInterval) {
        m_lastInitAttempt = now;
        profile->Initialize(kDeviceCredential, true, nullptr, nullptr);
    }
    if (now - m_lastPush > kPushInterval && profile->IsInitialized()) Push();
}

void UserProfileManager::Push() {
    ProfileGameValues values;
    // Leaves the push time alone, so the next frame tries again. It also comes before
    // playedSeconds, which counts from its previous call and would lose that time on an early
    // return.
    if (!m_host.read || !m_host.read(values)) return;
    zephra::UserProfile* profile = m_client->GetZephraBramholt().GetUserProfile();
    Json::Value stored;
    // If the read fails, the previous copy remains the base; while that is still null, the
    // difference is taken against nothing.
    if (profile->GetProfile(stored) == 0) m_stored = std::move(stored);
    const std::uint32_t now = m_host.now();
    const std::uint32_t played = m_host.playedSeconds ? m_host.playedSeconds(now) : 0;
    const std::string country = m_client->GetDeviceTexts()[zephra::kDeviceCountry];
    m_pending = ProfileDifference(BuildProfile(m_stored, values, country, played), m_stored);
    // The completion gets its own heap-held reference to the Link and frees it in OnMerged; on a
    // refusal it is freed here.
    auto* link = new std::shared_ptr<Link>(m_link);
    const int handed = profile->MergeProfile(m_pending, true, &UserProfileManager::OnMerged, link);
    if (handed == 0) {
        SetInFlight(true);
    } else {
        delete link;
        if (m_host.log)
            m_host.log("the profile was not sent: the online client refused it (" + std::to_string(handed) +
                       ")");
    }
    // Also set after a refusal, which therefore waits the full interval, unlike a merge that fails
    // later.
    m_lastPush = now;
}

void UserProfileManager::OnMerged(int, const std::string&, int result, void* data) {
    // Declared before the guard so that it is destroyed after it: the mutex is unlocked before the
    // last reference to its Link can go.
    std::unique_ptr<std::shared_ptr<Link>> link(static_cast<std::shared_ptr<Link>*>(data));
    std::lock_guard<std::mutex> guard((*link)->lock);
    UserProfileManager* manager = (*link)->manager;
    if (manager == nullptr || !manager->m_host.post) return;
    manager->m_host.post([manager, result] { manager->Merged(result); });
}

void UserProfileManager::Merged(int result) {
    if (result != 0) {
        // Again about one game second later.
        m_lastPush = m_host.now() - kPushInterval;
        if (m_host.log)
            m_host.log("the profile push failed (" + std::to_string(result) + "); it is sent again");
    } else {
        // Listeners run before the flag is cleared, so IsPushInFlight is still true inside them.
        for (const std::function<void()>& listener : m_listeners) listener();
    }
    SetInFlight(false);
}

}  // namespace game::sns
