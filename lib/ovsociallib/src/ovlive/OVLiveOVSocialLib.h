#pragma once
// The community-service client: the one object between the community
// network's adapter (OVLiveSNSWrapper) and the community components. Each
// operation makes the component it needs (components are made on first need
// and kept), stores what the request needs and sends one request text; the
// components report back through the four callbacks, and the client fills
// and finishes the social request active in the client interface. One client
// per process (the game's singleton template): the program's social library
// makes it when the game asks for the community adapter, and the adapter and
// the components reach it as that instance.
//
// Failures are reported as "OVLiveOVSocialLib:ERROR: " and the error id's
// text, with the id in the request's integer answer; before the server
// configuration arrived they are a failed configuration ("ServerConfig
// failed! Because: "), on the INIT request of the community network when it
// is active, else on one queued already failed. The keep-alive (16) and the
// device report (115) never fail a request. User name and password are never
// logged. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/ovlive/Community.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace sociallib {

class ClientSNSInterface;
class SNSRequestState;
class OVWTLeaderboard;
class OVWTLogin;
class OVWTMessage;
class OVWTServerConfig;
class OVWTUser;
class OVWTUserFriend;

// The names of the last friend-list reply, and the first 20 of them packed
// as a 16-bit big-endian length and the bytes each.
class _OVLIVEOVSOCIALLIB_FRIEND_LIST {
public:
    static constexpr int kPackedNames = 20;

    // Forgets every name and the packed list; room for `capacity` names.
    void Reset(int capacity);
    // Stores a copy of `name` at the next place; null when the list is full
    // or the name is null.
    const char* SetFriendName(const char* name);
    // Packs the first count names, at most 20; nothing without names.
    void PackFriendList();

    int Capacity() const { return m_capacity; }
    int Count() const { return m_count; }
    const std::string& Name(int i) const { return m_names[static_cast<std::size_t>(i)]; }
    const std::uint8_t* Packed() const { return m_packed.get(); }
    int PackedLength() const { return m_packedLength; }

private:
    int m_capacity = 0;
    int m_count = 0;
    std::unique_ptr<std::string[]> m_names;
    std::unique_ptr<std::uint8_t[]> m_packed;
    int m_packedLength = 0;
};

class OVLiveOVSocialLib : public ICommunityClient, public Singleton<OVLiveOVSocialLib> {
public:
    // What the client works with; all of it outlives the client.
    struct Environment {
        ClientSNSInterface& sns;
        OVWTManager& manager;
        CommunityConfig& config;
        const CommunitySettings& settings;
    };
    static constexpr std::size_t kCredentialBuffer = 128;
    static constexpr std::size_t kLoggedInNameBuffer = 100;
    static constexpr std::uint64_t kAvatarTimeoutMs = 15000;
    // The subject of an invitation.
    static constexpr const char* kInvitationSubject = "Larkhollow";
    static constexpr const char* kNotLoggedInText =
        "OVLiveOVSocialLib:ERROR: User is not currently logged in.";
    static constexpr const char* kAvatarTimedOutText = "OVLiveOVSocialLib:ERROR: Avatar request timed out.";
    static constexpr const char* kErrorPrefix = "OVLiveOVSocialLib:ERROR: ";
    static constexpr int kServerErrorId = -4;
    static constexpr const char* kConfigFailedPrefix =
        "OVLiveOVSocialLib:ERROR: ServerConfig failed! Because: ";

    explicit OVLiveOVSocialLib(const Environment& environment);
    ~OVLiveOVSocialLib() override;

    // Once per frame (the adapter's update): the keep-alive, a time-out the
    // manager saw in its last update, the avatar deadline.
    virtual void update();

    // The components' callbacks. Before each send: no error, no last function.
    void OnSendStarted() override;
    // The reply handling (OVLiveReplies.cpp); the payload is not read.
    void OnRequestSuccess(int functionId, const std::string& payload) override;
    void OnRequestFailure(int functionId, int errorId) override;
    // An HTTP error status in place of a reply: "Server error (HTTP N).",
    // error id -4; as a failure otherwise.
    void OnServerError(int functionId, int httpStatus) override;
    void OnNetworkError() override;
    virtual void OnRequestTimeout(int functionId);
    void setErrorID(int id) { m_errorID = id; }

