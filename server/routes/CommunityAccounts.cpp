// The community functions of accounts, sessions, users and avatars, and the
// seeds of the control interface. Passwords are kept as the authentication
// service keeps its own: salted PBKDF2 hashes (Auth.h).
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/CommunityFunctions.h"

namespace larkserver::community {

namespace {

// Answers the functions for registration, login, sessions, user details and avatars, and loads
// test data into the same tables. A handler takes a Call, checks its values and returns a
// "|"-separated reply through Success or Failure. Login writes a session row with the current
// time; SessionUser accepts a user while that row is recent enough, KeepAlive renews it and Logout
// deletes it. UserInformation and Avatar leave it to Subject to settle whom a request is about.
// Seeded users go through the same InsertUser as registered ones, so they can log in the same way.
constexpr std::size_t kSidLength = 127;
// The "tke" of a login: the token's life, in minutes.
constexpr int kTokenMinutes = 60;

// ReadUser reads these 19 columns by index, so a change here must be made there too. The password
// is left out; PasswordMatches fetches it by itself.
const char* const kUserColumns =
    "id, number, name, email, country, first_name, last_name, birthday, avatar_id, image_time, language, "
    "game,"
    " female, reputation, trophies, state, blocked, blocked_text1, blocked_text2";

// A session value: positive, 31 bits.
int64_t RandomSessionValue() {
    unsigned char bytes[4];
    RAND_bytes(bytes, sizeof bytes);
    // The mask clears the top bit, so four bytes of FF give 2147483647. Widening each byte to
    // uint32_t first keeps the shift by 24 out of a signed int's sign bit.
    const uint32_t value =
        (uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]) &
        0x7FFFFFFFu;
    // Zero would not be positive, so it is replaced by 1.
    return value == 0 ? 1 : value;
}

// Only the stored hash is read, and VerifyPassword does the comparison. An id without a row counts
// as a mismatch.
bool PasswordMatches(DataStore& store, int64_t user, const std::string& password) {
    const auto rows = Query(store, "SELECT password FROM community_users WHERE id = ?1", {user});
    return !rows.empty() && VerifyPassword(password, SqlText(rows[0][0]));
}

User ReadUser(const SqlRow& row) {
    User user;
    user.id = IntOf(row[0]);
    user.number = IntOf(row[1]);
    // The ten texts stand in column order, entry i taking column i + 2, so they cover columns 2 to
    // 11 and the flag "female" follows at 12.
    std::string* texts[] = {&user.name,     &user.email,    &user.country,   &user.firstName, &user.lastName,
                            &user.birthday, &user.avatarId, &user.imageTime, &user.language,  &user.game};
    for (std::size_t i = 0; i < std::size(texts); ++i) *texts[i] = SqlText(row[i + 2]);
    user.female = IntOf(row[12]) != 0;
    user.reputation = IntOf(row[13]);
    user.trophies = IntOf(row[14]);
    user.state = IntOf(row[15]);
    user.blocked = IntOf(row[16]) != 0;
    user.blockedText1 = SqlText(row[17]);
    user.blockedText2 = SqlText(row[18]);
    return user;
}

// The column name becomes part of the SQL, so it must be a literal from this code, as "name" and
// "number" are; the value is bound. Without a match, user is left as it was.
bool FindUser(DataStore& store, const char* column, const SqlValue& value, User& user) {
    const auto rows = Query(
        store, std::string("SELECT ") + kUserColumns + " FROM community_users WHERE " + column + " = ?1",
        {value});
    if (rows.empty()) return false;
    user = ReadUser(rows[0]);
    return true;
}

// Makes the account with a new user number.
bool InsertUser(DataStore& store, const User& user, const std::string& password) {
    // An empty hash means that hashing failed, and then no account is made.
    const std::string stored = HashPassword(password);
    // The number is worked out inside the insert: MAX over an empty table is NULL, so the first
    // account gets 100000 + 1 = 100001 and the next 100002. It is not handed back; a caller that
    // needs it must read the user again.
    return !stored.empty() &&
           Exec(store,
                "INSERT INTO community_users(name, number, password, email, country, first_name, last_name,"
                " birthday, avatar_id, image_time, language, game, female, reputation, trophies, state, "
                "blocked,"
                " blocked_text1, blocked_text2) VALUES (?1, (SELECT COALESCE(MAX(number), 100000) + 1 FROM"
                " community_users), ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                "?18)",
                {user.name, stored, user.email, user.country, user.firstName, user.lastName, user.birthday,
                 user.avatarId, user.imageTime, user.language, user.game, int64_t{user.female},
                 user.reputation, user.trophies, user.state, int64_t{user.blocked}, user.blockedText1,
                 user.blockedText2});
}

