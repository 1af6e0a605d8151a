// The simulated Facebook over the simulated networks' store: session opening
// and new permissions, the Graph paths the game's platform class uses, the
// REST "fql.query" of its FQL texts, the feed and requests dialogs and the
// pictures. A caller names its session with "Authorization: Bearer TOKEN" or
// an "access_token" parameter; errors are the Graph API's error objects
// ({"error":{"message","type","code"}}) or, for the REST method, its own
// ({"error_code","error_msg"}).
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/routes/SimNet.h"

namespace larkserver {

namespace {

using simnet::Account;
using simnet::IsDigits;
using simnet::Store;

// Every Store in these handlers is opened with this name, so sessions, posts and pictures are all
// looked up under the same network.
constexpr const char* kNetwork = "facebook";
// MayPublish looks for this exact text among the granted permissions. Clients send the names
// themselves when a session opens, so the spelling has to match theirs.
constexpr const char* kPublish = "publish_actions";

// The account and application behind a token. Authenticate fills it, and its contents mean
// something only after that call returned true.
struct Caller {
    std::string account;
    std::string app;
};

// The HTTP status and the Graph code are separate numbers: a missing publish permission, for
// example, goes out as HTTP 403 with code 200 in the body.
void GraphError(Answer& answer, int status, int code, const std::string& message,
                const std::string& type = "OAuthException") {
    Json::Value body(Json::objectValue);
    body["error"]["message"] = message;
    body["error"]["type"] = type;
    body["error"]["code"] = code;
    answer.Json(status, body);
}

// The REST error is a flat object and goes out as HTTP 400 whatever the code, so a client has to
// read error_code to tell a parser error (601) from a bad token (190).
void RestError(Answer& answer, int code, const std::string& message) {
    Json::Value body(Json::objectValue);
    body["error_code"] = code;
    body["error_msg"] = message;
    answer.Json(400, body);
}

// A plain true, as the Graph API answers a change.
void AnswerTrue(Answer& answer) {
    answer.Text(200, "true", "text/javascript; charset=UTF-8");
}

// Splits at commas, strips spaces around each part and drops empty parts: "id, name,,pic" gives
// id, name and pic. Empty text gives an empty list, which callers test to apply defaults or to
// refuse the request.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // After a trailing comma, start equals the text's size. That is still a valid position for
    // substr, which then yields an empty part that is dropped.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Finds the token and lets the store turn it into an account and application. A Bearer header
// takes precedence: if its token is refused, the access_token parameter is not tried. A header of
// another scheme falls through to the parameter.
bool Authenticate(Store& store, const RouteRequest& request, Caller& caller) {
    std::string token;
    if (const std::string* header = request.Header("Authorization");
        header != nullptr && header->rfind("Bearer ", 0) == 0)
        token = header->substr(7);
    else
        token = RequestField(request, "access_token");
    return store.ResolveToken(token, caller.account, caller.app);
}

// Graph paths, new permissions and dialogs share this refusal; the fql.query route uses RestError
// instead, because its clients expect the REST shape.
void RefuseToken(Answer& answer) {
    GraphError(answer, 400, 190, "Invalid OAuth access token.");
}

// On false the error has already been written to the answer, so the calling handler must return at
// once without answering again. The store is asked on each call, so a permission granted later
// works with the token already in use.
bool MayPublish(Store& store, const Caller& caller, Answer& answer) {
    if (store.Permissions(caller.account, caller.app).count(kPublish) != 0) return true;
    GraphError(answer, 403, 200, "(#200) The user hasn't authorized the application to perform this action");
    return false;
}

// Takes seconds since the epoch and prints UTC, so 0 becomes "1970-01-01T00:00:00+0000". Values in
// milliseconds must be divided by 1000 first, as AnswerAchievements does.
std::string IsoTime(int64_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    tm parts{};
    // gmtime_r writes into the local struct, where gmtime would use a buffer shared by the whole
    // process.
    gmtime_r(&when, &parts);
    // A date with a four-digit year takes 24 characters and the terminator, which fits in 32.
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+0000", &parts);
    return text;
}

// Uses the host the client itself called, so the link works from where the client is. The path
// must stay in step with the picture route registered in AddSimFacebookRoutes. A port is always
// appended, so request.host must not carry one.
std::string PictureUrl(const ServerContext& context, const RouteRequest& request, const std::string& id) {
    return "https://" + request.host + ":" + std::to_string(context.httpsPort) + "/simnet/facebook/picture/" +
           id;
}

// The url sits under "data", the nested shape of a Graph picture; FQL rows carry the plain
// PictureUrl text instead.
Json::Value PictureObject(const ServerContext& context, const RouteRequest& request, const std::string& id) {
    Json::Value picture(Json::objectValue);
    picture["data"]["url"] = PictureUrl(context, request, id);
    picture["data"]["is_silhouette"] = false;
    return picture;
}

// The user object with the fields asked for (id, name, picture, updated_time,
// gender, email, birthday); `own` adds what the owner granted.
Json::Value UserObject(const ServerContext& context, const RouteRequest& request, const Account& account,
                       const std::vector<std::string>& fields, const std::set<std::string>& granted) {
    Json::Value user(Json::objectValue);
    // Unknown field names are skipped without an error, and a repeated name just sets the same key
    // again. Gender, email and birthday are left out entirely when empty rather than sent as empty
    // strings.
    for (const std::string& field : fields) {
        if (field == "id") user["id"] = account.id;
        if (field == "name") user["name"] = account.name;
        if (field == "picture") user["picture"] = PictureObject(context, request, account.id);
        if (field == "updated_time") user["updated_time"] = IsoTime(account.pictureTime);
        if (field == "gender" && !account.gender.empty()) user["gender"] = account.gender;
        // Email and birthday depend on the granted set alone. Callers pass an empty set for anyone
        // but the session's own account, which is what keeps these two fields out of other users'
        // objects.
        if (field == "email" && granted.count("email") != 0 && !account.email.empty())
            user["email"] = account.email;
        if (field == "birthday" && granted.count("user_birthday") != 0 && !account.birthday.empty())
            user["birthday"] = account.birthday;
    }
    return user;
}

// Works for an unregistered id too: 123 is then named "Application 123". Callers that need to know
// whether the application exists must ask IsApp first.
Json::Value AppObject(Store& store, const std::string& id) {
    std::string name;
    Json::Value app(Json::objectValue);
    if (!store.FindApp(id, name, app)) name = "Application " + id;
    // Set after FindApp has had the object, so these two keys win over any of the same name in it.
    app["id"] = id;
    app["name"] = name;
    return app;
}

// The caller's own application counts even if the store has no entry for it. Pass a null caller
// when nobody is signed in; then only the store decides.
bool IsApp(Store& store, const std::string& id, const Caller* caller) {
    std::string name;
    Json::Value fields;
    return (caller != nullptr && id == caller->app) || store.FindApp(id, name, fields);
}

Json::Value Named(const std::string& id, const std::string& name) {
    Json::Value item(Json::objectValue);
    item["name"] = name;
    item["id"] = id;
    return item;
}

// An unknown account gives an empty name rather than an error, so a score whose account cannot be
// found is still listed.
std::string NameOf(Store& store, const std::string& id) {
    Account account;
    return store.FindAccount(id, account) ? account.name : std::string();
}

// Every form (or query) field but the token, in order.
Json::Value PostFields(const RouteRequest& request) {
    // A POST contributes its form fields only and its query string is ignored; other methods
    // contribute the query. The token is left out because the result is stored with the post. If a
    // name occurs twice, the later value wins.
    Json::Value fields(Json::objectValue);
    const Fields& from =
        request.logged.method == "POST" ? request.logged.formFields : request.logged.queryFields;
    for (const auto& [name, value] : from)
        if (name != "access_token") fields[name] = value;
    return fields;
}

// ---- FQL ------------------------------------------------------------------

// The FQL texts the platform class sends, and only those:
//   SELECT uid FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me()) AND is_app_user = 0|1 ORDER
//   BY name SELECT uid,name FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me() AND uid2 IN
//   (IDS))
//       [AND is_app_user = 0|1] ORDER BY name
//   SELECT uid,name,sex,profile_update_time,pic FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE
//       uid1 = me()) [AND is_app_user = 0|1] [LIMIT N OFFSET M]
struct FqlQuery {
    // Which column list was selected; it decides both the keys in each row and which clauses
    // ParseFql accepts.
    enum class Columns { kUid, kUidName, kData } columns = Columns::kUid;
    std::vector<std::string> ids;
    // True when the text had an id list. AnswerFql filters by ids only when this is set.
    bool withIds = false;
    // -1 means no is_app_user clause; 0 and 1 are the value asked for.
    int appUser = -1;
    bool orderByName = false;
    // -1 means no LIMIT clause, while 0 is a real limit that yields no rows.
    int64_t limit = -1;
    int64_t offset = 0;
};

// A cursor over the query text. Take and Number leave the position alone when they fail, so the
// parser can try one alternative after another.
class FqlReader {
public:
    explicit FqlReader(const std::string& text) : m_text(text) {}
    bool Take(const char* literal) {
        const std::size_t n = std::char_traits<char>::length(literal);
        // Near the end of the text compare sees fewer characters than the literal has and reports
        // a difference, so a cut-off query fails to match instead of reading past the end.
        if (m_text.compare(m_at, n, literal) != 0) return false;
        m_at += n;
        return true;
    }
    // Reads at most nine digits, which keeps the value and any sum of limit and offset far from
    // overflow. Of "1234567890" it takes 123456789 and leaves the 0, which makes the next Take or
    // AtEnd refuse the query.
    bool Number(int64_t& value) {
        std::size_t end = m_at;
        while (end < m_text.size() && end - m_at < 9 && m_text[end] >= '0' && m_text[end] <= '9') ++end;
        if (end == m_at) return false;
        value = std::strtoll(m_text.substr(m_at, end - m_at).c_str(), nullptr, 10);
        m_at = end;
        return true;
    }
    // Reads one or more numbers separated by bare commas: "12,34)" gives 12 and 34 and stops at
    // the bracket. A trailing comma or a space after a comma fails. Ids read before a failure stay
    // in the vector, so the caller must discard the query.
    bool Ids(std::vector<std::string>& ids) {
        while (true) {
            std::size_t end = m_at;
            while (end < m_text.size() && m_text[end] >= '0' && m_text[end] <= '9') ++end;
            // Any 19-digit number fits in an unsigned 64-bit integer, the type in which uids are
            // answered.
            if (end == m_at || end - m_at > 19) return false;
            ids.push_back(m_text.substr(m_at, end - m_at));
            m_at = end;
            if (!Take(",")) return true;
        }
    }
    bool AtEnd() const { return m_at == m_text.size(); }

private:
    // Only a reference is kept, so the text must outlive the reader.
    const std::string& m_text;
    std::size_t m_at = 0;
};

// Matches literal text piece by piece, so case and spacing must be exact. On false the query may
// be half filled and must not be used.
bool ParseFql(const std::string& text, FqlQuery& query) {
    FqlReader in(text);
    if (!in.Take("SELECT ")) return false;
    // The trailing space in each column list makes the three alternatives exclusive: "uid " cannot
    // match the start of "uid,name ".
    if (in.Take("uid,name,sex,profile_update_time,pic ")) {
        query.columns = FqlQuery::Columns::kData;
    } else if (in.Take("uid,name ")) {
        query.columns = FqlQuery::Columns::kUidName;
    } else if (in.Take("uid ")) {
        query.columns = FqlQuery::Columns::kUid;
    } else {
        return false;
    }
    // The friend subquery's bracket is left open here because the id list may still follow inside
    // it; it is closed further down, after that list.
    if (!in.Take("FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me()")) return false;
    if (in.Take(" AND uid2 IN (")) {
        query.withIds = true;
        // This bracket closes the id list, not the subquery.
        if (!in.Ids(query.ids) || !in.Take(")")) return false;
    }
    if (!in.Take(")")) return false;
    if (in.Take(" AND is_app_user = ")) {
        if (in.Take("0")) {
            query.appUser = 0;
        } else if (in.Take("1")) {
            query.appUser = 1;
        } else {
            return false;
        }
    }
    query.orderByName = in.Take(" ORDER BY name");
    if (in.Take(" LIMIT ")) {
        // LIMIT is accepted only together with OFFSET, and both need a number.
        if (!in.Number(query.limit) || !in.Take(" OFFSET ") || !in.Number(query.offset)) return false;
    }
    // Text left over, such as a clause in another order or a tenth digit, refuses the whole query.
    if (!in.AtEnd()) return false;
    // Only the forms of the table: the friends, friends-by-ids and friends-data texts.
    switch (query.columns) {
        // The clauses above are read independently, so combinations outside the table get this
        // far. The uid form needs the app filter and the ordering, the uid,name form needs ids and
        // the ordering, and the data form refuses both ids and ordering but may have a limit.
        case FqlQuery::Columns::kUid:
            return !query.withIds && query.appUser >= 0 && query.orderByName && query.limit < 0;
        case FqlQuery::Columns::kUidName:
            return query.withIds && query.orderByName && query.limit < 0;
        case FqlQuery::Columns::kData:
            return !query.withIds && !query.orderByName;
    }
    return false;
}

// Works in the order filter, sort, page. The limit therefore counts matching rows only, and
// successive pages do not shift with friends that were filtered out.
void AnswerFql(ServerContext& context, Store& store, const RouteRequest& request, const Caller& caller,
               Answer& answer) {
    FqlQuery query;
    // A missing query parameter is answered with the same parser error as an unsupported text.
    const std::string* text = request.Query("query");
    if (text == nullptr || !ParseFql(*text, query))
        return RestError(answer, 601, "Parser error: the query is not one this network answers.");
    std::vector<Account> rows;
    // The walk starts from the caller's friends, so an id list can only narrow the result. An id
    // that is not a friend is silently absent, not an error.
    for (const std::string& id : store.Friends(caller.account)) {
        Account account;
        if (!store.FindAccount(id, account)) continue;
        if (query.withIds && std::find(query.ids.begin(), query.ids.end(), id) == query.ids.end()) continue;
        // With appUser 1 this drops friends who do not use the application, with 0 those who do.
        if (query.appUser >= 0 && account.usesApp != (query.appUser == 1)) continue;
        rows.push_back(std::move(account));
    }
    if (query.orderByName)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Account& a, const Account& b) { return a.name < b.name; });
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // LIMIT 10 OFFSET 20 keeps the rows with index 20 to 29. An offset beyond the end gives an
        // empty array.
        if (query.limit >= 0 &&
            (static_cast<int64_t>(i) < query.offset || static_cast<int64_t>(i) >= query.offset + query.limit))
            continue;
        const Account& account = rows[i];
        Json::Value row(Json::objectValue);
        // FQL answers the uid as a number, while the Graph objects carry the same id as a string.
        row["uid"] = Json::UInt64(std::strtoull(account.id.c_str(), nullptr, 10));
        if (query.columns != FqlQuery::Columns::kUid) row["name"] = account.name;
        if (query.columns == FqlQuery::Columns::kData) {
            row["sex"] = account.gender;
            row["profile_update_time"] = Json::Int64(account.pictureTime);
            row["pic"] = PictureUrl(context, request, account.id);
        }
        list.append(row);
    }
    answer.Json(200, list);
}

