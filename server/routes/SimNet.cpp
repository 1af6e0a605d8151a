// The simulated social networks' store: its schema steps, the per-network
// calls the networks' routes make, and the control routes that seed and read it.
#include "server/routes/SimNet.h"

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace simnet {

namespace {

// A value of another type, NULL included, reads as 0. SignIn relies on this when MAX finds no
// rows, and Rows when LENGTH is taken of a missing picture.
int64_t IntOf(const SqlValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return *number;
    return 0;
}

// Reads by position, so the row must come from a SELECT of kAccountColumns; a column added or
// moved there has to be added or moved here as well.
Account AccountOf(const SqlRow& row) {
    Account account;
    account.id = SqlText(row[0]);
    account.handle = SqlText(row[1]);
    account.name = SqlText(row[2]);
    account.gender = SqlText(row[3]);
    account.birthday = SqlText(row[4]);
    account.email = SqlText(row[5]);
    account.pictureTime = IntOf(row[6]);
    account.usesApp = IntOf(row[7]) != 0;
    account.country = IntOf(row[8]);
    account.hasPicture = IntOf(row[9]) != 0;
    return account;
}

// The last column is a 0 or 1 that says whether a picture is stored, so that looking up an account
// does not load the picture's bytes.
constexpr const char* kAccountColumns =
    "id, handle, name, gender, birthday, email, picture_time, uses_app, country, picture IS NOT NULL";

// The condition is pasted into the SQL as it stands, so callers pass fixed text with ?1 and ?2 and
// put the values in args. Highest scores come first; equal ones are ordered by account as text,
// which puts "10" before "9". A failed query gives an empty list.
std::vector<Score> ScoresWhere(DataStore& store, const std::string& where,
                               const std::vector<SqlValue>& args) {
    std::vector<SqlRow> rows;
    std::string error;
    std::vector<Score> scores;
    if (!store.Run(
            "SELECT app, account, score FROM simnet_scores WHERE " + where + " ORDER BY score DESC, account",
            args, &rows, error))
        return scores;
    for (const SqlRow& row : rows) scores.push_back({SqlText(row[0]), SqlText(row[1]), IntOf(row[2])});
    return scores;
}

}  // namespace

// Leading zeros are allowed: "0042" passes, while "", "-1", "4 2" and a text of 20 digits do not.
// CheckSeed uses this for account ids, which the queries here cast to integers for ordering and
// for finding the highest.
bool IsDigits(const std::string& text) {
    if (text.empty() || text.size() > 19) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Empty parts are dropped: for "a,,b," the start moves from 0 to 2, 3 and 5, and only "a" and "b"
// are kept. Spaces are not trimmed.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        // The last part has no comma after it; using the text's length instead lets the same cut
        // serve, and start then passes the end and stops the loop.
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// The route's pattern must contain {id}, since at() throws when the parameter is absent. A store
// failure answers 500, and an unknown account or one without a picture answers 404. The content
// type is the same whatever bytes were stored.
void AnswerPicture(ServerContext& context, const std::string& network, const RouteRequest& request,
                   Answer& answer) {
    bool found = false;
    std::string bytes, error;
    if (!Store(context.store, network).Picture(request.params.at("id"), found, bytes, error))
        return answer.Text(500, error);
    if (!found) return answer.Text(404, "no picture");
    answer.Text(200, bytes, "image/png");
}

// From 1 to 32 characters: "vk2" passes, while "VK" and "my-net" do not. The ranges are written
// out so that the result does not depend on the locale.
bool ValidNetworkName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Returns false both when the query fails and when there is no such account; account is then left
// as it was.
bool Store::FindAccount(const std::string& id, Account& account) {
    std::vector<SqlRow> rows;
    std::string error;
    if (!m_store.Run(
            std::string("SELECT ") + kAccountColumns + " FROM simnet_accounts WHERE network = ?1 AND id = ?2",
            {m_network, id}, &rows, error) ||
        rows.empty())
        return false;
    account = AccountOf(rows[0]);
    return true;
}

// Signing in with an unknown handle creates the account, so false means an empty handle or a store
// failure and never "no such user". The account may already be filled when the transaction fails,
// so callers must go by the result.
bool Store::SignIn(const std::string& handle, Account& account) {
    if (handle.empty()) return false;
    std::string error;
    bool found = false;
    // The lookup, the search for the highest id and the insert belong in one transaction: a row
    // added in between could take the handle or the id just worked out.
    const bool ok = m_store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!m_store.Run(std::string("SELECT ") + kAccountColumns +
                                 " FROM simnet_accounts WHERE network = ?1 AND handle = ?2",
                             {m_network, handle}, &rows, failure))
                return false;
            // An existing account is returned as stored; signing in changes nothing in it.
            if (!rows.empty()) {
                account = AccountOf(rows[0]);
                found = true;
                return true;
            }
            // The next id after the highest one; the first is a 15-digit one.
            rows.clear();
            if (!m_store.Run("SELECT MAX(CAST(id AS INTEGER)) FROM simnet_accounts WHERE network = ?1",
                             {m_network}, &rows, failure))
                return false;
            // MAX over no rows still returns one row, holding NULL, and IntOf turns that into 0.
            const int64_t highest = rows.empty() ? 0 : IntOf(rows[0][0]);
            account = Account();
            // With no accounts, or a highest seeded id of 42, the new id is 100000000000001; with
            // a highest of 100000000000007 it is 100000000000008. Created ids thus stay above
            // small seeded ones.
            account.id = std::to_string(highest < 100000000000000 ? 100000000000001 : highest + 1);
            account.handle = handle;
            // The handle doubles as the display name until a seed gives the account another one.
            account.name = handle;
            found = true;
            // The remaining columns take the defaults of the schema. The insert's result is also
            // the transaction's, so a failed insert makes SignIn return false.
            return m_store.Run(
                "INSERT INTO simnet_accounts(network, id, handle, name) VALUES (?1, ?2, ?3, ?4)",
                {m_network, account.id, handle, handle}, nullptr, failure);
        },
        error);
    return ok && found;
}