// A free name near a taken one, within the name length.
std::string FreeName(DataStore& store, const std::string& taken) {
    // Tries "bob1", "bob2" and so on up to "bob9999", and gives an empty text if all of them are
    // taken.
    for (int n = 1; n < 10000; ++n) {
        const std::string digits = std::to_string(n);
        // The name is cut to make room for the digits: one of full length loses its last byte for
        // "7" and its last two for "12". A shorter name is kept whole.
        const std::string name = taken.substr(0, kMaxNameLength - digits.size()) + digits;
        User ignored;
        if (!FindUserByName(store, name, ignored)) return name;
    }
    return {};
}

std::string Decimal(int64_t value) {
    return std::to_string(value);
}

}  // namespace

// An empty name is turned away before the query, so a request with an empty "u" matches nobody.
bool FindUserByName(DataStore& store, const std::string& name, User& user) {
    return !name.empty() && FindUser(store, "name", name, user);
}

bool FindUserByNumber(DataStore& store, int64_t number, User& user) {
    return FindUser(store, "number", number, user);
}

// The time limit is inclusive: a session last renewed exactly kSessionMs ago still counts.
// Checking does not renew it. The user may be filled in even when the result is false, so callers
// must look at the result first.
bool SessionUser(const Call& call, User& user) {
    if (!FindUserByName(call.Store(), call.Value("u"), user)) return false;
    return !Query(call.Store(), "SELECT 1 FROM community_sessions WHERE user = ?1 AND last_ms >= ?2",
                  {user.id, call.NowMs() - kSessionMs})
                .empty();
}

// There are three outcomes: found; false with named set, for a user who was named but does not
// exist; and false with named cleared, when the request names nobody. Callers need named to tell
// the last two apart.
bool NamedUser(const Call& call, User& user, bool& named) {
    named = true;
    // "un" goes before "n". If it is no number or belongs to no one, the lookup ends there and "n"
    // is not tried.
    if (const std::string* number = call.Find("un")) {
        int64_t value = 0;
        return ParseNumber(*number, value) && FindUserByNumber(call.Store(), value, user);
    }
    if (const std::string* name = call.Find("n")) return FindUserByName(call.Store(), *name, user);
    named = false;
    return false;
}

std::string AvatarUrl(const Call& call, const std::string& avatarId) {
    // Without an avatar the URL is empty too, and does not point at the store's bare path.
    if (avatarId.empty()) return {};
    return call.OwnBase() + "/" + kAvatarStore + "/" + UrlEncode(avatarId);
}

std::string Register(Call& call) {
    User user;
    user.name = call.Value("u");
    user.email = call.Value("e");
    user.country = call.Value("c");
    user.game = call.game;
    const std::string password = call.Value("p");
    // The name, password, e-mail and country must have content, while "ef" and "o" need only be
    // present, as their values are not used. IsPlainText matters because these texts later stand
    // between "|" in replies.
    if (password.empty() || !IsUserName(user.name) || user.email.empty() || !IsPlainText(user.email) ||
        user.country.empty() || !IsPlainText(user.country) || call.Find("ef") == nullptr ||
        call.Find("o") == nullptr)
        return Failure(call, kMalformed);
    User taken;
    // The refusal carries a name that is still free: if "bob" is taken and "bob1" is not, it holds
    // "u|bob1|".
    if (FindUserByName(call.Store(), user.name, taken))
        return Failure(call, kNameTaken, "u|" + FreeName(call.Store(), user.name) + "|");
    // The second lookup is there for the number, which the insert chose and which the reply needs.
    // For "bob" as the first account, the reply holds "u|bob|un|100001|".
    if (!InsertUser(call.Store(), user, password) || !FindUserByName(call.Store(), user.name, user))
        return Failure(call, kMalformed);
    return Success(call, "u|" + user.name + "|un|" + Decimal(user.number) + "|");
}