// ---- Graph ----------------------------------------------------------------

// The path after the graph prefix, each segment decoded on its own (so an
// encoded "/" stays inside its segment).
std::vector<std::string> GraphSegments(const RouteRequest& request) {
    // "/simnet/facebook/graph/me/feed" becomes "me" and "feed": the first three segments are the
    // prefix.
    std::vector<std::string> segments = TargetSegments(request.logged.target);
    // The minimum keeps the erase within range for a target with fewer than three segments.
    segments.erase(segments.begin(), segments.begin() + std::min<std::size_t>(3, segments.size()));
    // Guarantees at least one segment, so AnswerGraph may read path[0] without checking. An empty
    // first segment stands for the bare prefix, used for lookups by ids.
    if (segments.empty()) segments.emplace_back();
    return segments;
}

// All or nothing: the first id that is not numeric or not known fails the whole request with no
// partial result. Users are keyed by id, so a repeated id appears once.
void AnswerUsersByIds(ServerContext& context, Store& store, const RouteRequest& request, const Caller& caller,
                      Answer& answer) {
    const std::vector<std::string> ids = SplitList(RequestField(request, "ids"));
    const std::vector<std::string> fields = SplitList(RequestField(request, "fields"));
    if (ids.empty())
        return GraphError(answer, 400, 100, "(#100) The parameter ids is required", "GraphMethodException");
    Json::Value users(Json::objectValue);
    for (const std::string& id : ids) {
        Account account;
        if (!IsDigits(id) || !store.FindAccount(id, account))
            return GraphError(answer, 404, 803,
                              "(#803) Some of the aliases you requested do not exist: " + id);
        // Permissions belong to the session's own account; for other ids the empty set hides email
        // and birthday.
        const std::set<std::string> granted =
            id == caller.account ? store.Permissions(caller.account, caller.app) : std::set<std::string>();
        // Without a fields parameter only id and name are sent. With one, the list is used as
        // given, so id is present only if asked for; the single-user path in AnswerGraph always
        // adds it.
        users[id] = UserObject(context, request, account,
                               fields.empty() ? std::vector<std::string>{"id", "name"} : fields, granted);
    }
    answer.Json(200, users);
}