// The flag is one per account, not one per application. An id that matches no row is not an error:
// the UPDATE changes nothing and still succeeds.
bool Store::SetUsesApp(const std::string& id, bool uses) {
    std::string error;
    return m_store.Run("UPDATE simnet_accounts SET uses_app = ?3 WHERE network = ?1 AND id = ?2",
                       {m_network, id, static_cast<int64_t>(uses)}, nullptr, error);
}

// Ids are stored as text, so the cast is what puts "9" before "10". A failed query looks the same
// as having no friends.
std::vector<std::string> Store::Friends(const std::string& id) {
    std::vector<SqlRow> rows;
    std::string error;
    std::vector<std::string> friends;
    if (!m_store.Run("SELECT b FROM simnet_friends WHERE network = ?1 AND a = ?2 ORDER BY CAST(b AS INTEGER)",
                     {m_network, id}, &rows, error))
        return friends;
    for (const SqlRow& row : rows) friends.push_back(SqlText(row[0]));
    return friends;
}

// Looks for the row from a to b only. That is enough because Seed stores each friendship in both
// directions.
bool Store::AreFriends(const std::string& a, const std::string& b) {
    std::vector<SqlRow> rows;
    std::string error;
    return m_store.Run("SELECT 1 FROM simnet_friends WHERE network = ?1 AND a = ?2 AND b = ?3",
                       {m_network, a, b}, &rows, error) &&
           !rows.empty();
}

// The name and fields are written only when the application exists. On success the fields are an
// object whatever the column held, so callers can look up members directly.
bool Store::FindApp(const std::string& id, std::string& name, Json::Value& fields) {
    std::vector<SqlRow> rows;
    std::string error;
    if (!m_store.Run("SELECT name, fields FROM simnet_apps WHERE network = ?1 AND id = ?2", {m_network, id},
                     &rows, error) ||
        rows.empty())
        return false;
    name = SqlText(rows[0][0]);
    fields = Json::Value(Json::objectValue);
    // Text that does not parse, or parses to something like a list, is replaced by an empty
    // object.
    if (!ReadJson(SqlText(rows[0][1]), fields, error) || !fields.isObject())
        fields = Json::Value(Json::objectValue);
    return true;
}

// A row that is already there is left alone, so a sign-in does not wipe the name or fields an
// application was seeded with. A new one for "12ab" is named "Application 12ab" and has no fields.
bool Store::EnsureApp(const std::string& id) {
    std::string error;
    return m_store.Run(
        "INSERT OR IGNORE INTO simnet_apps(network, id, name, fields) VALUES (?1, ?2, ?3, '{}')",
        {m_network, id, "Application " + id}, nullptr, error);
}

// The set is empty when nothing was granted and also when the query fails.
std::set<std::string> Store::Permissions(const std::string& account, const std::string& app) {
    std::vector<SqlRow> rows;
    std::string error;
    std::set<std::string> granted;
    if (!m_store.Run(
            "SELECT permission FROM simnet_permissions WHERE network = ?1 AND account = ?2 AND app = ?3",
            {m_network, account, app}, &rows, error))
        return granted;
    for (const SqlRow& row : rows) granted.insert(SqlText(row[0]));
    return granted;
}

// Adds to what is already granted and takes nothing away; a permission granted before is ignored
// and not an error.
bool Store::Grant(const std::string& account, const std::string& app,
                  const std::vector<std::string>& permissions) {
    std::string error;
    return m_store.Transaction(
        [&](std::string& failure) {
            for (const std::string& permission : permissions) {
                // An empty name is passed over without failing the whole grant.
                if (permission.empty()) continue;
                if (!m_store.Run("INSERT OR IGNORE INTO simnet_permissions(network, account, app, permission)"
                                 " VALUES (?1, ?2, ?3, ?4)",
                                 {m_network, account, app, permission}, nullptr, failure))
                    return false;
            }
            return true;
        },
        error);
}

