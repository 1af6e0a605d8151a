/*
 * Forwards the game session's online requests to the manager set by Use, and answers with
 * NullOnlineManager, an empty result or an error code when there is none. Friend-town fetches are
 * tracked by ticket, and a live flag shared with the callbacks decides whether an answer still
 * reaches its caller. Server-time answers come back through a plain client callback, so they are
 * guarded by a shared link whose lock and open flag outlive this object. Use ends the pending
 * fetches on every call, but closes the time link only when a manager gives way to none.
 */
#include "game/online/session/SyndraAnswers.h"

#include <mutex>
#include <utility>

#include "game/online/session/SyndraManager.h"
#include "game/online/social/SNSManager.h"
#include "game/online/social/SyndraCredentials.h"
#include "lib/zephra/source/Zephra.h"

namespace game::sns {

// Owned jointly by SyndraAnswers and the requests under way, so a late answer can still take the
// lock after the owner is gone. The open flag is read and written under that lock.
struct SyndraAnswers::TimeLink {
    std::mutex lock;
    bool open = true;
};

namespace {

// One server-time request: the client writes the time here before its callback.
struct TimeRequest {
    std::int32_t time = -1;
    // Borrowed from the caller: it has to stay valid until the answer is delivered or the link is
    // closed.
    std::atomic<int32_t>* slot = nullptr;
    std::function<void()> done;
    std::shared_ptr<SyndraAnswers::TimeLink> link;
};

// Takes back ownership of the request, so it is freed on the early return too. The guard is
// declared after the request and therefore unlocks before the request, perhaps the link's last
// owner, is destroyed.
void OnServerTime(int, const std::string&, int result, void* data) {
    std::unique_ptr<TimeRequest> request(static_cast<TimeRequest*>(data));
    // The lock makes the close wait for an answer being handed over.
    std::lock_guard<std::mutex> guard(request->link->lock);
    if (!request->link->open) return;
    // The slot is written before done runs, so done can read the new time there; a failed request
    // leaves -1. Both happen under the link's lock, so done must not close the link itself.
    request->slot->store(result == 0 ? request->time : -1);
    if (request->done) request->done();
}

}  // namespace

SyndraAnswers::SyndraAnswers() : m_timeLink(std::make_shared<TimeLink>()) {}

SyndraAnswers::~SyndraAnswers() {
    CloseTimeLink();
}

void SyndraAnswers::Use(CSyndraManager* manager) {
    // Fetches of the old manager never answer.
    for (auto& [ticket, fetch] : m_fetches) *fetch.live = false;
    m_fetches.clear();
    // Changing straight from one manager to another keeps the link. Going to none closes it, and a
    // fresh open link is made at once so that requests under a later manager are answered.
    if (manager == nullptr && m_manager != nullptr) {
        CloseTimeLink();
        m_timeLink = std::make_shared<TimeLink>();
    }
    m_manager = manager;
}

void SyndraAnswers::CloseTimeLink() {
    std::lock_guard<std::mutex> guard(m_timeLink->lock);
    m_timeLink->open = false;
}

// Returns a ticket for CancelFriendSave, or 0 when the manager did not queue the fetch; in that
// case LoadFriendTown has already reported the failure, so onFailed has run before this returns.
int SyndraAnswers::RequestFriendSave(std::shared_ptr<COSPSaveGameEntity> save, const std::string& friendId,
                                     bool dream, Received onReceived, Failed onFailed) {
    if (m_manager == nullptr || !m_manager->IsClientInitialized())
        return NullOnlineManager().RequestFriendSave(std::move(save), friendId, dream, std::move(onReceived),
                                                     std::move(onFailed));
    // A newer fetch of the same town replaces the older one, which then never answers.
    const std::string credential = dream ? BuildCredential(kDeviceCredentialType, friendId) : friendId;
    for (auto it = m_fetches.begin(); it != m_fetches.end();) {
        if (it->second.credential == credential) {
            *it->second.live = false;
            it = m_fetches.erase(it);
        } else {
            ++it;
        }
    }
    // Counting starts at 1, which leaves 0 free to mean that nothing was queued.
    const int ticket = ++m_lastTicket;
    auto live = std::make_shared<bool>(true);
    // Each answer ends the ticket first: the callback may ask again.
    auto end = [this, ticket, live] {
        // A fetch that was replaced, cancelled or answered before has its flag down, and its
        // answer stops here.
        if (!*live) return false;
        *live = false;
        m_fetches.erase(ticket);
        return true;
    };
    // Registered before the call, because LoadFriendTown may fail at once and its error callback
    // ends this very ticket.
    m_fetches[ticket] = {credential, live};
    const bool queued = m_manager->LoadFriendTown(
        std::move(save), friendId, dream,
        [end, onReceived = std::move(onReceived)] {
            if (end() && onReceived) onReceived();
        },
        [end, onFailed = std::move(onFailed)](const std::string& message) {
            if (end() && onFailed) onFailed(message);
        });
    return queued ? ticket : 0;
}

void SyndraAnswers::CancelFriendSave(int ticket) {
    const auto fetch = m_fetches.find(ticket);
    if (fetch == m_fetches.end()) return;
    *fetch->second.live = false;
    // The manager keys its callbacks by credential, not by ticket. One credential has at most one
    // ticket here, so this cannot drop another caller's fetch.
    if (m_manager != nullptr) m_manager->DropFriendTown(fetch->second.credential);
    m_fetches.erase(fetch);
}

void SyndraAnswers::SendGift(const std::string& senderName, const std::string& recipient, int giftTemplateId,
                             int value, GiftAnswer onAnswer) {
    if (m_manager == nullptr)
        return NullOnlineManager().SendGift(senderName, recipient, giftTemplateId, value,
                                            std::move(onAnswer));
    m_manager->SendGift(senderName, recipient, giftTemplateId, value, std::move(onAnswer));
}

std::shared_ptr<CFriendCacheDataEntity> SyndraAnswers::GetRandomCachedFriend() {
    if (m_manager == nullptr || m_manager->GetFriendCache().empty())
        return NullOnlineManager().GetRandomCachedFriend();
    return m_manager->GetRandomFriend();
}

// The flag is kept in NullOnlineManager even while a manager is set, and IsRandomFriendVisit reads
// it from there.
void SyndraAnswers::SetRandomFriendVisit(bool random) {
    NullOnlineManager().SetRandomFriendVisit(random);
}

bool SyndraAnswers::IsRandomFriendVisit() const {
    return NullOnlineManager().IsRandomFriendVisit();
}

bool SyndraAnswers::IsAnonymous() const {
    return m_manager != nullptr ? m_manager->IsAnonymous() : NullOnlineManager().IsAnonymous();
}

void SyndraAnswers::SetSignInHandler(LoginHandler handler) {
    if (m_manager != nullptr) m_manager->SetSignInHandler(std::move(handler));
}

void SyndraAnswers::SetOperationFinishedHandler(LoginHandler handler) {
    // No operation of the manager reports through it yet; kept for the caller's clearing.
    m_operationFinished = std::move(handler);
}

bool SyndraAnswers::IsInitialized() const {
    return m_manager != nullptr && m_manager->IsClientInitialized();
}

// A nonzero return means that no answer will come: the slot stays untouched and done is not
// called. With 0 the request belongs to OnServerTime, which frees it.
int SyndraAnswers::RequestServerTime(std::atomic<int32_t>& slot, std::function<void()> done) {
    zephra::Zephra* client = m_manager != nullptr ? m_manager->Client() : nullptr;
    if (client == nullptr) return zephra::Zephra::kNotInitialized;
    auto* request = new TimeRequest{-1, &slot, std::move(done), m_timeLink};
    const int queued = client->GetServerTime(&request->time, true, &OnServerTime, request);
    if (queued != 0) delete request;
    return queued;
}

void SyndraAnswers::SetLevel(std::int16_t level) {
    SetLevel(static_cast<int>(level));
}

void SyndraAnswers::SetLevel(int level) {
    if (m_manager != nullptr) m_manager->SetLevel(level);
}

void SyndraAnswers::SetTownName(const std::string& name) {
    if (m_manager != nullptr) m_manager->SetTownName(name);
}

// Returning a reference needs an object to refer to, so m_noFriends stands in as an empty map.
const IFriendCache::Friends& SyndraAnswers::GetFriends() const {
    return m_manager != nullptr ? m_manager->GetFriendCache() : m_noFriends;
}

SpritePlayer* SyndraAnswers::GetLoadedPortrait(const std::string& userId) {
    SpritePlayer* portrait = nullptr;
    if (m_manager == nullptr || !m_manager->Portraits().Get(userId, portrait)) return nullptr;
    return portrait;
}

void SyndraAnswers::RequestPictures(const std::map<std::string, SocialUserData>& users) {
    if (m_manager == nullptr) return;
    CPortraitMap::Users wanted;
    for (const auto& [id, user] : users) {
        // Users who already carry a picture are left out, and nothing is requested when none
        // remain.
        if (user.picture.empty()) wanted.emplace(id, sociallib::SNSUserData(user.fields));
    }
    if (!wanted.empty()) m_manager->Portraits().Request(wanted);
}

bool SyndraAnswers::GetDownloadedUser(const std::string& userId, SocialUserData& user) {
    sociallib::SNSUserData ready;
    // Downloaded users are looked up by the bare id, so the credential type is stripped first.
    if (m_manager == nullptr || !m_manager->Portraits().GetUser(StripCredentialType(userId), ready))
        return false;
    user = SNSManager::ToSocialUserData(ready);
    return true;
}

}  // namespace game::sns