Json::Value ScoreItem(Store& store, const simnet::Score& score) {
    Json::Value item(Json::objectValue);
    item["user"] = Named(score.account, NameOf(store, score.account));
    item["score"] = Json::Int64(score.score);
    item["application"] = Named(score.app, AppObject(store, score.app)["name"].asString());
    return item;
}

// For GET the owner may be an application or an account, and the application reading is tried
// first. Changes act on the session's own account and need the publish permission.
void AnswerScores(Store& store, const RouteRequest& request, const Caller& caller, const std::string& owner,
                  Answer& answer) {
    const std::string& method = request.logged.method;
    Account account;
    if (method == "GET" && !IsApp(store, owner, &caller) && !store.FindAccount(owner, account))
        return GraphError(answer, 404, 803,
                          "(#803) Some of the aliases you requested do not exist: " + owner);
    if (method == "GET") {
        Json::Value body(Json::objectValue);
        // Set to an array up front so that an owner without scores gets an empty list instead of
        // no "data" at all.
        body["data"] = Json::Value(Json::arrayValue);
        if (IsApp(store, owner, &caller)) {
            // The caller's and its friends' scores in the application.
            std::vector<std::string> circle = store.Friends(caller.account);
            // The caller joins its friends here so that its own score is part of the application's
            // list.
            circle.push_back(caller.account);
            for (const simnet::Score& score : store.AppScores(owner))
                if (std::find(circle.begin(), circle.end(), score.account) != circle.end())
                    body["data"].append(ScoreItem(store, score));
        } else {
            for (const simnet::Score& score : store.AccountScores(owner))
                body["data"].append(ScoreItem(store, score));
        }
        return answer.Json(200, body);
    }
    // AnswerGraph has already replaced "me" by the account id, so both spellings of the caller's
    // own path pass this test.
    if (owner != caller.account)
        return GraphError(answer, 403, 200, "(#200) Scores are set for the session's own user only");
    if (!MayPublish(store, caller, answer)) return;
    if (method == "POST") {
        const std::string score = RequestField(request, "score");
        char* end = nullptr;
        // The whole text must be consumed: "12abc" stops at the "a" and is refused. Empty text
        // needs its own test because there the end pointer already rests on the terminator.
        const long long value = std::strtoll(score.c_str(), &end, 10);
        if (score.empty() || end == nullptr || *end != 0)
            return GraphError(answer, 400, 100, "(#100) score must be an integer", "GraphMethodException");
        // The application comes from the token, so a session can write scores only for the
        // application it was opened for.
        store.SetScore(caller.app, caller.account, value);
        return AnswerTrue(answer);
    }
    // Only DELETE is left at this point, since AnswerGraph passes on no other method than GET,
    // POST and DELETE.
    store.DeleteScore(caller.app, caller.account);
    AnswerTrue(answer);
}