// Returns the token itself, or an empty text on failure. This is the one moment the plain token
// can be had, as it cannot be read back from the table. An expiry of 0 means that it does not
// expire, as ResolveLiveToken reads it.
std::string Store::IssueToken(const std::string& account, const std::string& app, int64_t nowMillis,
                              int64_t expiresMillis) {
    const std::string token = RandomHex(16);
    std::string error;
    // Only the token's hash is kept, as the authentication service keeps its own.
    if (token.empty() ||
        !m_store.Run("INSERT INTO simnet_tokens(token, network, account, app, issued_ms, expires_ms)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                     {Sha256Hex(token), m_network, account, app, nowMillis, expiresMillis}, nullptr, error))
        return {};
    return token;
}

// Takes no account of the expiry time, so an expired token still resolves here; ResolveLiveToken
// is the call that checks it. The network is part of the condition, so a token issued by one
// network is unknown to another.
bool Store::ResolveToken(const std::string& token, std::string& account, std::string& app) {
    std::vector<SqlRow> rows;
    std::string error;
    if (token.empty() ||
        !m_store.Run("SELECT account, app FROM simnet_tokens WHERE token = ?1 AND network = ?2",
                     {Sha256Hex(token), m_network}, &rows, error) ||
        rows.empty())
        return false;
    account = SqlText(rows[0][0]);
    app = SqlText(rows[0][1]);
    return true;
}

// A token dies at the very millisecond of its expiry: one that expires at 1,600,000 resolves at
// 1,599,999 and not at 1,600,000. Unknown, revoked and expired tokens all give the same false.
bool Store::ResolveLiveToken(const std::string& token, int64_t nowMillis, std::string& account,
                             std::string& app) {
    std::vector<SqlRow> rows;
    std::string error;
    if (token.empty() ||
        !m_store.Run("SELECT account, app FROM simnet_tokens WHERE token = ?1 AND network = ?2"
                     " AND (expires_ms = 0 OR expires_ms > ?3)",
                     {Sha256Hex(token), m_network, nowMillis}, &rows, error) ||
        rows.empty())
        return false;
    account = SqlText(rows[0][0]);
    app = SqlText(rows[0][1]);
    return true;
}

// Deletes the row, so both resolve calls stop finding the token. True means that the statement
// ran, not that a token was there to delete.
bool Store::RevokeToken(const std::string& token) {
    std::string error;
    return m_store.Run("DELETE FROM simnet_tokens WHERE token = ?1 AND network = ?2",
                       {Sha256Hex(token), m_network}, nullptr, error);
}

// The result and found say different things: false is a store failure with its reason in error,
// while true with found unset means that the account is unknown or has no picture. Callers have to
// look at both.
bool Store::Picture(const std::string& id, bool& found, std::string& bytes, std::string& error) {
    std::vector<SqlRow> rows;
    if (!m_store.Run(
            "SELECT picture FROM simnet_accounts WHERE network = ?1 AND id = ?2 AND picture IS NOT NULL",
            {m_network, id}, &rows, error))
        return false;
    found = !rows.empty();
    bytes = found ? SqlText(rows[0][0]) : std::string();
    return true;
}

// The key of the table is network and application, so there is at most one signed-in account for
// each application.
bool Store::SignedIn(const std::string& app, std::string& account) {
    std::vector<SqlRow> rows;
    std::string error;
    if (!m_store.Run("SELECT account FROM simnet_sign_ins WHERE network = ?1 AND app = ?2", {m_network, app},
                     &rows, error) ||
        rows.empty())
        return false;
    account = SqlText(rows[0][0]);
    return true;
}

// Succeeds as well when nobody was signed in.
bool Store::SignOut(const std::string& app) {
    std::string error;
    return m_store.Run("DELETE FROM simnet_sign_ins WHERE network = ?1 AND app = ?2", {m_network, app},
                       nullptr, error);
}

// The fields are stored as JSON text, which ReadStore parses back. Each call adds a row, even for
// equal content. Returns the new row's id, or 0 when the insert fails.
int64_t Store::AddPost(const std::string& account, const std::string& app, const std::string& kind,
                       const std::string& target, const Json::Value& fields, int64_t nowMillis) {
    std::vector<SqlRow> rows;
    std::string error;
    // RETURNING hands back the new id from the insert itself, so no second query is needed to find
    // it.
    if (!m_store.Run("INSERT INTO simnet_posts(network, account, app, kind, target, fields, created_ms)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id",
                     {m_network, account, app, kind, target, WriteJson(fields), nowMillis}, &rows, error) ||
        rows.empty())
        return 0;
    return IntOf(rows[0][0]);
}

int64_t Store::AddRequest(const std::string& app, const std::string& sender, const std::string& message,
                          const std::vector<std::string>& recipients, int64_t nowMillis) {
    int64_t id = 0;
    std::string error;
    m_store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!m_store.Run("INSERT INTO simnet_app_requests(network, app, sender, message, created_ms)"
                             " VALUES (?1, ?2, ?3, ?4, ?5) RETURNING id",
                             {m_network, app, sender, message, nowMillis}, &rows, failure) ||
                rows.empty())
                return false;
            id = IntOf(rows[0][0]);
            int64_t position = 0;
            for (const std::string& recipient : recipients) {
                // The table's key is request and recipient, so a repeated recipient is ignored.
                // For A, B, A the rows are A at 0 and B at 1; the third insert would use 2 and
                // stores nothing.
                if (!m_store.Run(
                        "INSERT OR IGNORE INTO simnet_request_recipients(request, position, recipient)"
                        " VALUES (?1, ?2, ?3)",
                        {id, position++, recipient}, nullptr, failure))
                    return false;
            }
            return true;
        },
        error);
    return id;
}

