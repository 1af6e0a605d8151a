/*
 * Downloads users' pictures on a background thread and turns them into sprite players when a
 * caller first looks them up. An entry moves from m_pending to m_ready on the loader thread. Find
 * then builds its player into m_players on the caller's thread and leaves the ready data in place.
 * One mutex guards the three maps and m_loaderDone, which decides under that lock whether a new
 * batch needs a new thread or is picked up by the running one.
 */
#include "game/online/friends/PortraitMap.h"

#include <utility>

#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/online/social/SNSManager.h"
#include "game/online/social/SyndraCredentials.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/thread/Thread.h"
#include "webtools/ServiceUrl.h"

namespace game::sns {

CPortraitMap::CPortraitMap() : CPortraitMap(Settings()) {}

CPortraitMap::CPortraitMap(Settings settings) : m_settings(std::move(settings)) {
    if (!m_settings.download)
        m_settings.download = [](CDynamicMemoryStream& stream, const std::string& url) {
            sociallib::downloadUrlToStream(stream, url);
        };
    if (!m_settings.makePlayer)
        m_settings.makePlayer = [](const sociallib::SNSUserData& user) -> std::unique_ptr<SpritePlayer> {
            auto player = std::make_unique<PortraitSpritePlayer>(SNSManager::ToSocialUserData(user));
            player->SetAnim(0, true);
            return player;
        };
}

// Only the settings are copied: queued users, ready data, players and the loader thread stay with
// the source.
CPortraitMap::CPortraitMap(const CPortraitMap& other) : m_settings(other.m_settings) {}

CPortraitMap::~CPortraitMap() {
    // The loader uses the maps, so it has to be joined before they are cleared.
    StopLoader();
    std::lock_guard<std::mutex> guard(m_lock);
    m_players.clear();
    m_ready.clear();
    m_pending.clear();
}

void CPortraitMap::StopLoader() {
    if (m_loader == nullptr) return;
    // Load checks the flag once per user, so the join below can last as long as the download under
    // way. Users still queued stay in m_pending.
    m_stop = true;
    m_loader->Join();
    m_loader.reset();
    m_ticket.End();
}

void CPortraitMap::StartLoading(const Users& users) {
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Replaces the queue only; users already ready keep their data and players.
        m_pending.clear();
        // Keyed as the portraits are asked for: the user id without a credential type.
        for (const auto& [id, user] : users) m_pending.emplace(StripCredentialType(id), user);
        // A running loader takes the new list after its download under way.
        start = m_loaderDone && !m_pending.empty();
    }
    if (start) RestartLoader();
}

void CPortraitMap::Request(const Users& users) {
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& [raw, user] : users) {
            const std::string id = StripCredentialType(raw);
            // Unlike StartLoading this adds to the queue. If two raw ids strip to the same id, the
            // first one queued stays.
            if (m_players.count(id) == 0 && m_ready.count(id) == 0) m_pending.emplace(id, user);
        }
        start = m_loaderDone && !m_pending.empty();
    }
    if (start) RestartLoader();
}

void CPortraitMap::RestartLoader() {
    // The loader before has taken its last user: its join waits for no download.
    if (m_loader != nullptr) {
        // The old thread still ends m_ticket after setting m_loaderDone. Joining it first keeps
        // that late End from hitting the next loader's ticket.
        m_loader->Join();
        m_loader.reset();
        m_ticket.End();
    }
    StartLoader();
}

void CPortraitMap::StartLoader() {
    m_stop = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set before the thread exists, so that a request arriving meanwhile only queues its users
        // and starts no second loader.
        m_loaderDone = false;
    }
    // Held from here: no frame runs before the loader has the users.
    m_ticket = ovwebtools::InFlightTicket(m_settings.inFlight);
    m_loader = std::make_unique<kesto::thread::Thread>(&CPortraitMap::Loader, this);
}

void CPortraitMap::Loader(void* self) {
    static_cast<CPortraitMap*>(self)->Load();
}

void CPortraitMap::Load() {
    for (;;) {
        std::string id;
        sociallib::SNSUserData user;
        bool known = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_pending.empty() || m_stop) {
                // Set under the same lock as the empty check: a user queued later finds the flag
                // true and starts a loader, so none is left waiting.
                m_loaderDone = true;
                break;
            }
            const auto first = m_pending.begin();
            id = first->first;
            user = first->second;
            // StartLoading queues without this check, so a user passed to it twice is downloaded
            // once and the second time merely removed from the queue.
            known = m_players.count(id) != 0 || m_ready.count(id) != 0;
        }
        if (!known) {
            const std::string picture = user.getValue(sociallib::SNSUserData::kPicture);
            // The lock is not held here, so lookups go on during a download. A user who already
            // has data, or has no picture address, becomes ready unchanged.
            if (!user.hasData() && !picture.empty()) {
                CDynamicMemoryStream bytes;
                // This picture's ticket (from its start) replaces the one before.
                m_ticket = ovwebtools::InFlightTicket(m_settings.inFlight);
                if (ovwebtools::IsAllowedServiceUrl(picture))
                    m_settings.download(bytes, picture);
                else
                    kesto::LogFormat(kesto::LogLevel::kInfo,
                                     "portraits: a picture address that is not https is not requested");
                // Also reached when the address was refused: the user then becomes ready with
                // empty bytes and is not tried again.
                user = sociallib::SNSUserData(user.fields(), bytes);
            }
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (!known) m_ready.emplace(id, std::move(user));
        m_pending.erase(id);
    }
    // Every user is ready (or the loader stops): the frames may see them.
    m_ticket.End();
}

// The caller must hold m_lock, which also stays held while makePlayer runs.
SpritePlayer* CPortraitMap::Find(const std::string& userId) {
    const auto player = m_players.find(userId);
    if (player != m_players.end()) return player->second.get();
    const auto ready = m_ready.find(userId);
    if (ready == m_ready.end()) return nullptr;
    // The user's data stays for GetUser.
    std::unique_ptr<SpritePlayer> made = m_settings.makePlayer(ready->second);
    // An empty player is stored in place of null, so Get succeeds for this user and makePlayer is
    // not called again at each lookup.
    if (made == nullptr) made = std::make_unique<SpritePlayer>();
    return (m_players[userId] = std::move(made)).get();
}

// Leaves the caller's pointer untouched when it returns false. The map keeps ownership of the
// player.
bool CPortraitMap::Get(const std::string& userId, SpritePlayer*& player) {
    std::lock_guard<std::mutex> guard(m_lock);
    SpritePlayer* found = Find(userId);
    if (found == nullptr) return false;
    player = found;
    return true;
}

bool CPortraitMap::Has(const std::string& userId) {
    std::lock_guard<std::mutex> guard(m_lock);
    return Find(userId) != nullptr;
}

// Builds no player, and returns false while the user is still queued.
bool CPortraitMap::GetUser(const std::string& userId, sociallib::SNSUserData& user) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto ready = m_ready.find(userId);
    if (ready == m_ready.end()) return false;
    user = ready->second;
    return true;
}

// With three users ready and one of them looked up so far, the result is 3.
std::size_t CPortraitMap::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Every player was made from a ready user, whose data stays.
    return m_ready.size();
}

}  // namespace game::sns
