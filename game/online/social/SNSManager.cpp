/*
 * Turns the game's social calls into requests on the library's queue and carries the results back.
 * Update takes each finished request off the queue and gives it to the dispatcher; what the
 * dispatcher stores in the per-network caches is then read by the user id, portrait and user data
 * calls. Those caches are shared state with a second role: until one exists, no network counts as
 * logged in. Signing in logs the other networks out before the new login is queued, and the
 * community network first needs a user name and password.
 */
#include "game/online/social/SNSManager.h"

#include <boost/shared_ptr.hpp>
#include <utility>

#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/online/social/CommunityScreen.h"
#include "game/online/social/SNSHandler.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/Player.h"
#include "game/states/GameEventManager.h"
#include "game/states/SocialEvents.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"
#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"
#include "webtools/Log.h"

namespace game::sns {

namespace {

constexpr int kCommunity = sociallib::CLIENT_SNS_OVLIVE;

ICommunityScreen& Community(const SNSManager::Host& host) {
    return host.community != nullptr ? *host.community : NullCommunityScreen();
}

}  // namespace

SNSManager::SNSManager(sociallib::ClientSNSInterface& library, Host host)
    : m_library(library), m_host(std::move(host)) {
    // The factory reads m_host, since the parameter has been moved from. It receives a manager
    // whose m_dispatcher is still null, so a dispatcher may keep the reference but must not call
    // Dispatcher() while it is being made.
    m_dispatcher = m_host.makeDispatcher ? m_host.makeDispatcher(*this) : std::make_unique<SNSHandler>(*this);
}

// Releases only the manager's share of the caches: a caller still holding a pointer from
// GetDataCache keeps that cache alive. The dispatcher is destroyed here while the library
// reference and the host are still usable.
SNSManager::~SNSManager() {
    m_caches.clear();
    m_placeholders.clear();
    m_dispatcher.reset();
}

void SNSManager::Update() {
    if (!m_library.update()) return;
    sociallib::SNSRequestState* active = m_library.getCurrentActiveRequestState();
    if (active == nullptr) return;
    // Taken off the queue before its handler runs, which may queue and
    // cancel requests of its own.
    sociallib::SNSRequestState done = std::move(*active);
    // `active` points at the library's own entry and must not be used from here on; `done` holds
    // the request.
    m_library.removeCurrentRequestIfDone();
    const std::string type = sociallib::RequestTypeDisplayText(done.m_requestType);
    if (done.m_state == sociallib::SNS_REQUEST_STATE_ERROR) {
        // Error texts are the library's own; answers may hold user data and are never logged.
        // One line a request: an info line (the program's --verbose).
        std::string text = done.m_resultString;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        ovwebtools::Log(ovwebtools::kLogInfo, "snsmanager: %s of network %d failed: %s (%zu queued)",
                        type.c_str(), done.m_snsType, text.c_str(), m_library.queueSize());
    } else {
        ovwebtools::Log(ovwebtools::kLogInfo, "snsmanager: %s of network %d done (%zu queued)", type.c_str(),
                        done.m_snsType, m_library.queueSize());
    }
    // Failed requests are dispatched too, so the dispatcher has to look at the state itself. One
    // call of Update dispatches at most one request.
    m_dispatcher->Dispatch(done);
}

std::shared_ptr<SNSDataCache> SNSManager::GetDataCache(int network) {
    // The reference matters: the map inserts a null pointer for a new network and the next line
    // fills that same slot. The new entry also makes GetLoggedInNetworks consider the network.
    std::shared_ptr<SNSDataCache>& cache = m_caches[network];
    if (cache == nullptr) cache = std::make_shared<SNSDataCache>();
    return cache;
}

void SNSManager::Login(int network) {
    if (network == kCommunity) {
        std::string user, password;
        Community(m_host).GetSavedLogin(user, password);
        // Both parts are needed; a kept name without a password opens the login screen.
        if (!user.empty() && !password.empty()) {
            OnCommunityCredentials(true, user, password);
            return;
        }
        // The size stays 0 by 0 without a driver. A viewport from x 100 to x 1380 gives a width of
        // 1280, whatever its offset.
        int width = 0, height = 0;
        if (const kesto::video::Driver* driver = kesto::System::GetDriver()) {
            const kesto::core::Recti& viewport = driver->GetViewport();
            width = viewport.max.x - viewport.min.x;
            height = viewport.max.y - viewport.min.y;
        }
        const StringMgr* texts = StringMgr::GetInstance();
        Community(m_host).OpenLogin(texts != nullptr ? texts->GetLanguage() : 0, width, height,
                                    [](bool ok, const std::string& name, const std::string& secret) {
                                        // The manager is looked up when the answer comes instead
                                        // of being captured, so the screen holds no pointer to it.
                                        if (SNSManager* manager = SNSManager::GetInstance())
                                            manager->OnCommunityCredentials(ok, name, secret);
                                    });
        return;
    }
    LogoutOthers(network);
    m_library.login(network);
}

void SNSManager::OnCommunityCredentials(bool ok, const std::string& user, const std::string& password) {
    if (!ok) {
        RaiseStatus(kEventSocialLogin, false, kCommunity);
        // Logout does its community part before asking whether the network is logged in, so a
        // refused login still empties the adapter's name and password.
        Logout(kCommunity);
        return;
    }
    // Leaves network 6 itself alone, so the name and password set next are not emptied again. They
    // must be in the adapter before its login is queued.
    LogoutOthers(kCommunity);
    if (sociallib::OVLiveOVSocialLib* community = sociallib::OVLiveOVSocialLib::GetInstance()) {
        community->setUserName(user);
        community->setPassword(password);
    }
    m_library.login(kCommunity);
}

void SNSManager::Logout(int network) {
    if (network == kCommunity) {
        Community(m_host).SignOut();
        if (sociallib::OVLiveOVSocialLib* community = sociallib::OVLiveOVSocialLib::GetInstance()) {
            community->setUserName("");
            community->setPassword("");
        }
    }
    // For a network that is not logged in, no logout is queued, the cache keeps its contents and
    // the host hears nothing.
    if (!m_library.isLoggedIn(network)) return;
    m_library.logout(network);
    GetDataCache(network)->Clear(TSNSData::kUserId);
    // The host is told as soon as the logout is requested, without waiting for its result.
    if (m_host.loggedOut) m_host.loggedOut(network);
}

void SNSManager::LogoutOthers(int keep) {
    // The loop runs over a set returned by value, so Logout may change the caches or the login
    // states meanwhile.
    for (const int network : GetLoggedInNetworks()) {
        if (network != keep) Logout(network);
    }
}

std::set<int> SNSManager::GetLoggedInNetworks() const {
    std::set<int> networks;
    for (const auto& [network, cache] : m_caches) {
        if (IsLoggedIn(network)) networks.insert(network);
    }
    return networks;
}

bool SNSManager::IsLoggedIn(int network) const {
    // Any cache will do, not just this network's: with a cache for network 6 alone, a question
    // about network 8 still gets the library's answer.
    return !m_caches.empty() && m_library.isLoggedIn(network);
}

bool SNSManager::IsSupported(int network) const {
    return m_library.isSNSInitialized(network);
}

void SNSManager::CancelAllRequests() {
    m_library.cancelAllRequests();
}

void SNSManager::RequestFriends(int network, int mode, const std::vector<std::string>& ids) {
    m_library.getFriends(network, mode, mode != 0 ? ids : std::vector<std::string>());
}

int SNSManager::RequestUserData(int network, const std::vector<std::string>& ids) {
    // Facebook requests skip the cache, so ids already held are fetched again.
    if (network == sociallib::CLIENT_SNS_FACEBOOK) {
        m_library.getUserData(network, ids, false);
        return 0;
    }
    const std::shared_ptr<SNSDataCache> cache = GetDataCache(network);
    SNSDataCache::UserDataMap held;
    for (const std::string& id : ids) {
        if (cache->HasUserData(id)) {
            // With ids A, B and C and only A and C held, B is requested and one event carries A
            // and C. A held id listed twice appears once in the event; one not held is requested
            // twice.
            held.insert_or_assign(id, cache->GetUserData(id));
        } else {
            m_library.getUserData(network, {id}, false);
        }
    }
    if (!held.empty()) RaiseUserData(true, network, held);
    return 0;
}

void SNSManager::RequestUserNames(int network, const std::vector<std::string>& ids) {
    if (GetDataCache(network)->HasUserNames()) {
        RaiseStatus(kEventSocialUserNames, true, network);
        return;
    }
    m_library.getUserNames(network, ids);
}

std::string SNSManager::GetUserId(int network) const {
    if (!m_library.isSNSSupported(network)) return {};
    // Looked up with find, not GetDataCache, so asking for an id never creates a cache and cannot
    // change what IsLoggedIn answers.
    const auto cache = m_caches.find(network);
    std::string id;
    if (cache != m_caches.end()) cache->second->GetString(TSNSData::kUserId, id);
    return id;
}

std::string SNSManager::GetCredential(int network) const {
    if (network == kCommunity) {
        const sociallib::OVLiveOVSocialLib* community = sociallib::OVLiveOVSocialLib::GetInstance();
        return community != nullptr ? std::string(community->getPassword()) : std::string();
    }
    return m_library.getAccessToken(network);
}

std::unique_ptr<PortraitSpritePlayer> SNSManager::MakePortrait(int network, const std::string& userId) {
    // This lookup creates no cache and requests no data; the user data has to have arrived
    // earlier.
    const auto cache = m_caches.find(network);
    if (cache == m_caches.end() || !cache->second->HasUserData(userId)) return nullptr;
    return std::make_unique<PortraitSpritePlayer>(ToSocialUserData(cache->second->GetUserData(userId)));
}

std::string SNSManager::Text(const std::string& key) const {
    // The host's function wins whenever it is set, even if it returns an empty text.
    if (m_host.text) return m_host.text(key);
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

void SNSManager::RaiseStatus(int eventId, bool success, int network) const {
    kesto::LogFormat(kesto::LogLevel::kInfo, "snsmanager: event %d (%s) on network %d", eventId,
                     success ? "ok" : "failed", network);
    if (GameEventManager* bus = GameEventManager::GetInstance())
        bus->Dispatch(boost::shared_ptr<common::Event>(new SNSRequestStatusEvent(eventId, success, network)));
}

void SNSManager::RaiseUserData(bool success, int network, const SNSDataCache::UserDataMap& users) const {
    kesto::LogFormat(kesto::LogLevel::kInfo, "snsmanager: user data event %d (%s) on network %d: %zu users",
                     kEventSocialUserData, success ? "ok" : "failed", network, users.size());
    GameEventManager* bus = GameEventManager::GetInstance();
    if (bus == nullptr) return;
    std::map<std::string, SocialUserData> byId;
    // Ids that differ only in their credential type fall on one key, where the later entry
    // replaces the earlier.
    for (const auto& [id, data] : users) byId[StripCredentialType(id)] = ToSocialUserData(data);
    bus->Dispatch(
        boost::shared_ptr<common::Event>(new SNSUserDataStatusEvent(success, network, std::move(byId))));
}

SocialUserData SNSManager::ToSocialUserData(const sociallib::SNSUserData& data) {
    SocialUserData user;
    user.fields = data.fields();
    // The bytes are copied, so the picture does not depend on the library's buffer afterwards. A
    // record without data, or with a null buffer, leaves the picture empty.
    if (data.hasData() && data.data().getBuffer() != nullptr)
        user.picture.assign(data.data().getBuffer(), data.data().getBuffer() + data.data().getSize());
    return user;
}

}  // namespace game::sns
