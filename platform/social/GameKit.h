#pragma once
// The device's game kit, simulated over larkserver's simulated networks
// (network "gamecenter", server/routes/Routes.h): the local player and its
// authentication, friends and players by id with their photos, achievements,
// challenges, leaderboards and scores, turn-based matches with their data,
// and the kit's view controllers. Two games on two user folders that sign in
// on the same server see each other as players and friends.
//
// Delivery. Nothing calls back inside a call: every handler and completion
// runs inside Pump, on the pumping thread (the game's main thread). After the
// kit is destroyed nothing runs. An answer carries its result, its error, or
// both (a partial list with an error), as the server sent them.
//
// Sign-in. A kit of system 6.0 or later hands its sign-in view controller to
// the authentication handler; once the game shows it (Appear), the
// presenter decides who signs in. Older kits show their own sheet and ask the
// presenter at once. The player's token lives only in the kit, never logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/SimNetTransport.h"

namespace platform {

struct GameKitError {
    static constexpr const char* kDomain = "GKErrorDomain";
    enum : int { kUnknown = 1, kCancelled = 2, kCommunicationsFailure = 3, kNotAuthenticated = 6 };
    std::string domain = kDomain;
    int code = kUnknown;
    std::string description;   // the localized description
    std::string errorMessage;  // the user-info entry "error_msg"; empty: none
};

struct GameKitPlayer {
    std::string playerId;  // empty: missing
    std::string alias;     // empty: missing
    bool isFriend = false;
};

struct GameKitPhoto {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // top row first
};

struct GameKitAchievement {
    std::string identifier;
    double percentComplete = 0;
};

struct GameKitScore {
    std::string category;
    std::string playerId;
    int64_t value = 0;
    uint64_t context = 0;
    bool shouldSetDefaultLeaderboard = false;
};

struct GameKitLeaderboard {
    std::string category;
    std::string title;
    std::string groupIdentifier;
};

// A leaderboard query: the players named, or the friends' scope.
struct GameKitLeaderboardQuery {
    enum PlayerScope { kGlobal = 0, kFriendsOnly = 1 };
    enum TimeScope { kToday = 0, kWeek = 1, kAllTime = 2 };
    std::vector<std::string> playerIds;  // empty: the player scope
    PlayerScope playerScope = kGlobal;
    TimeScope timeScope = kAllTime;
    std::string category;
    int rangeStart = 1;
    int rangeLength = 100;
    // The query for those players; none when the list is empty or an id is.
    static std::optional<GameKitLeaderboardQuery> ForPlayers(const std::vector<std::string>& ids);
};

struct GameKitMatch {
    std::string matchId;
    std::vector<std::string> participants;  // player ids, empty for an open seat
    int currentParticipant = 0;             // index into participants
};

// What the kit shows: its sign-in, the game-center view (state 0
// leaderboards, 1 achievements), or the older achievement and leaderboard views.
class GameKitViewController {
public:
    enum Kind { kSignIn, kGameCenter, kAchievements, kLeaderboard };
    explicit GameKitViewController(Kind kind) : m_kind(kind) {}
    Kind ViewKind() const { return m_kind; }
    int viewState = -1;
    int timeScope = 0;
    std::string category;
    // The game shows the controller: a sign-in controller takes its decision.
    void Appear();
    bool Appeared() const { return m_appeared; }

private:
    friend class GameKit;
    Kind m_kind;
    bool m_appeared = false;
    std::function<void()> m_onAppear;
};

struct GameKitSignInDecision {
    enum Kind { kSignIn, kCancel, kFail } kind = kCancel;
    std::string account;  // kSignIn: the account signed in as (made on first sign-in)
    GameKitError error;   // kFail
};
struct GameKitPresenter {
    std::function<GameKitSignInDecision()> signIn;
};
// The program's presenter: signs in as `account`; an empty account cancels.
GameKitPresenter GameKitAutoPresenter(const std::string& account);

// A player photo's bytes decoded (PNG or JPEG, 8 MiB and 2,048 pixels a side
// at most); none when they are no such photo.
std::optional<GameKitPhoto> DecodeGameKitPhoto(const std::string& bytes);

struct GameKitSettings {
    SimNetTransportSettings server;
    std::string systemVersion = "6.1";
    bool hasLocalPlayer = true;  // false: the kit offers no local player
    GameKitPresenter presenter;  // unset: every sign-in is cancelled
    // How a photo's bytes are decoded (DecodeGameKitPhoto when empty); called
    // on the transport's own thread.
    std::function<std::optional<GameKitPhoto>(const std::string& bytes)> decodePhoto = nullptr;
};

class GameKit {
public:
    using AuthenticateHandler =
        std::function<void(std::shared_ptr<GameKitViewController> controller, const GameKitError* error)>;
    using Done = std::function<void(const GameKitError* error)>;
    template <typename T>
    using Loaded = std::function<void(const T* result, const GameKitError* error)>;