// A second like of the same object changes nothing, so the time of the first one stays, and the
// call still returns true.
bool Store::AddLike(const std::string& account, const std::string& object, int64_t nowMillis) {
    std::string error;
    return m_store.Run(
        "INSERT OR IGNORE INTO simnet_likes(network, account, object, created_ms) VALUES (?1, ?2, ?3, ?4)",
        {m_network, account, object, nowMillis}, nullptr, error);
}

// The new score replaces the old one even when it is lower: 900 followed by 300 leaves 300. A rule
// such as keeping the best is up to the caller.
bool Store::SetScore(const std::string& app, const std::string& account, int64_t score) {
    std::string error;
    return m_store.Run(
        "INSERT OR REPLACE INTO simnet_scores(network, app, account, score) VALUES (?1, ?2, ?3, ?4)",
        {m_network, app, account, score}, nullptr, error);
}

// Having no score to delete counts as success.
bool Store::DeleteScore(const std::string& app, const std::string& account) {
    std::string error;
    return m_store.Run("DELETE FROM simnet_scores WHERE network = ?1 AND app = ?2 AND account = ?3",
                       {m_network, app, account}, nullptr, error);
}

// The values must follow the order of ?1 and ?2 in the condition; the sorting comes from
// ScoresWhere.
std::vector<Score> Store::AppScores(const std::string& app) {
    return ScoresWhere(m_store, "network = ?1 AND app = ?2", {m_network, app});
}

// One account's scores in all applications of the network, highest first.
std::vector<Score> Store::AccountScores(const std::string& account) {
    return ScoresWhere(m_store, "network = ?1 AND account = ?2", {m_network, account});
}

// Granting the same achievement again returns the id of the first grant and keeps its time.
int64_t Store::GrantAchievement(const std::string& app, const std::string& account, const std::string& url,
                                int64_t nowMillis) {
    std::vector<SqlRow> rows;
    std::string error;
    // The update sets created_ms to itself on purpose. SQLite's RETURNING gives a row for an
    // updated one but none for DO NOTHING, and without a row a repeated grant would return 0, the
    // mark of failure.
    if (!m_store.Run("INSERT INTO simnet_achievements(network, app, account, url, created_ms)"
                     " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO UPDATE SET created_ms = created_ms"
                     " RETURNING id",
                     {m_network, app, account, url, nowMillis}, &rows, error) ||
        rows.empty())
        return 0;
    return IntOf(rows[0][0]);
}

// Removes the row altogether, so a later grant inserts a new one with its own time. Nothing to
// remove is not an error.
bool Store::ResetAchievement(const std::string& app, const std::string& account, const std::string& url) {
    std::string error;
    return m_store.Run(
        "DELETE FROM simnet_achievements WHERE network = ?1 AND app = ?2 AND account = ?3 AND url = ?4",
        {m_network, app, account, url}, nullptr, error);
}

// Lists the account's achievements in all applications, in the order of their row ids.
std::vector<Achievement> Store::Achievements(const std::string& account) {
    std::vector<SqlRow> rows;
    std::string error;
    std::vector<Achievement> achievements;
    // The LEFT JOIN keeps an achievement whose url has no seeded type; the three type columns are
    // then NULL. An inner join would drop it from the list.
    if (!m_store.Run("SELECT a.id, a.app, a.account, a.url, a.created_ms, t.id, t.title, t.type"
                     " FROM simnet_achievements a LEFT JOIN simnet_achievement_types t"
                     " ON t.network = a.network AND t.app = a.app AND t.url = a.url"
                     " WHERE a.network = ?1 AND a.account = ?2 ORDER BY a.id",
                     {m_network, account}, &rows, error))
        return achievements;
    for (const SqlRow& row : rows) {
        Achievement achievement;
        achievement.id = IntOf(row[0]);
        achievement.app = SqlText(row[1]);
        achievement.account = SqlText(row[2]);
        achievement.url = SqlText(row[3]);
        achievement.createdMillis = IntOf(row[4]);
        achievement.typeId = SqlText(row[5]);
        achievement.title = SqlText(row[6]);
        achievement.type = SqlText(row[7]);
        achievements.push_back(std::move(achievement));
    }
    return achievements;
}

}  // namespace simnet

