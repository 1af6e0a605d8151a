#pragma once
// SNSManager: the game's one way to the social library. Windows, states and
// the online layer ask it to log in and out of a network, which networks are
// logged in, for friends, friends' names and user data, the player's user id
// and credential on a network, and to share and invite (SNSSharing.cpp). It
// keeps one data cache per network (made on first need, kept for the run)
// and, once a frame (Update), steps the library's queue and hands the
// finished request to its request dispatcher, which fills the caches and
// raises the social events (SocialEvents.h) the waiting windows hear.
//
// Network 6 is the community service: its login comes from the shell's
// community screen (the kept login, else its login screen); its credential
// is the community password, which only the online-services login may read
// and which is never logged. Other networks' credential is their adapter's
// access token, never logged either.
//
// One instance (Singleton), made by the online services at start-up. Main
// thread only.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/online/social/SNSDataCache.h"
#include "game/online/social/ShareInfo.h"
#include "game/onlinecore/TrackingServices.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace sociallib {
class ClientSNSInterface;
class SNSRequestState;
}  // namespace sociallib

namespace game {
class PortraitSpritePlayer;
struct SocialUserData;
}  // namespace game

namespace game::sns {

class ICommunityScreen;
class ISNSRequestDispatcher;
class SNSManager;

// What the social-network manager reaches outside the social library;
// unset members do nothing (texts: the string manager's, empty without one).
struct SNSHost {
    // The shell's community screens; null: none.
    ICommunityScreen* community = nullptr;
    std::function<void(int kind, int object, int value)> questEvent;
    std::function<void(int eventId, const std::vector<TrackingValue>& values)> track;
    std::function<std::string(const std::string& key)> text;
    // Whether the device reaches the network (the share templates ask);
    // unset: the player's answer, none without a player.
    std::function<bool()> networkReachable;
    // A network's user id arrived (its account logs in to the online
    // services), and a network logged out; unset: nothing.
    std::function<void(int network)> userIdArrived;
    std::function<void(int network)> loggedOut;
    // Open-graph stories: the game portal's address, the shell's publishing
    // of an action (action, object type, object address) and its
    // cross-promotion tracking request; unset: no story is published.
    std::function<std::string()> storyPortal;
    std::function<void(const std::string& action, const std::string& objectType,
                       const std::string& objectUrl)>
        publishStory;
    std::function<void(int action)> crossPromotionTracking;
    // A friend's stored "townInfo" read, by credential type and federated id; unset: nothing.
    std::function<void(int credentialType, const std::string& federatedId)> readFriendInfo;
    // The friend-count record: the count kept under a key (0 when none),
    // and a new count kept and saved; unset: the player's record file.
    std::function<int(const std::string& key)> storedFriendCount;
    std::function<void(const std::string& key, int count)> storeFriendCount;
    // The dispatcher the manager owns; unset: SNSHandler.
    std::function<std::unique_ptr<ISNSRequestDispatcher>(SNSManager&)> makeDispatcher;
};

class SNSManager : public Singleton<SNSManager> {
public:
    using ShareInfo = sns::ShareInfo;
    using Host = SNSHost;

    static constexpr const char* kPlayerPlaceholder = "%player%";
    static constexpr const char* kInviteDownloadText = "STR_SNS_INVITE_DOWNLOAD";

    explicit SNSManager(sociallib::ClientSNSInterface& library, Host host = {});
    ~SNSManager() override;

    // Steps the library's queue; a finished request is taken off it and
    // handed to the dispatcher (its end logged, never its answer).
    void Update();

    // The network's cache, made empty on the first call.
    std::shared_ptr<SNSDataCache> GetDataCache(int network);