// Follows the pattern of AnswerScores, but the owner of a GET must be an account; there is no
// listing by application.
void AnswerAchievements(Store& store, const ServerContext& context, const RouteRequest& request,
                        const Caller& caller, const std::string& owner, Answer& answer) {
    const std::string& method = request.logged.method;
    Account account;
    if (method == "GET" && !store.FindAccount(owner, account))
        return GraphError(answer, 404, 803,
                          "(#803) Some of the aliases you requested do not exist: " + owner);
    if (method == "GET") {
        Json::Value body(Json::objectValue);
        body["data"] = Json::Value(Json::arrayValue);
        const std::string ownerName = account.name;
        for (const simnet::Achievement& granted : store.Achievements(owner)) {
            Json::Value item(Json::objectValue);
            item["id"] = std::to_string(granted.id);
            item["from"] = Named(owner, ownerName);
            // The store keeps milliseconds and IsoTime wants seconds, so 1500 is printed as second
            // 1.
            item["publish_time"] = IsoTime(granted.createdMillis / 1000);
            item["application"] = Named(granted.app, AppObject(store, granted.app)["name"].asString());
            Json::Value& achievement = item["data"]["achievement"];
            // Grants may lack details of their achievement. The grant's own id, a general type and
            // the url then fill in, so these keys never come out empty for want of them.
            achievement["id"] = granted.typeId.empty() ? std::to_string(granted.id) : granted.typeId;
            achievement["url"] = granted.url;
            achievement["type"] = granted.type.empty() ? std::string("game.achievement") : granted.type;
            achievement["title"] = granted.title.empty() ? granted.url : granted.title;
            item["likes"]["count"] = 0;
            item["comments"]["count"] = 0;
            body["data"].append(item);
        }
        return answer.Json(200, body);
    }
    if (owner != caller.account)
        return GraphError(answer, 403, 200, "(#200) Achievements are set for the session's own user only");
    if (!MayPublish(store, caller, answer)) return;
    // The achievement is named by its url for both granting and resetting, so a DELETE needs the
    // parameter as well.
    const std::string url = RequestField(request, "achievement");
    if (url.empty())
        return GraphError(answer, 400, 100, "(#100) The parameter achievement is required",
                          "GraphMethodException");
    if (method == "POST") {
        Json::Value body(Json::objectValue);
        body["id"] = std::to_string(
            store.GrantAchievement(caller.app, caller.account, url, context.clock.NowMillis()));
        return answer.Json(200, body);
    }
    store.ResetAchievement(caller.app, caller.account, url);
    AnswerTrue(answer);
}