namespace {

using simnet::Store;

// The value must be an object or null, since JsonCpp's isMember does not accept other kinds.
// CheckSeed therefore tests the shape of each element before it or Seed reads members.
bool IsText(const Json::Value& value, const char* member) {
    return value.isMember(member) && value[member].isString();
}

// A member of another type is treated like a missing one: a "name" of 5 reads as an empty text,
// not as "5".
std::string TextOf(const Json::Value& value, const char* member) {
    return IsText(value, member) ? value[member].asString() : std::string();
}

// Each seed member is a list of objects (friendships: of pairs); false and
// the reason for anything else.
bool CheckSeed(const Json::Value& body, std::string& why) {
    // The members Seed reads. A new one has to be named here as well, or a body that carries it is
    // refused. "posts", "requests", "likes" and "sessions" appear in ReadStore's answer but cannot
    // be seeded.
    static const char* const kMembers[] = {"accounts", "friendships",       "applications", "permissions",
                                           "scores",   "achievement_types", "achievements", "sign_ins"};
    // Runs over the members that are present, so leaving one out is allowed. The body must be an
    // object, which the seed route tests beforehand.
    for (const std::string& name : body.getMemberNames()) {
        bool known = false;
        for (const char* member : kMembers) known = known || name == member;
        if (!known) {
            // A misspelt member is refused by name; otherwise the seed would succeed and its rows
            // would be missing without a word.
            why = "unknown member \"" + name + "\"";
            return false;
        }
        const Json::Value& list = body[name];
        if (!list.isArray()) {
            why = "\"" + name + "\" must be a list";
            return false;
        }
        for (const Json::Value& item : list) {
            // A friendship is a list of exactly two texts, such as ["1","2"]; numbers in it are
            // refused. An element of the other lists needs only to be an object, and its members
            // are read leniently by Seed.
            const bool pair = name == "friendships";
            if (pair ? !(item.isArray() && item.size() == 2 && item[0].isString() && item[1].isString())
                     : !item.isObject()) {
                why = "\"" + name + "\" holds an element of the wrong shape";
                return false;
            }
        }
    }
    // Comes after the loop, when each account is known to be an object. A body without "accounts"
    // yields a null here, which iterates as empty.
    for (const Json::Value& account : body["accounts"]) {
        if (!IsText(account, "id") || !simnet::IsDigits(account["id"].asString())) {
            why = "an account's \"id\" must be a text of digits";
            return false;
        }
    }
    return true;
}

// Expects a body that CheckSeed has passed, and a transaction around it, because it stops at the
// first failing statement with the earlier ones already run. It adds to or overwrites what the
// network holds and does not clear it first.
bool Seed(DataStore& data, const std::string& network, const Json::Value& body, std::string& failure) {
    // Puts the reason into the caller's failure text, so each step below only has to return false.
    const auto run = [&](const char* sql, const std::vector<SqlValue>& args) {
        return data.Run(sql, args, nullptr, failure);
    };
    for (const Json::Value& a : body["accounts"]) {
        // NULL and not an empty text for a missing handle: the table demands distinct handles
        // within a network, and SQLite lets any number of NULLs pass that test, while a second
        // empty text would collide with the first.
        const SqlValue handle = IsText(a, "handle") ? SqlValue(a["handle"].asString()) : SqlValue(nullptr);
        // An upsert rather than INSERT OR REPLACE, because a replace deletes the old row and the
        // stored picture with it. The other columns are overwritten, so a member left out of a
        // repeated seed falls back to an empty text, 0 or false.
        if (!run("INSERT INTO simnet_accounts(network, id, handle, name, gender, birthday, email, "
                 "picture_time,"
                 " uses_app, country) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT DO UPDATE "
                 "SET"
                 " handle = ?3, name = ?4, gender = ?5, birthday = ?6, email = ?7, picture_time = ?8, "
                 "uses_app = ?9, country = ?10",
                 {network, a["id"].asString(), handle, TextOf(a, "name"), TextOf(a, "gender"),
                  TextOf(a, "birthday"), TextOf(a, "email"),
                  static_cast<int64_t>(a["picture_time"].isIntegral() ? a["picture_time"].asInt64() : 0),
                  static_cast<int64_t>(a["uses_app"].isBool() && a["uses_app"].asBool()),
                  static_cast<int64_t>(a["country"].isIntegral() ? a["country"].asInt64() : 0)}))
            return false;
    }
    for (const Json::Value& pair : body["friendships"]) {
        const std::string a = pair[0].asString(), b = pair[1].asString();
        // A friendship of an account with itself is passed over.
        if (a == b) continue;
        // Stored both ways: ["1","2"] becomes the rows (1, 2) and (2, 1). Friends and AreFriends
        // search from one side only and depend on this. Giving the pair again, or reversed, adds
        // nothing.
        if (!run("INSERT OR IGNORE INTO simnet_friends(network, a, b) VALUES (?1, ?2, ?3)",
                 {network, a, b}) ||
            !run("INSERT OR IGNORE INTO simnet_friends(network, a, b) VALUES (?1, ?2, ?3)", {network, b, a}))
            return false;
    }
    for (const Json::Value& app : body["applications"]) {
        // Fields that are missing or not an object are stored as {}.
        const Json::Value fields = app["fields"].isObject() ? app["fields"] : Json::Value(Json::objectValue);
        // Unlike EnsureApp, this overwrites a row that is already there, which is how an
        // application first made by a sign-in gets its seeded name and fields.
        if (!run("INSERT OR REPLACE INTO simnet_apps(network, id, name, fields) VALUES (?1, ?2, ?3, ?4)",
                 {network, TextOf(app, "id"), TextOf(app, "name"), WriteJson(fields)}))
            return false;
    }
    for (const Json::Value& grant : body["permissions"]) {
        for (const Json::Value& permission : grant["permissions"]) {
            // Elements that are not texts are skipped and do not fail the seed.
            if (!permission.isString()) continue;
            if (!run("INSERT OR IGNORE INTO simnet_permissions(network, account, app, permission)"
                     " VALUES (?1, ?2, ?3, ?4)",
                     {network, TextOf(grant, "account"), TextOf(grant, "app"), permission.asString()}))
                return false;
        }
    }
    for (const Json::Value& score : body["scores"]) {
        // Replaces an earlier score. A score that is not a whole number, such as 3.5 or "7", is
        // stored as 0.
        if (!run("INSERT OR REPLACE INTO simnet_scores(network, app, account, score) VALUES (?1, ?2, ?3, ?4)",
                 {network, TextOf(score, "app"), TextOf(score, "account"),
                  static_cast<int64_t>(score["score"].isIntegral() ? score["score"].asInt64() : 0)}))
            return false;
    }
    for (const Json::Value& type : body["achievement_types"]) {
        // The key is application and url, so seeding the same url again replaces its id, title and
        // type. Achievements finds these rows by the same pair.
        if (!run("INSERT OR REPLACE INTO simnet_achievement_types(network, app, url, id, title, type)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                 {network, TextOf(type, "app"), TextOf(type, "url"), TextOf(type, "id"),
                  TextOf(type, "title"), TextOf(type, "type")}))
            return false;
    }
    for (const Json::Value& granted : body["achievements"]) {
        // A grant that exists keeps its row and its time; a new one gets the time 0.
        if (!run("INSERT OR IGNORE INTO simnet_achievements(network, app, account, url, created_ms)"
                 " VALUES (?1, ?2, ?3, ?4, 0)",
                 {network, TextOf(granted, "app"), TextOf(granted, "account"), TextOf(granted, "url")}))
            return false;
    }
    for (const Json::Value& signIn : body["sign_ins"]) {
        // One account for each application: a later entry for the same one replaces the earlier,
        // and SignedIn then returns the last.
        if (!run("INSERT OR REPLACE INTO simnet_sign_ins(network, app, account) VALUES (?1, ?2, ?3)",
                 {network, TextOf(signIn, "app"), TextOf(signIn, "account")}))
            return false;
    }
    return true;
}