    // The operations the adapter calls: what each sends is in its
    // definition. They return what the send returned (1 sent, 0 not).
    int sendServerConfig();
    int login();
    int logout();
    bool isLoggedIn() const;
    void getUid();
    int getAPNSInfo();
    int registerUser();
    int getUserData(const std::string& name);
    int requestUserAvatar(const std::string& name);
    int getAvatar();
    int getCountry(const std::string& user, const std::string& name, int number);
    int getFriends(int start, int count, bool avatarFlag);
    int getPlayingFriends(int start, int count, bool avatarFlag);
    int setUserState(int state);
    int closeSession(bool force);
    int sendInvitation(const std::string& recipient);
    int addFriend(const std::string& name);
    int sendMessage(const std::string& recipient, int type, const std::string& subject,
                    const std::string& body);
    int sendEncodedMessage(const std::string& recipient, const std::string& subject, const std::string& body);
    int postToWall(const std::string& message);
    int retrievePassword();
    int awardTrophy(int trophyId);
    int getLeaderboardRows(int leaderboardId, int first, int count, int t, int c);
    int postLeaderboardScore(int leaderboardId, int score);
    void getCurrentPlayerLeaderboardRank();
    void getCurrentPlayerLeaderboardScore();
    void setSessionStates(int current, int next);

    // The credentials the game sets: at most 127 bytes each are kept; an
    // empty text clears them.
    void setUserName(const std::string& name);
    void setPassword(const std::string& password);
    const char* getUserName() const { return m_userName; }
    // The network's credential, for the game's social-network manager only.
    const char* getPassword() const { return m_password; }
    const char* getLoggedInUserName() const { return m_loggedInUserName; }

    bool isConfigured() const { return m_configured; }
    int getErrorID() const { return m_errorID; }
    int getLastFunctionId() const { return m_lastFunctionId; }
    int getCurrentSessionState() const { return m_currentSession; }
    int getNextSessionState() const { return m_nextSession; }
    // 0 when no avatar request waits.
    std::uint64_t getAvatarDeadline() const { return m_avatarDeadline; }
    const _OVLIVEOVSOCIALLIB_FRIEND_LIST& getFriendList() const { return m_friendList; }

    // "GameVer" of "oconf.bar", "1.0.0" without one.
    std::string getServerVersionNumber() const;
    // Makes the server configuration unless it exists.
    void createServerConfig();
    OVWTServerConfig* getServerConfig() { return m_pOVVonderSereverConfig.get(); }

    // The components, made when absent: what tests and the fuzz target hand replies to.
    OVWTLogin& LoginComponent();
    OVWTUser& UserComponent();
    OVWTUserFriend& FriendComponent();
    OVWTMessage& MessageComponent();
    OVWTLeaderboard& LeaderboardComponent();

    static std::string getErrorString(int errorId);

private:
    CommunityContext Context();
    // Makes the component when absent (its type complete where this is used).
    template <typename Component>
    Component& Ensure(std::unique_ptr<Component>& member) {
        if (member == nullptr) member = std::make_unique<Component>(Context());
        return *member;
    }
    SNSRequestState* Active();
    void FailActive(const std::string& text);
    void FailActive(const std::string& text, int code);
    // A failure before the configuration arrived.
    void FailConfiguration(const std::string& errorText);
    // A failure of request `functionId` with error id `errorId` and `text`:
    // a failed configuration before it came, else the active request's
    // failure (never for the keep-alive or the device report).
    void ReportFailure(int functionId, int errorId, const std::string& text);
    // Success for the active request when it is this network's of `type`.
    void Finish(int type);
    bool IsActive(int type);
    void ClearAvatarDeadline() { m_avatarDeadline = 0; }
    int SendFriends(int start, int count, int playing, bool avatarFlag);

    // The reply handlers (OVLiveReplies.cpp).
    void OnLogin();
    void OnCountry();
    void OnFriendList();
    void OnUserInfo();
    void OnAvatarRecord();
    void OnAvatarData();
    void OnLeaderboardRows();

    Environment m_environment;
    std::unique_ptr<OVWTServerConfig> m_pOVVonderSereverConfig;
    std::unique_ptr<OVWTLogin> m_cLogin;
    std::unique_ptr<OVWTUser> m_cUser;
    std::unique_ptr<OVWTUserFriend> m_cUserFriend;
    std::unique_ptr<OVWTMessage> m_cMessage;
    std::unique_ptr<OVWTLeaderboard> m_cLeaderboard;
    _OVLIVEOVSOCIALLIB_FRIEND_LIST m_friendList;
    char m_userName[kCredentialBuffer] = {};
    char m_password[kCredentialBuffer] = {};
    char m_loggedInUserName[kLoggedInNameBuffer] = {};
    int m_currentSession = 4;
    int m_nextSession = 4;
    int m_errorID = 0;
    int m_lastFunctionId = 0;
    bool m_configured = false;
    std::uint64_t m_avatarDeadline = 0;
};

}  // namespace sociallib