std::string Login(Call& call) {
    const std::string name = call.Value("u");
    const std::string password = call.Value("p");
    // A missing name and a missing password have errors of their own, whereas an unknown name and
    // a wrong password share kNotAllowed, so the reply does not tell which of them was wrong.
    if (name.empty()) return Failure(call, kNoUserName);
    if (password.empty()) return Failure(call, kNoPassword);
    User user;
    if (!FindUserByName(call.Store(), name, user) || !PasswordMatches(call.Store(), user.id, password))
        return Failure(call, kNotAllowed);
    // Tested after the password, so the two block texts reach only someone who knows it.
    if (user.blocked) return Failure(call, kBlocked, user.blockedText1 + "|" + user.blockedText2 + "|");
    // The client may choose its session id if it has 1 to 127 bytes and is plain text, as it is
    // sent back between "|". Otherwise a random one takes its place without an error.
    const std::string* asked = call.Find("sid");
    const std::string sid =
        asked != nullptr && !asked->empty() && asked->size() <= kSidLength && IsPlainText(*asked)
            ? *asked
            : RandomHex(16);
    const std::string token = RandomHex(16);
    const int64_t t = RandomSessionValue();
    // last_ms starts the period that SessionUser measures, so the login itself opens the session.
    Exec(
        call.Store(),
        "INSERT OR REPLACE INTO community_sessions(user, t, sid, token, last_ms) VALUES (?1, ?2, ?3, ?4, ?5)",
        {user.id, t, sid, token, call.NowMs()});
    // An empty language keeps the stored one, and one that is not plain text is turned into an
    // empty one first. With "en" stored, "de" replaces it, while "" and "d|e" leave "en".
    const std::string language = call.Value("l");
    Exec(call.Store(),
         "UPDATE community_users SET game = ?1, language = CASE WHEN ?2 = '' THEN language ELSE ?2 END"
         " WHERE id = ?3",
         {call.game, IsPlainText(language) ? language : std::string(), user.id});
    // The "n" of this reply is a name for display: the first name if there is one, else the user
    // name.
    const std::string shown = user.firstName.empty() ? user.name : user.firstName;
    return Success(call, "u|" + user.name + "|t|" + Decimal(t) + "|un|" + Decimal(user.number) + "|n|" +
                             shown + "|tk|" + token + "|tke|" + Decimal(kTokenMinutes) + "|sid|" + sid + "|");
}

std::string KeepAlive(Call& call) {
    User user;
    // A session that has run out cannot be renewed here; the user has to log in again.
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    // Each renewal hands out a new "t" and moves last_ms forward, while the session id and the
    // token stay those of the login.
    const int64_t t = RandomSessionValue();
    Exec(call.Store(), "UPDATE community_sessions SET t = ?1, last_ms = ?2 WHERE user = ?3",
         {t, call.NowMs(), user.id});
    return Success(call, "t|" + Decimal(t) + "|");
}

std::string Logout(Call& call) {
    User user;
    // Without a valid session there is nothing to delete and the answer is still a success, so
    // logging out twice does no harm.
    if (SessionUser(call, user))
        Exec(call.Store(), "DELETE FROM community_sessions WHERE user = ?1", {user.id});
    return Success(call);
}

std::string PushInformation(Call& call) {
    User user;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    int64_t t = 0;
    // The value is parsed and then printed anew, so only a number can get into the reply's field.
    if (!ParseNumber(call.Value("t"), t)) return Failure(call, kMalformed);
    // Host, port, environment, the value asked for, the user's name and number, no device token.
    return Success(call, call.route.host + "|" + Decimal(call.context.httpsPort) + "|sandbox|" + Decimal(t) +
                             "|" + user.name + "|" + Decimal(user.number) + "||");
}