// The rows of `sql` (bound to the network) as a list of objects named by `columns`.
Json::Value Rows(DataStore& data, const std::string& sql, const std::string& network,
                 const std::vector<std::string>& columns, const std::vector<bool>& numeric) {
    // The columns and numeric lists must follow the SELECT in order and be equally long, as
    // numeric is indexed without a check of its own. The SQL may use only ?1, the network. A
    // failed query gives an empty list, so it cannot be told from a table without rows.
    std::vector<SqlRow> rows;
    std::string error;
    Json::Value list(Json::arrayValue);
    if (!data.Run(sql, {network}, &rows, error)) return list;
    for (const SqlRow& row : rows) {
        Json::Value item(Json::objectValue);
        for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c)
            item[columns[c]] =
                numeric[c] ? Json::Value(Json::Int64(simnet::IntOf(row[c]))) : Json::Value(SqlText(row[c]));
        list.append(item);
    }
    return list;
}

// Reads one table after another into a single object. Each query has an ORDER BY, so that
// read-outs can be compared. A network nobody has used gives empty lists rather than an error.
Json::Value ReadStore(DataStore& data, const std::string& network) {
    Json::Value store(Json::objectValue);
    // The picture itself is left out and only its LENGTH is given, 0 when there is none. IFNULL
    // turns the NULL of an account without a handle into an empty text.
    store["accounts"] = Rows(data,
                             "SELECT id, IFNULL(handle, ''), name, gender, birthday, email, picture_time,"
                             " uses_app, LENGTH(picture), country FROM simnet_accounts WHERE network = ?1"
                             " ORDER BY CAST(id AS INTEGER)",
                             network,
                             {"id", "handle", "name", "gender", "birthday", "email", "picture_time",
                              "uses_app", "picture_bytes", "country"},
                             {false, false, false, false, false, false, true, true, true, true});
    // Turns the stored 0 or 1 into a boolean, the only form in which Seed accepts uses_app.
    for (Json::Value& account : store["accounts"]) account["uses_app"] = account["uses_app"].asInt64() != 0;
    Json::Value friendships(Json::arrayValue);
    // Of the two rows kept for each friendship only the one with the smaller id first is read: (1,
    // 2) is listed and (2, 1) is not. The casts compare as numbers, since as text "10" would come
    // before "9".
    for (const Json::Value& pair :
         Rows(data,
              "SELECT a, b FROM simnet_friends WHERE network = ?1 AND CAST(a AS INTEGER) < CAST(b AS INTEGER)"
              " ORDER BY CAST(a AS INTEGER), CAST(b AS INTEGER)",
              network, {"a", "b"}, {false, false})) {
        Json::Value item(Json::arrayValue);
        item.append(pair["a"]);
        item.append(pair["b"]);
        friendships.append(item);
    }
    store["friendships"] = friendships;
    store["applications"] =
        Rows(data, "SELECT id, name, fields FROM simnet_apps WHERE network = ?1 ORDER BY id", network,
             {"id", "name", "fields"}, {false, false, false});
    for (Json::Value& app : store["applications"]) {
        Json::Value fields;
        std::string error;
        // Rows delivers the column as JSON text; it is parsed so that the answer holds an object
        // and not a quoted string. Text that fails to parse becomes an empty object.
        app["fields"] =
            ReadJson(app["fields"].asString(), fields, error) ? fields : Json::Value(Json::objectValue);
    }
    Json::Value permissions(Json::arrayValue);
    for (const Json::Value& row :
         Rows(data,
              "SELECT account, app, permission FROM simnet_permissions WHERE network = ?1"
              " ORDER BY account, app, permission",
              network, {"account", "app", "permission"}, {false, false, false})) {
        // A new group starts when the account or the application differs from the last group's.
        // This needs the query's ORDER BY account, app: unsorted rows would split one pair over
        // several groups.
        if (permissions.empty() || permissions[permissions.size() - 1]["account"] != row["account"] ||
            permissions[permissions.size() - 1]["app"] != row["app"]) {
            Json::Value grant(Json::objectValue);
            grant["account"] = row["account"];
            grant["app"] = row["app"];
            grant["permissions"] = Json::Value(Json::arrayValue);
            permissions.append(grant);
        }
        // The rows (1, x, email), (1, x, likes) and (2, x, email) thus give two groups, the first
        // with two permissions and the second with one, in the shape that Seed reads.
        permissions[permissions.size() - 1]["permissions"].append(row["permission"]);
    }
    store["permissions"] = permissions;
    store["scores"] =
        Rows(data, "SELECT app, account, score FROM simnet_scores WHERE network = ?1 ORDER BY app, account",
             network, {"app", "account", "score"}, {false, false, true});
    store["achievement_types"] = Rows(
        data,
        "SELECT app, url, id, title, type FROM simnet_achievement_types WHERE network = ?1 ORDER BY app, url",
        network, {"app", "url", "id", "title", "type"}, {false, false, false, false, false});
    // The grant times are left out; the order of the ids still shows which row came first.
    store["achievements"] =
        Rows(data, "SELECT app, account, url FROM simnet_achievements WHERE network = ?1 ORDER BY id",
             network, {"app", "account", "url"}, {false, false, false});
    store["posts"] =
        Rows(data,
             "SELECT id, account, app, kind, target, fields FROM simnet_posts WHERE network = ?1 ORDER BY id",
             network, {"id", "account", "app", "kind", "target", "fields"},
             {true, false, false, false, false, false});
    // The fields get the same treatment as those of the applications.
    for (Json::Value& post : store["posts"]) {
        Json::Value fields;
        std::string error;
        post["fields"] =
            ReadJson(post["fields"].asString(), fields, error) ? fields : Json::Value(Json::objectValue);
    }
    store["requests"] =
        Rows(data, "SELECT id, app, sender, message FROM simnet_app_requests WHERE network = ?1 ORDER BY id",
             network, {"id", "app", "sender", "message"}, {true, false, false, false});
    // Recipients are in a table of their own and are fetched with one query for each request.
    // Request ids are unique across networks, so the id alone is enough to find them.
    for (Json::Value& request : store["requests"]) {
        std::vector<SqlRow> rows;
        std::string error;
        // Set before the query, so a request without recipients, or one whose query fails, still
        // has a list.
        request["recipients"] = Json::Value(Json::arrayValue);
        data.Run("SELECT recipient FROM simnet_request_recipients WHERE request = ?1 ORDER BY position",
                 {request["id"].asInt64()}, &rows, error);
        for (const SqlRow& row : rows) request["recipients"].append(SqlText(row[0]));
    }
    store["likes"] =
        Rows(data, "SELECT account, object FROM simnet_likes WHERE network = ?1 ORDER BY created_ms, object",
             network, {"account", "object"}, {false, false});
    // Neither the token nor its hash is listed. There is no condition on time, so expired rows
    // appear as well, and so do rows issued for names such as "12ab/code" where a network keeps
    // its codes in this table. An expires_ms of 0 marks a token without an expiry.
    store["sessions"] =
        Rows(data, "SELECT account, app, expires_ms FROM simnet_tokens WHERE network = ?1 ORDER BY issued_ms",
             network, {"account", "app", "expires_ms"}, {false, false, true});
    store["sign_ins"] = Rows(data, "SELECT app, account FROM simnet_sign_ins WHERE network = ?1 ORDER BY app",
                             network, {"app", "account"}, {false, false});
    return store;
}

}  // namespace