    // Network 6: with the kept user name and password the community login
    // starts at once, else the community login screen opens. Any other: the
    // others are logged out, then the network's login is queued. The answer
    // comes as event 200.
    void Login(int network);
    // The community screen's answer: ok, the others logged out, the login
    // kept in the community adapter and network 6's login queued; else event
    // 200 (failed, network 6) and network 6 logged out.
    void OnCommunityCredentials(bool ok, const std::string& user, const std::string& password);
    // Network 6: the community screens signed out and the adapter's login
    // emptied. A logged-in network: its logout queued, then its cache loses
    // the user id, the friends' names and their data.
    void Logout(int network);
    // Logout of every logged-in network but `keep`, in ascending order.
    void LogoutOthers(int keep);
    // IsLoggedIn among the networks that have a cache.
    std::set<int> GetLoggedInNetworks() const;
    // The library's answer once any cache exists; false before.
    bool IsLoggedIn(int network) const;
    // Whether the network's adapter finished its initialisation.
    bool IsSupported(int network) const;
    void CancelAllRequests();
    // A friends request; the ids go with it only for a mode other than 0.
    void RequestFriends(int network, int mode, const std::vector<std::string>& ids);
    // Facebook: one request for the whole list, no event now. Others: what
    // the cache holds comes at once as one event 207, one request per id it
    // does not hold. Returns 0.
    int RequestUserData(int network, const std::vector<std::string>& ids);
    // With any names cached, event 209 at once; else one request for the list.
    void RequestUserNames(int network, const std::vector<std::string>& ids);
    // The player's user id on a network the library supports; "" else.
    std::string GetUserId(int network) const;
    // The secret the online-services login sends with the user id: the
    // community password on network 6, else the adapter's access token.
    std::string GetCredential(int network) const;

    // Sharing and invitations (SNSSharing.cpp).
    void SetPlaceholder(const std::string& placeholder, TSNSData kind);
    // A post (mode 2) or game request (mode 1) with no recipients; the
    // player's name (kind 0, "" when not cached) replaces "%player%" first.
    void Share(int network, const std::string& message, const std::string& link, const std::string& name,
               const std::string& description, const std::string& picture, int trackingId,
               const std::string& friendId, int mode);
    void ShareWithFriends(int network, const std::string& message, const std::string& link,
                          const std::string& name, const std::string& description, const std::string& picture,
                          int trackingId, const std::vector<std::string>& recipients, int mode);
    // Fills the registered placeholders from the cache (each once: a value
    // holding a placeholder is not expanded again), then, on a logged-in
    // network, hands the share to the library once: a friend's wall (25), the
    // player's wall (23 on networks 6 and 10, else 16, whose result the
    // dispatcher matches with a copy queued now) or a game request (44).
    void PostShare(ShareInfo& share);
    // One invitation message to the recipients; "%player%" becomes the
    // player's user id. Networks 6 and 8 get the link as an HTML anchor, the
    // number phone book (9) plain text.
    void SendInvite(int network, const std::string& inviteText, const std::vector<std::string>& recipients,
                    const std::string& ignored, const std::string& link);

    // The friend's portrait from the user data cached for them (made with
    // what the data holds; undecodable bytes leave the frame sprite); null
    // when nothing is cached for the id.
    std::unique_ptr<PortraitSpritePlayer> MakePortrait(int network, const std::string& userId);

    // What the dispatcher works with.
    sociallib::ClientSNSInterface& Library() { return m_library; }
    ISNSRequestDispatcher& Dispatcher() { return *m_dispatcher; }
    const Host& GetHost() const { return m_host; }
    bool HasDataCache(int network) const { return m_caches.count(network) != 0; }
    // The text of a key (the host's, else the string manager's).
    std::string Text(const std::string& key) const;
    // An event 200-210 on the game's event bus (none without a bus).
    void RaiseStatus(int eventId, bool success, int network) const;
    // Event 207 with the users keyed by id without credential type.
    void RaiseUserData(bool success, int network, const SNSDataCache::UserDataMap& users) const;
    // The library's record as the game's events carry it.
    static SocialUserData ToSocialUserData(const sociallib::SNSUserData& data);

private:
    // PostShare, leaving `filled` (a placeholder already replaced) alone.
    void Post(ShareInfo& share, const std::string& filled);

    sociallib::ClientSNSInterface& m_library;
    Host m_host;
    std::map<int, std::shared_ptr<SNSDataCache>> m_caches;
    std::map<TSNSData, std::string> m_placeholders;
    std::unique_ptr<ISNSRequestDispatcher> m_dispatcher;
};

}  // namespace game::sns