std::string RetrievePassword(Call& call) {
    // Answered alike for every name, sending nothing: it tells no one which names exist.
    if (call.Value("u").empty()) return Failure(call, kNoUserName);
    return Success(call);
}

std::string Country(Call& call) {
    if (call.Value("u").empty()) return Failure(call, kMalformed);
    User user;
    bool named = false;
    // A named user who does not exist is an error, with no fallback to "u"; the fallback is for
    // requests that name nobody. With "u" bob and an unknown "un" the answer is kNoSuchUser, with
    // "u" bob alone it is bob's country.
    if (!NamedUser(call, user, named) && (named || !FindUserByName(call.Store(), call.Value("u"), user)))
        return Failure(call, kNoSuchUser);
    return Success(call, "c|" + user.country + "|");
}

namespace {

// The user a request is about: the one it names ("un" or "n"), else its
// own ("u"); a "u" must have a session. 0, or the error to answer.
int Subject(const Call& call, User& requester, User& user, bool& named) {
    // A "u" without a session fails at once, even if "un" names a real user. Without "u" a named
    // user is still found, and requester stays as the caller made it. With neither, the request is
    // malformed.
    const bool asking = call.Find("u") != nullptr;
    if (asking && !SessionUser(call, requester)) return kNotAllowed;
    if (NamedUser(call, user, named)) return 0;
    if (named) return kNoSuchUser;
    if (!asking) return kMalformed;
    user = requester;
    return 0;
}

}  // namespace

std::string UserInformation(Call& call) {
    User requester, user;
    bool named = false;
    // Subject returns 0 for success, so the branch runs for error codes alone.
    if (const int error = Subject(call, requester, user, named)) return Failure(call, error);
    // The e-mail address and the birthday only for their own user.
    const bool own = requester.id != 0 && requester.id == user.id;
    // The total is the number stored with the user plus the trophies awarded since: 5 stored and 2
    // rows give 7.
    const auto awarded =
        Query(call.Store(), "SELECT count(*) FROM community_trophies WHERE user = ?1", {user.id});
    const int64_t trophies = user.trophies + (awarded.empty() ? 0 : IntOf(awarded[0][0]));
    // "n" leads the reply only if the request named a user by "un" or "n"; a request about oneself
    // gets none.
    std::string payload = named ? "n|" + user.name + "|" : "";
    // For another user the e-mail and birthday values are empty but their keys remain, as in
    // "e||", so the reply keeps its shape and its pairs.
    payload += "un|" + Decimal(user.number) + "|u|" + user.name + "|e|" + (own ? user.email : "") + "|s|" +
               Decimal(user.state) + "|c|" + user.country + "|d|" + user.avatarId + "|t|" + user.imageTime +
               "|r|" + Decimal(user.reputation) + "|fn|" + user.firstName + "|ln|" + user.lastName + "|g|" +
               (user.female ? "1" : "0") + "|b|" + (own ? user.birthday : "") + "|l|" + user.language +
               "|tt|" + Decimal(trophies) + "|";
    return Success(call, payload);
}

std::string Avatar(Call& call) {
    User requester, user;
    bool named = false;
    if (const int error = Subject(call, requester, user, named)) return Failure(call, error);
    std::string payload = named ? "n|" + user.name + "|" : "";
    // For a user without an avatar both "d" and "url" are empty: "d||t|...|url||".
    payload += "d|" + user.avatarId + "|t|" + user.imageTime + "|url|" + AvatarUrl(call, user.avatarId) + "|";
    return Success(call, payload);
}

std::string AvatarData(Call& call) {
    const std::string id = call.Value("d");
    if (id.empty()) return Failure(call, kMalformed);
    // Looks the picture up by its id, in the table that the byte store routes serve. The table
    // name is a constant and the id is bound.
    const auto rows =
        Query(call.Store(), std::string("SELECT bytes FROM ") + kAvatarStore + " WHERE name = ?1", {id});
    if (rows.empty()) return Failure(call, kNoSuchUser);
    // One character of kind ("P", a picture), then the picture's bytes in Base64.
    return Success(call, std::string("P").append(EncodeBase64(SqlText(rows[0][0]))).append("|"));
}