// A post of the session's user: feed entries, photos, open-graph actions.
void AnswerPost(ServerContext& context, Store& store, const RouteRequest& request, const Caller& caller,
                const std::string& kind, const std::string& target, Answer& answer) {
    // Checked before any field is read, so a session without the permission gets that refusal even
    // if its upload is also incomplete.
    if (!MayPublish(store, caller, answer)) return;
    Json::Value fields = PostFields(request);
    if (kind == "photo") {
        // The picture's bytes stay out of the store; their count is kept.
        const std::string picture = RequestField(request, "picture");
        if (picture.empty())
            return GraphError(answer, 400, 324, "(#324) Requires upload file", "OAuthException");
        // Removed before AddPost, so the stored fields hold a number such as 2048 in picture_bytes
        // in place of the data.
        fields.removeMember("picture");
        fields["picture_bytes"] = Json::UInt64(picture.size());
    }
    const int64_t id =
        store.AddPost(caller.account, caller.app, kind, target, fields, context.clock.NowMillis());
    // The store reports a failed insert as id 0.
    if (id == 0) return GraphError(answer, 500, 1, "An unknown error occurred", "FacebookApiException");
    Json::Value body(Json::objectValue);
    const std::string postId = caller.account + "_" + std::to_string(id);
    // For account 4 and post 17, a feed entry answers "4_17", an action answers "17", and a photo
    // answers "17" with "4_17" as its post_id.
    body["id"] = kind == "feed" ? postId : std::to_string(id);
    if (kind == "photo") body["post_id"] = postId;
    answer.Json(200, body);
}

