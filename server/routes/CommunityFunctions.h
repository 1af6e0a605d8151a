#pragma once
// The community service's functions behind the community route, shared by
// the routes' two files of them (CommunityAccounts.cpp: accounts, sessions,
// users and avatars, the seeds; CommunityFunctions.cpp: the dispatch,
// friends, scores, messages and the rest). Each function reads one request
// text and answers "f|<function>|r|s|<payload>" or
// "f|<function>|r|e|<code>|<extra fields>"; all of one request runs in one
// store transaction.
//
// Errors: 46 no user name, 47 no password, 48 name taken (then "u" and a
// free name), 49 wrong name or password, or no live session, 67 no such
// user or avatar, 98 a missing or malformed piece, 206 an account that may
// not log in (then its two texts).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/routes/Routes.h"

namespace larkserver::community {

constexpr int kNoUserName = 46;
constexpr int kNoPassword = 47;
constexpr int kNameTaken = 48;
constexpr int kNotAllowed = 49;
constexpr int kNoSuchUser = 67;
constexpr int kMalformed = 98;
constexpr int kBlocked = 206;
// A session lives this long after the last login or keep-alive (server clock).
constexpr int64_t kSessionMs = 10 * 60 * 1000;
// User names: 1 to 17 bytes, none of the protocol's separators.
constexpr std::size_t kMaxNameLength = 17;

// One request text: its function, game and pairs (the first of a key wins).
struct Call {
    ServerContext& context;
    const RouteRequest& route;
    int function = 0;
    std::string game;
    std::map<std::string, std::string> pairs;

    const std::string* Find(const char* key) const;
    std::string Value(const char* key) const;  // "" when absent
    DataStore& Store() const { return context.store; }
    int64_t NowMs() const { return context.clock.NowMillis(); }
    // "https://HOST:PORT": where this server's own addresses point.
    std::string OwnBase() const;
};

struct User {
    int64_t id = 0;
    int64_t number = 0;
    std::string name, email, country, firstName, lastName, birthday, avatarId, imageTime, language, game;
    bool female = false;
    int64_t reputation = 0, trophies = 0, state = 0;
    bool blocked = false;
    std::string blockedText1, blockedText2;
};

// The answers.
std::string Success(const Call& call, const std::string& payload = "");
std::string Failure(const Call& call, int code, const std::string& extra = "");

// Runs `sql` with `params`; the rows (none when it failed).
std::vector<SqlRow> Query(DataStore& store, const std::string& sql, const std::vector<SqlValue>& params);
bool Exec(DataStore& store, const std::string& sql, const std::vector<SqlValue>& params);
int64_t IntOf(const SqlValue& value);
// A decimal number of at most 18 digits (a sign allowed), else false.
bool ParseNumber(const std::string& text, int64_t& value);
// A text the answers can carry: no "|", "^" or control byte.
bool IsPlainText(const std::string& text);
// 1 to 17 bytes of plain text without ",".
bool IsUserName(const std::string& name);

// Awards the comma-separated trophy numbers of `list` to the user; false,
// with nothing awarded, when one is not a number. Function 85 of both
// community clients.
bool AwardTrophyList(DataStore& store, int64_t userId, const std::string& list);
bool FindUserByName(DataStore& store, const std::string& name, User& user);
bool FindUserByNumber(DataStore& store, int64_t number, User& user);
// The user "u" names when that user has a live session.
bool SessionUser(const Call& call, User& user);
// The user "un" (a number) or "n" (a name) names; false when neither is
// there (`named` false) or the user does not exist (`named` true).
bool NamedUser(const Call& call, User& user, bool& named);
// The address of an avatar's picture, "" without one.
std::string AvatarUrl(const Call& call, const std::string& avatarId);

// Answers a community request's fields (as SplitCommunityText gives them)
// when its function is one of the community functions; false otherwise.
bool AnswerFunction(ServerContext& context, const RouteRequest& request,
                    const std::vector<std::string>& fields, Answer& answer);
// Steps 1003-1011.
std::vector<SchemaStep> FunctionSchema();

// The functions of CommunityAccounts.cpp.
std::string Register(Call& call);
std::string Login(Call& call);
std::string KeepAlive(Call& call);
std::string Logout(Call& call);
std::string PushInformation(Call& call);
std::string RetrievePassword(Call& call);
std::string Country(Call& call);
std::string UserInformation(Call& call);
std::string Avatar(Call& call);
std::string AvatarData(Call& call);

// POST /community/seed: users, friends, avatars and scores.
void AddSeedRoute(Router& router, ServerContext& context);
// The avatars' byte store.
constexpr const char* kAvatarStore = "community_avatars";

}  // namespace larkserver::community