// The tables are shared by the networks, with the network as part of nearly each key, so the same
// account id can exist in two of them. Posts, application requests and achievements have integer
// ids that run across networks.
std::vector<SchemaStep> SimNetSchema() {
    // Step 5600 alters tables that 5500 and 5501 create, so it has to run after them. SQLite
    // demands a default for a NOT NULL column added to an existing table; the 0 given to
    // expires_ms makes tokens stored before that step count as unexpiring.
    return {
        {5500, "simulated networks' accounts and friendships",
         "CREATE TABLE simnet_accounts(network TEXT NOT NULL, id TEXT NOT NULL, handle TEXT,"
         " name TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '', birthday TEXT NOT NULL DEFAULT '',"
         " email TEXT NOT NULL DEFAULT '', picture BLOB, picture_time INTEGER NOT NULL DEFAULT 0,"
         " uses_app INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(network, id), UNIQUE(network, handle));"
         "CREATE TABLE simnet_friends(network TEXT NOT NULL, a TEXT NOT NULL, b TEXT NOT NULL,"
         " PRIMARY KEY(network, a, b));"},
        {5501, "simulated networks' applications, permissions and tokens",
         "CREATE TABLE simnet_apps(network TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL,"
         " fields TEXT NOT NULL, PRIMARY KEY(network, id));"
         "CREATE TABLE simnet_permissions(network TEXT NOT NULL, account TEXT NOT NULL, app TEXT NOT NULL,"
         " permission TEXT NOT NULL, PRIMARY KEY(network, account, app, permission));"
         "CREATE TABLE simnet_tokens(token TEXT PRIMARY KEY, network TEXT NOT NULL, account TEXT NOT NULL,"
         " app TEXT NOT NULL, issued_ms INTEGER NOT NULL);"},
        {5502, "simulated networks' posts, requests and likes",
         "CREATE TABLE simnet_posts(id INTEGER PRIMARY KEY, network TEXT NOT NULL, account TEXT NOT NULL,"
         " app TEXT NOT NULL, kind TEXT NOT NULL, target TEXT NOT NULL, fields TEXT NOT NULL,"
         " created_ms INTEGER NOT NULL);"
         "CREATE TABLE simnet_app_requests(id INTEGER PRIMARY KEY, network TEXT NOT NULL, app TEXT NOT NULL,"
         " sender TEXT NOT NULL, message TEXT NOT NULL, created_ms INTEGER NOT NULL);"
         "CREATE TABLE simnet_request_recipients(request INTEGER NOT NULL, position INTEGER NOT NULL,"
         " recipient TEXT NOT NULL, PRIMARY KEY(request, recipient));"
         "CREATE TABLE simnet_likes(network TEXT NOT NULL, account TEXT NOT NULL, object TEXT NOT NULL,"
         " created_ms INTEGER NOT NULL, PRIMARY KEY(network, account, object));"},
        {5503, "simulated networks' scores and achievements",
         "CREATE TABLE simnet_scores(network TEXT NOT NULL, app TEXT NOT NULL, account TEXT NOT NULL,"
         " score INTEGER NOT NULL, PRIMARY KEY(network, app, account));"
         "CREATE TABLE simnet_achievement_types(network TEXT NOT NULL, app TEXT NOT NULL, url TEXT NOT NULL,"
         " id TEXT NOT NULL, title TEXT NOT NULL, type TEXT NOT NULL, PRIMARY KEY(network, app, url));"
         "CREATE TABLE simnet_achievements(id INTEGER PRIMARY KEY, network TEXT NOT NULL, app TEXT NOT NULL,"
         " account TEXT NOT NULL, url TEXT NOT NULL, created_ms INTEGER NOT NULL,"
         " UNIQUE(network, app, account, url));"},
        // What the simulated VK needs of the store: steps 5600-5699.
        {5600, "simulated networks' account countries and token expiries",
         "ALTER TABLE simnet_accounts ADD COLUMN country INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE simnet_tokens ADD COLUMN expires_ms INTEGER NOT NULL DEFAULT 0;"},
        {5601, "simulated networks' browser sign-ins",
         "CREATE TABLE simnet_sign_ins(network TEXT NOT NULL, app TEXT NOT NULL, account TEXT NOT NULL,"
         " PRIMARY KEY(network, app));"},
    };
}