// The order of the checks matters: the public paths come first, then the token is required, then
// one-segment and two-segment paths are matched. A branch that does not apply falls through to the
// final error.
void AnswerGraph(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    const std::vector<std::string> path = GraphSegments(request);
    const std::string& method = request.logged.method;
    Caller caller;
    // The result is only remembered here, because the public paths below must also work without a
    // token. Until the refusal further down, caller may be used only when signedIn is true.
    const bool signedIn = Authenticate(store, request, caller);
    // The application object and its installation reports are public.
    if (path.size() == 1 && method == "GET" && path[0] != "me" && !path[0].empty() &&
        IsApp(store, path[0], signedIn ? &caller : nullptr))
        return answer.Json(200, AppObject(store, path[0]));
    // EnsureApp runs last, so only a numeric id reaches it. If it fails, the request goes on to
    // the token check instead of being answered here.
    if (path.size() == 2 && path[1] == "activities" && method == "POST" && IsDigits(path[0]) &&
        store.EnsureApp(path[0]))
        return AnswerTrue(answer);
    if (!signedIn) return RefuseToken(answer);
    // From here on "me" and the caller's own id are the same. Code that needs the account uses
    // owner, while path[0] keeps the text as sent.
    const std::string owner = !path.empty() && path[0] == "me" ? caller.account : path[0];
    if (path.size() == 1) {
        if (path[0].empty() && method == "GET")
            return AnswerUsersByIds(context, store, request, caller, answer);
        // A bare "feed" posts to the caller's own feed, the same as "me/feed" below.
        if (path[0] == "feed" && method == "POST")
            return AnswerPost(context, store, request, caller, "feed", caller.account, answer);
        Account account;
        if (method == "GET" && store.FindAccount(owner, account)) {
            std::vector<std::string> fields = SplitList(RequestField(request, "fields"));
            // The default list names email and birthday, yet UserObject still drops them unless
            // they were granted.
            if (fields.empty())
                fields = {"id", "name", "gender", "email", "birthday"};
            else
                fields.insert(fields.begin(), "id");
            const std::set<std::string> granted = owner == caller.account
                                                      ? store.Permissions(caller.account, caller.app)
                                                      : std::set<std::string>();
            return answer.Json(200, UserObject(context, request, account, fields, granted));
        }
    }
    if (path.size() == 2) {
        const std::string& edge = path[1];
        const bool own = owner == caller.account;
        if (edge == "friends" && method == "GET" && own) {
            std::vector<Account> friends;
            for (const std::string& id : store.Friends(caller.account)) {
                Account account;
                if (store.FindAccount(id, account)) friends.push_back(account);
            }
            // Sorted by name byte by byte; friends with equal names keep the order the store gave
            // them.
            std::stable_sort(friends.begin(), friends.end(),
                             [](const Account& a, const Account& b) { return a.name < b.name; });
            Json::Value body(Json::objectValue);
            body["data"] = Json::Value(Json::arrayValue);
            for (const Account& account : friends) body["data"].append(Named(account.id, account.name));
            return answer.Json(200, body);
        }
        if (edge == "permissions" && method == "GET" && own) {
            Json::Value granted(Json::objectValue);
            // The answer is a list holding one object with a 1 for each granted permission, and
            // "installed" is present even when nothing was granted.
            granted["installed"] = 1;
            for (const std::string& permission : store.Permissions(caller.account, caller.app))
                granted[permission] = 1;
            Json::Value body(Json::objectValue);
            body["data"].append(granted);
            return answer.Json(200, body);
        }
        if (edge == "photos" && method == "POST" && own)
            return AnswerPost(context, store, request, caller, "photo", caller.account, answer);
        if (edge == "feed" && method == "POST" && own)
            return AnswerPost(context, store, request, caller, "feed", caller.account, answer);
        // An edge with a colon is an open-graph action. The edge itself is stored as the post's
        // target, where feed entries and photos store the account.
        if (edge.find(':') != std::string::npos && method == "POST" && own)
            return AnswerPost(context, store, request, caller, "action", edge, answer);
        // Unlike the edges above, a like may point at an object that is not the caller's own, so
        // owner is passed on as the object's id.
        if (edge == "likes" && method == "POST") {
            if (!MayPublish(store, caller, answer)) return;
            store.AddLike(caller.account, owner, context.clock.NowMillis());
            return AnswerTrue(answer);
        }
        if (edge == "activities" && method == "POST" && IsApp(store, owner, &caller))
            return AnswerTrue(answer);
        if (edge == "scores" && (method == "GET" || method == "POST" || method == "DELETE"))
            return AnswerScores(store, request, caller, owner, answer);
        if (edge == "achievements" && (method == "GET" || method == "POST" || method == "DELETE"))
            return AnswerAchievements(store, context, request, caller, owner, answer);
    }
    // Reached by whatever nothing above matched, including all paths of three segments, which the
    // router admits but no branch handles.
    GraphError(answer, 400, 100, "(#100) Unsupported " + method + " request", "GraphMethodException");
}

