#pragma once
// CPortraitMap: the portraits of a list of users (friends), one player per
// user id, whose pictures a loader thread of its own downloads so that no
// frame waits for them. StartLoading hands it the users (their social data
// by id); the loader takes them in id order, downloads a user's "picture"
// address when the data holds no bytes yet (https, or http to this machine
// only: another address is never requested), and marks the user ready. A
// failed or refused download still makes a portrait of what the data holds.
//
// The players themselves draw with the GL context, so the main thread
// builds each one on the first Get or Has after its user is ready; a player
// is then kept until the map goes (handed-out pointers stay valid), and a
// new StartLoading keeps every player and readies only the missing users.
// StartLoading replaces the users still pending, Request adds to them; both
// never wait: they start a loader only when none runs. GetUser hands
// out a copy of a ready user's data, downloaded bytes included, so that a
// window can make and hold a player of its own.
// The loader and Get/Has share one lock. StopLoader and the destructor end
// the loader (stop, join); they wait for a download under way. On the counted clock the loading holds a
// ticket of the program's count of outstanding requests from StartLoading until the last user is ready (or
// the loader stops), each picture's from its download's start until its user is ready.

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "webtools/RequestsInFlight.h"

namespace kesto::thread {
class Thread;
}

namespace game {
class SpritePlayer;
}

namespace game::sns {

class CPortraitMap {
public:
    using Users = std::map<std::string, sociallib::SNSUserData>;
    // A user's player, from what the data holds (main thread).
    using MakePlayer = std::function<std::unique_ptr<SpritePlayer>(const sociallib::SNSUserData& user)>;
    struct Settings {
        // Unset: downloadUrlToStream within its default limits.
        sociallib::Downloader download;
        // Unset: a PortraitSpritePlayer playing its animation 0 looped.
        MakePlayer makePlayer;
        // The program's count of outstanding requests; null: none counted.
        ovwebtools::RequestsInFlight* inFlight = nullptr;
    };

    CPortraitMap();
    explicit CPortraitMap(Settings settings);
    // An empty map with the other's settings (maps are copied only while empty).
    CPortraitMap(const CPortraitMap& other);
    CPortraitMap& operator=(const CPortraitMap&) = delete;
    ~CPortraitMap();

    // The user's player, made now when the user is ready; false while pending.
    bool Get(const std::string& userId, SpritePlayer*& player);
    bool Has(const std::string& userId);
    // The users to ready from now on (main thread; never waits).
    void StartLoading(const Users& users);
    // Adds the users not yet ready or pending (main thread; never waits).
    void Request(const Users& users);
    // A copy of the ready user's data; false while pending or unknown.
    bool GetUser(const std::string& userId, sociallib::SNSUserData& user) const;
    void StopLoader();
    // Users ready or with a player.
    std::size_t Count() const;

private:
    static void Loader(void* self);
    void Load();
    // A new loader for what is pending, with the loading's ticket.
    void StartLoader();
    // StartLoader after the loader before, which has ended, is joined.
    void RestartLoader();
    // Under the lock: the ready user's player made and kept.
    SpritePlayer* Find(const std::string& userId);

    Settings m_settings;
    mutable std::mutex m_lock;
    std::map<std::string, std::unique_ptr<SpritePlayer>> m_players;
    std::map<std::string, sociallib::SNSUserData> m_ready;
    // Shared with the loader under the lock.
    Users m_pending;
    // The loader takes no more users: set (under the lock) as it finds
    // nothing pending or is stopped, cleared when a loader starts.
    bool m_loaderDone = true;
    std::unique_ptr<kesto::thread::Thread> m_loader;
    std::atomic<bool> m_stop{false};
    // The loading's ticket: set before the loader starts, then the loader's
    // until it ends (or is joined).
    ovwebtools::InFlightTicket m_ticket;
};

}  // namespace game::sns