namespace {

// Besides returning false for the caller to pass on, it sets the status 400, by which the seed
// route knows that the answer is already written.
bool Refuse(Answer& answer, const std::string& why) {
    Json::Value body(Json::objectValue);
    body["error"] = why;
    answer.Json(400, body);
    return false;
}

// A plain text member (absent: left as it is).
bool TextMember(const Json::Value& object, const char* name, std::string& out, Answer& answer) {
    // An absent member leaves out at its default and counts as success. A member that is present
    // but null is no string, and is refused.
    if (!object.isMember(name)) return true;
    if (!object[name].isString() || !IsPlainText(object[name].asString()))
        return Refuse(answer,
                      std::string("\"") + name + "\" must be a text without \"|\", \"^\" or control bytes");
    out = object[name].asString();
    return true;
}

bool IntMember(const Json::Value& object, const char* name, int64_t& out, Answer& answer) {
    // As with texts, absence keeps the caller's default. A fraction such as 1.5 is refused, not
    // cut.
    if (!object.isMember(name)) return true;
    if (!object[name].isInt64()) return Refuse(answer, std::string("\"") + name + "\" must be a number");
    out = object[name].asInt64();
    return true;
}

bool SeedUser(DataStore& store, const Json::Value& entry, Answer& answer) {
    if (!entry.isObject()) return Refuse(answer, "a user must be an object");
    User user;
    std::string password;
    // The chain stops at the first member refused, so the answer carries one message, about that
    // member.
    if (!TextMember(entry, "name", user.name, answer) || !TextMember(entry, "password", password, answer) ||
        !TextMember(entry, "email", user.email, answer) ||
        !TextMember(entry, "country", user.country, answer) ||
        !TextMember(entry, "first_name", user.firstName, answer) ||
        !TextMember(entry, "last_name", user.lastName, answer) ||
        !TextMember(entry, "birthday", user.birthday, answer) ||
        !TextMember(entry, "avatar_id", user.avatarId, answer) ||
        !TextMember(entry, "image_time", user.imageTime, answer) ||
        !TextMember(entry, "language", user.language, answer) ||
        !TextMember(entry, "current_game", user.game, answer) ||
        !IntMember(entry, "reputation", user.reputation, answer) ||
        !IntMember(entry, "trophies", user.trophies, answer) ||
        !IntMember(entry, "state", user.state, answer))
        return false;
    // Absent members passed the checks above as empty texts; here is where a missing name or
    // password is noticed.
    if (!IsUserName(user.name) || password.empty())
        return Refuse(answer, "a user needs a \"name\" of 1 to 17 bytes and a \"password\"");
    if (entry.isMember("female") && !entry["female"].isBool())
        return Refuse(answer, "\"female\" must be true or false");
    user.female = entry.get("female", false).asBool();
    // The presence of "blocked" is what blocks the user. Its two texts are the ones Login sends
    // back with kBlocked, so they must be plain.
    if (entry.isMember("blocked")) {
        const Json::Value& blocked = entry["blocked"];
        if (!blocked.isArray() || blocked.size() != 2 || !blocked[0].isString() || !blocked[1].isString() ||
            !IsPlainText(blocked[0].asString()) || !IsPlainText(blocked[1].asString()))
            return Refuse(answer, "\"blocked\" must hold two texts");
        user.blocked = true;
        user.blockedText1 = blocked[0].asString();
        user.blockedText2 = blocked[1].asString();
    }
    User taken;
    // Looked up before the insert to give a message that names the user. It also catches a name
    // listed twice in one seed, since entries are stored one after another.
    if (FindUserByName(store, user.name, taken))
        return Refuse(answer, "the user \"" + user.name + "\" exists");
    if (!InsertUser(store, user, password)) return Refuse(answer, "the user could not be stored");
    return true;
}

bool SeedFriends(DataStore& store, const Json::Value& pair, Answer& answer) {
    User a, b;
    // The order of the tests matters: the shape is checked before the elements are read, and both
    // lookups come before the ids are compared. A user cannot be their own friend.
    if (!pair.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString() ||
        !FindUserByName(store, pair[0].asString(), a) || !FindUserByName(store, pair[1].asString(), b) ||
        a.id == b.id)
        return Refuse(answer, "a friend pair names two users");
    // Friendship is stored in both directions: users 1 and 2 give the rows (1, 2) and (2, 1). OR
    // IGNORE lets a row that is already there stand without an error.
    return Exec(store, "INSERT OR IGNORE INTO community_friends(user, friend) VALUES (?1, ?2), (?2, ?1)",
                {a.id, b.id});
}

bool SeedScore(DataStore& store, const Json::Value& entry, Answer& answer) {
    User user;
    if (!entry.isObject() || !entry["user"].isString() ||
        !FindUserByName(store, entry["user"].asString(), user) || !entry["score"].isInt64())
        return Refuse(answer, "a score names a user and its \"score\"");
    // A score that names no leaderboard goes to -1, and one without "t" gets 1.
    int64_t leaderboard = -1, t = 1;
    if (!IntMember(entry, "leaderboard", leaderboard, answer) || !IntMember(entry, "t", t, answer))
        return false;
    return Exec(
        store, "INSERT OR REPLACE INTO community_scores(user, leaderboard, t, score) VALUES (?1, ?2, ?3, ?4)",
        {user.id, leaderboard, t, entry["score"].asInt64()});
}

bool SeedAvatar(DataStore& store, const Json::Value& entry, Answer& answer) {
    std::string bytes;
    if (!entry.isObject() || !entry["id"].isString() || entry["id"].asString().empty() ||
        !IsPlainText(entry["id"].asString()) || !entry["picture"].isString() ||
        !DecodeBase64(entry["picture"].asString(), bytes))
        return Refuse(answer, "an avatar has an \"id\" and a Base64 \"picture\"");
    // The picture is stored as decoded bytes, not as Base64, because the byte store routes serve
    // it as it is and AvatarData encodes it again.
    return Exec(store,
                std::string("INSERT OR REPLACE INTO ") + kAvatarStore +
                    "(name, content_type, bytes) VALUES (?1, 'application/octet-stream', ?2)",
                {entry["id"].asString(), bytes});
}

}  // namespace