// ---- Sessions and dialogs ---------------------------------------------------

void AnswerSession(ServerContext& context, const RouteRequest& request, Answer& answer) {
    // Needs no token, since this is where tokens come from: the account is named by the "account"
    // field and the application by its numeric id.
    Store store(context.store, kNetwork);
    const std::string handle = RequestField(request, "account");
    const std::string app = RequestField(request, "app_id");
    if (handle.empty() || !IsDigits(app))
        return GraphError(answer, 400, 100, "(#100) account and a numeric app_id are required",
                          "GraphMethodException");
    Account account;
    // SignIn must come first because it fills the account whose id the later steps use. The chain
    // stops at the first failure, so no token is issued for a session that was only partly set up.
    if (!store.SignIn(handle, account) || !store.EnsureApp(app) || !store.SetUsesApp(account.id, true) ||
        !store.Grant(account.id, app, SplitList(RequestField(request, "permissions"))))
        return GraphError(answer, 500, 1, "An unknown error occurred", "FacebookApiException");
    const std::string token = store.IssueToken(account.id, app, context.clock.NowMillis());
    if (token.empty()) return GraphError(answer, 500, 1, "An unknown error occurred", "FacebookApiException");
    Json::Value body(Json::objectValue);
    body["access_token"] = token;
    body["user_id"] = account.id;
    body["app_id"] = app;
    body["permissions"] = Json::Value(Json::arrayValue);
    // Lists what the store now holds, which can be more than this request asked for if earlier
    // sessions had been granted other permissions.
    for (const std::string& permission : store.Permissions(account.id, app))
        body["permissions"].append(permission);
    answer.Json(200, body);
}

// Adds permissions to the account and application behind the token. The token itself does not
// change, and the answer is the full set after the grant.
void AnswerNewPermissions(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    Caller caller;
    if (!Authenticate(store, request, caller)) return RefuseToken(answer);
    if (!store.Grant(caller.account, caller.app, SplitList(RequestField(request, "permissions"))))
        return GraphError(answer, 500, 1, "An unknown error occurred", "FacebookApiException");
    Json::Value body(Json::objectValue);
    body["permissions"] = Json::Value(Json::arrayValue);
    for (const std::string& permission : store.Permissions(caller.account, caller.app))
        body["permissions"].append(permission);
    answer.Json(200, body);
}