void AddSimNetRoutes(Router& router, ServerContext& context) {
    // The handlers below copy this pointer and run later, so the context must live as long as the
    // router does.
    ServerContext* ctx = &context;
    router.Add(
        "POST", "/simnet/{network}/seed", kControlListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            const std::string& network = request.params.at("network");
            // Checked before anything is stored, so rows are not written under a name that the
            // routes would refuse to read back.
            if (!simnet::ValidNetworkName(network))
                return Refuse(answer, 400, "a network name is lower-case letters and digits");
            Json::Value parsed;
            std::string error;
            if (!ReadJson(request.logged.body, parsed, error) || !parsed.isObject())
                return Refuse(answer, 400, "the body must be a JSON object");
            const Json::Value& body = parsed;
            // The shape of the whole body is checked first, so a mistake in the last list is
            // answered with 400 before the first row is written.
            if (!CheckSeed(body, error)) return Refuse(answer, 400, error);
            // One transaction spans all the lists. Seed's failure text comes back through error
            // and is sent with the 500.
            if (!ctx->store.Transaction(
                    [&](std::string& failure) { return Seed(ctx->store, network, body, failure); }, error))
                return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
    router.Add("PUT", "/simnet/{network}/pictures/{id}", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string& network = request.params.at("network");
                   if (!simnet::ValidNetworkName(network)) return Refuse(answer, 400, "not a network name");
                   std::vector<SqlRow> rows;
                   std::string error;
                   // The request's body is stored as it is, as the picture. The time is kept in
                   // seconds, so 5,999 milliseconds become 5.
                   if (!ctx->store.Run("UPDATE simnet_accounts SET picture = ?3, picture_time = ?4"
                                       " WHERE network = ?1 AND id = ?2 RETURNING id",
                                       {network, request.params.at("id"), request.logged.body,
                                        ctx->clock.NowMillis() / 1000},
                                       &rows, error))
                       return answer.Text(500, error);
                   // The UPDATE succeeds even when it matches no account; the rows from RETURNING
                   // are what tells the two cases apart. A picture therefore cannot be stored
                   // before its account exists.
                   if (rows.empty()) return answer.Text(404, "no such account");
                   answer.Json(200, Json::Value(Json::objectValue));
               });
    router.Add("GET", "/simnet/{network}/store", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string& network = request.params.at("network");
                   if (!simnet::ValidNetworkName(network)) return Refuse(answer, 400, "not a network name");
                   // Answers 200 for a valid name without any rows too, with each list empty.
                   answer.Json(200, ReadStore(ctx->store, network));
               });
}

}  // namespace larkserver