void AddSeedRoute(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("POST", "/community/seed", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   std::string error;
                   if (!ReadJson(request.logged.body, body, error) || !body.isObject())
                       return (void)Refuse(answer, "the body must be a JSON object");
                   const Json::Value& seed = body;
                   // Runs before the transaction starts, so a misspelt part is refused before
                   // anything is written.
                   for (const std::string& name : seed.getMemberNames())
                       if (name != "users" && name != "friends" && name != "scores" && name != "avatars")
                           return (void)Refuse(answer, "unknown member \"" + name + "\"");
                   // The order counts: friends and scores find their users by name, so the users
                   // of the same seed must be stored first, wherever they stand in the JSON.
                   const std::pair<const char*, bool (*)(DataStore&, const Json::Value&, Answer&)> parts[] = {
                       {"users", SeedUser},
                       {"friends", SeedFriends},
                       {"scores", SeedScore},
                       {"avatars", SeedAvatar}};
                   Json::Value counts(Json::objectValue);
                   // All parts share one transaction, and the first entry that fails makes it fail
                   // as a whole, so a bad score also stops the users seeded with it.
                   const bool stored = ctx->store.Transaction(
                       [&](std::string&) {
                           for (const auto& [name, seedOne] : parts) {
                               if (!seed.isMember(name)) continue;
                               if (!seed[name].isArray())
                                   return Refuse(answer, std::string("\"") + name + "\" must be a list");
                               for (const Json::Value& entry : seed[name])
                                   if (!seedOne(ctx->store, entry, answer)) return false;
                               // The reply counts the entries of each part given: three users and
                               // one friend pair yield "users" 3 and "friends" 1, and parts left
                               // out do not appear.
                               counts[name] = seed[name].size();
                           }
                           return true;
                       },
                       error);
                   // A status of 400 means that Refuse has already explained the failure, and its
                   // message must not be overwritten. Other failures come from the database and
                   // become a 500.
                   if (stored)
                       answer.Json(200, counts);
                   else if (answer.status != 400)
                       answer.Text(500, error);
               });
}

}  // namespace larkserver::community