    struct LocalPlayer {
        bool authenticated = false;
        std::string playerId;  // empty until signed in
        std::string alias;
    };

    explicit GameKit(GameKitSettings settings);
    ~GameKit();
    GameKit(const GameKit&) = delete;
    GameKit& operator=(const GameKit&) = delete;

    const std::string& SystemVersion() const { return m_settings.systemVersion; }
    // The leading major.minor part as a number ("6.1.3" -> 6.1).
    double SystemVersionNumber() const;
    // Null when the kit offers none.
    const LocalPlayer* GetLocalPlayer() const { return m_settings.hasLocalPlayer ? &m_player : nullptr; }

    // 6.0 and later: installing the handler starts the authentication; the
    // handler hears every later change (SwitchPlayer, SignOut) too.
    void SetAuthenticateHandler(AuthenticateHandler handler);
    // Older systems: one authentication, answered once.
    void AuthenticateWithCompletion(Done done);
    // The user changes the device's player (signs in as another account, or out).
    void SwitchPlayer(const std::string& account);
    void SignOut();

    void LoadFriendIds(Loaded<std::vector<std::string>> done);
    void LoadPlayers(const std::vector<std::string>& ids, Loaded<std::vector<GameKitPlayer>> done);
    // `small`: the small size (the simulated photo is the same).
    void LoadPhoto(const std::string& playerId, bool small, Loaded<GameKitPhoto> done);

    void LoadAchievements(Loaded<std::vector<GameKitAchievement>> done);
    void ReportAchievement(const GameKitAchievement& achievement, Done done);
    void ResetAchievements(Done done);
    void IssueAchievementChallenge(const std::string& identifier, const std::vector<std::string>& players,
                                   const std::string& message);
    void SelectChallengeablePlayers(const std::string& identifier, const std::vector<std::string>& players,
                                    Loaded<std::vector<std::string>> done);

    void LoadScores(const GameKitLeaderboardQuery& query, Loaded<std::vector<GameKitScore>> done);
    void ReportScore(const GameKitScore& score, Done done);
    void IssueScoreChallenge(const GameKitScore& score, const std::vector<std::string>& players,
                             const std::string& message);
    // 6.0 and later.
    void LoadLeaderboards(Loaded<std::vector<GameKitLeaderboard>> done);
    // Older systems: categories and titles, matched by position.
    void LoadCategories(std::function<void(const std::vector<std::string>* categories,
                                           const std::vector<std::string>* titles, const GameKitError* error)>
                            done);

    void LoadMatches(Loaded<std::vector<GameKitMatch>> done);
    void LoadMatchData(const std::string& matchId, Loaded<std::string> done);
    void SaveCurrentTurn(const std::string& matchId, const std::string& data, Done done);
    void EndTurn(const std::string& matchId, const std::string& nextParticipant, const std::string& data,
                 Done done);
    // A new match with the local player in the first seat (min and max players 2).
    void FindMatch(int minPlayers, int maxPlayers, Loaded<GameKitMatch> done);
    void RemoveMatch(const std::string& matchId, Done done);

    void Pump() { m_transport.Pump(); }
    std::size_t Pending() const { return m_transport.Pending(); }

private:
    using Answer = std::function<void(int status, const std::string& body, bool reached)>;
    void Call(const std::string& method, const std::string& target, const std::string& body, Answer answer,
              const std::string& contentType = "application/x-www-form-urlencoded");
    // The same, its answer read as JSON off the main loop.
    void Call(const std::string& method, const std::string& target, const std::string& body,
              SimNetTransport::Read answer,
              const std::string& contentType = "application/x-www-form-urlencoded");
    // Signs in as the presenter decides; `done` hears the outcome.
    void SignIn(Done done);
    void SignInAs(const std::string& account, Done done);
    void Notify(const GameKitError* error);

    GameKitSettings m_settings;
    SimNetTransport m_transport;
    LocalPlayer m_player;
    std::string m_token;
    AuthenticateHandler m_handler;
};

}  // namespace platform
