#pragma once
// The simulated social networks: one store in the server's data file, keyed
// by network name ("facebook", later "gamecenter", "twitter", ...), which
// every simulated network's routes share. A network's accounts (numeric ids
// as digit texts, 17 digits fit), friendships (kept both ways), the "uses
// this application" flag, the permissions each account granted each
// application, session tokens (128 random bits), posts and feed entries,
// application requests with their recipients, likes, scores and achievements
// per application, and the accounts a network's browser is signed in as for
// an application. Tokens are kept as their SHA-256 only, with their expiry
// (none for the networks whose tokens never expire). Every value is bound: no
// request text reaches the SQL.
//
// Control (the seeding and reading of the store):
//   POST /simnet/{network}/seed  {"accounts":[{"id","handle","name","gender","birthday","email",
//        "picture_time","uses_app","country"}], "friendships":[["id","id"]], "applications":[{"id","name",
//        "fields":{...}}], "permissions":[{"account","app","permissions":[...]}],
//        "scores":[{"app","account","score"}], "achievement_types":[{"app","url","id","title","type"}],
//        "achievements":[{"app","account","url"}], "sign_ins":[{"app","account"}]}: every member
//        optional, all in one transaction (a sign-in replaces the application's earlier one)
//   PUT  /simnet/{network}/pictures/{id}  the body becomes the account's picture (its time: now)
//   GET  /simnet/{network}/store  the same members as the seed, with the picture's size as
//        "picture_bytes", and "posts":[{"id","account","app","kind","target","fields"}],
//        "requests":[{"id","app","sender","message","recipients":[...]}],
//        "likes":[{"account","object"}], "sessions":[{"account","app","expires_ms"}] (no token is
//        shown; expiry 0: never)

#include <json/value.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "server/core/DataStore.h"
#include "server/core/Router.h"
#include "server/core/ServerContext.h"

namespace larkserver::simnet {

struct Account {
    std::string id;
    std::string handle;  // the name one signs in with
    std::string name;
    std::string gender;
    std::string birthday;
    std::string email;
    int64_t pictureTime = 0;  // seconds since the epoch
    bool usesApp = false;
    int64_t country = 0;  // the network's country number, 0: not given
    bool hasPicture = false;
};

struct Score {
    std::string app;
    std::string account;
    int64_t score = 0;
};

struct Achievement {
    int64_t id = 0;  // the grant's own id (the post id)
    std::string app;
    std::string account;
    std::string url;
    int64_t createdMillis = 0;
    // The achievement's type, when seeded; else its id is the grant's and its title the URL.
    std::string typeId, title, type;
};

// One network's part of the store. Every call answers false (or empty) when
// the store fails or nothing matches.
class Store {
public:
    Store(DataStore& store, std::string network) : m_store(store), m_network(std::move(network)) {}

    bool FindAccount(const std::string& id, Account& account);
    // The account signed in as `handle`, made on first sign-in with the next
    // free id and the handle as its name.
    bool SignIn(const std::string& handle, Account& account);
    bool SetUsesApp(const std::string& id, bool uses);
    // Friends' ids in id order.
    std::vector<std::string> Friends(const std::string& id);
    bool AreFriends(const std::string& a, const std::string& b);

    // The application's name and extra members; false for an unknown one.
    bool FindApp(const std::string& id, std::string& name, Json::Value& fields);
    // Makes the application known (named "Application <id>") unless it is.
    bool EnsureApp(const std::string& id);

    std::set<std::string> Permissions(const std::string& account, const std::string& app);
    bool Grant(const std::string& account, const std::string& app,
               const std::vector<std::string>& permissions);
    // A new token for the account and application, expiring at
    // `expiresMillis` (0: never); empty on failure.
    std::string IssueToken(const std::string& account, const std::string& app, int64_t nowMillis,
                           int64_t expiresMillis = 0);
    // A known token, whatever its expiry.
    bool ResolveToken(const std::string& token, std::string& account, std::string& app);
    // A known token that has not expired at `nowMillis`.
    bool ResolveLiveToken(const std::string& token, int64_t nowMillis, std::string& account,
                          std::string& app);
    // Forgets a token; false when the store fails.
    bool RevokeToken(const std::string& token);

    // The account's picture: false (with `error`) when the store fails; true,
    // with `found` false, when the account has none.
    bool Picture(const std::string& id, bool& found, std::string& bytes, std::string& error);

    // The account the network's browser is signed in as for the application.
    bool SignedIn(const std::string& app, std::string& account);
    bool SignOut(const std::string& app);

    // Returns the new row's id, or 0.
    int64_t AddPost(const std::string& account, const std::string& app, const std::string& kind,
                    const std::string& target, const Json::Value& fields, int64_t nowMillis);
    int64_t AddRequest(const std::string& app, const std::string& sender, const std::string& message,
                       const std::vector<std::string>& recipients, int64_t nowMillis);
    bool AddLike(const std::string& account, const std::string& object, int64_t nowMillis);

    bool SetScore(const std::string& app, const std::string& account, int64_t score);
    bool DeleteScore(const std::string& app, const std::string& account);
    // Scores of an application (all of them), or of an account (all its
    // applications), highest first.
    std::vector<Score> AppScores(const std::string& app);
    std::vector<Score> AccountScores(const std::string& account);

    int64_t GrantAchievement(const std::string& app, const std::string& account, const std::string& url,
                             int64_t nowMillis);
    bool ResetAchievement(const std::string& app, const std::string& account, const std::string& url);
    std::vector<Achievement> Achievements(const std::string& account);

    const std::string& Network() const { return m_network; }
    DataStore& Data() { return m_store; }

private:
    DataStore& m_store;
    std::string m_network;
};

// GET .../picture/{id} (and the sizes after it): the account's picture (image/png), 404 without one.
void AnswerPicture(ServerContext& context, const std::string& network, const RouteRequest& request,
                   Answer& answer);

// A network name in a control path: lower-case letters and digits only.
bool ValidNetworkName(const std::string& name);
// An id text: 1 to 19 digits.
bool IsDigits(const std::string& text);
// The non-empty parts between commas, in order.
std::vector<std::string> SplitCommas(const std::string& text);

}  // namespace larkserver::simnet