void AnswerDialog(ServerContext& context, const RouteRequest& request, const std::string& dialog,
                  Answer& answer) {
    Store store(context.store, kNetwork);
    Caller caller;
    if (!Authenticate(store, request, caller)) return RefuseToken(answer);
    Json::Value body(Json::objectValue);
    // The feed dialog stores a post without consulting MayPublish, so it works for a session that
    // lacks the publish permission.
    if (dialog == "feed") {
        const int64_t id = store.AddPost(caller.account, caller.app, "feed", caller.account,
                                         PostFields(request), context.clock.NowMillis());
        if (id == 0) return GraphError(answer, 500, 1, "An unknown error occurred", "FacebookApiException");
        // The client receives the redirect address a dialog would end on and reads the post id
        // from it, in the same "4_17" form as AnswerPost gives feed entries.
        body["url"] = "fbconnect://success?post_id=" + caller.account + "_" + std::to_string(id);
        return answer.Json(200, body);
    }
    const std::vector<std::string> recipients = SplitList(RequestField(request, "to"));
    // All recipients are checked before the request is stored, so one bad recipient leaves nothing
    // behind.
    for (const std::string& recipient : recipients)
        if (!IsDigits(recipient) || !store.AreFriends(caller.account, recipient))
            return GraphError(answer, 400, 100, "(#100) A recipient is not a friend: " + recipient,
                              "GraphMethodException");
    const int64_t id = store.AddRequest(caller.app, caller.account, RequestField(request, "message"),
                                        recipients, context.clock.NowMillis());
    if (id == 0) return GraphError(answer, 500, 1, "An unknown error occurred", "FacebookApiException");
    // For request 9 to friends 12 and 34 the address ends in
    // "request=9&to%5B0%5D=12&to%5B1%5D=34", where %5B and %5D are the encoded square brackets.
    // The ids need no encoding, being digits only.
    std::string url = "fbconnect://success?request=" + std::to_string(id);
    for (std::size_t i = 0; i < recipients.size(); ++i)
        url += "&to%5B" + std::to_string(i) + "%5D=" + recipients[i];
    body["url"] = url;
    answer.Json(200, body);
}

}  // namespace

// The handlers keep a pointer to the context, which must therefore outlive the router.
void AddSimFacebookRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("POST", "/simnet/facebook/session", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { AnswerSession(*ctx, request, answer); });
    router.Add(
        "POST", "/simnet/facebook/session/permissions", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerNewPermissions(*ctx, request, answer); });
    // The graph path is read from the raw target; these patterns only admit its depth.
    const RouteHandler graph = [ctx](const RouteRequest& request, Answer& answer) {
        AnswerGraph(*ctx, request, answer);
    };
    // Four depths times three methods share one handler. The placeholder values are not read; the
    // bare prefix has its own pattern so that lookups by ids reach AnswerGraph.
    for (const char* pattern : {"/simnet/facebook/graph/", "/simnet/facebook/graph/{a}",
                                "/simnet/facebook/graph/{a}/{b}", "/simnet/facebook/graph/{a}/{b}/{c}"})
        for (const char* method : {"GET", "POST", "DELETE"})
            router.Add(method, pattern, kHttpsListener, graph);
    // Authenticates here rather than in AnswerFql, so that a bad token is answered in the REST
    // error shape.
    router.Add("GET", "/simnet/facebook/method/fql.query", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Store store(ctx->store, kNetwork);
                   Caller caller;
                   if (!Authenticate(store, request, caller))
                       return RestError(answer, 190, "Invalid OAuth 2.0 Access Token");
                   AnswerFql(*ctx, store, request, caller, answer);
               });
    for (const char* dialog : {"feed", "apprequests"}) {
        // Captured by value as a string, so each handler keeps its own dialog name after the loop
        // has ended.
        const std::string name = dialog;
        router.Add("POST", "/simnet/facebook/dialog/" + name, kHttpsListener,
                   [ctx, name](const RouteRequest& request, Answer& answer) {
                       AnswerDialog(*ctx, request, name, answer);
                   });
    }
    // Asks for no token, so the links made by PictureUrl can be loaded as they are.
    router.Add("GET", "/simnet/facebook/picture/{id}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   bool found = false;
                   std::string bytes, error;
                   // A false result is a failure of the store and answers 500 with its error text.
                   // An absent picture is a successful call with found left false, and answers
                   // 404.
                   if (!Store(ctx->store, kNetwork).Picture(request.params.at("id"), found, bytes, error))
                       return answer.Text(500, error);
                   if (!found) return answer.Text(404, "no picture");
                   answer.Text(200, bytes, "image/png");
               });
}

}  // namespace larkserver
