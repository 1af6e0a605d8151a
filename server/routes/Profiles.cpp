// The storage service's profiles: one JSON object per account with a
// visibility (as for data objects: a new profile is "private" unless told,
// only its owner changes that, another account writes only a "public_write"
// one), and named matchers over the profiles of other accounts. The profile
// routes want a token with the scope "storage", making, deleting and listing
// matchers "storage_admin".
#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/routes/Storage.h"

namespace larkserver {

namespace {

constexpr const char* kScope = "storage";
constexpr const char* kAdminScope = "storage_admin";
constexpr std::size_t kMaxProfileBytes = 256u << 10;
// The form and query fields of the matches read that are not extra fields.
constexpr const char* kMatchFields[] = {"access_token", "limit", "include_fields"};

// Any JSON value (a selector's member may be a number).
bool ReadValue(const std::string& text, Json::Value& value) {
    std::string error;
    return ReadJsonValue(text, value, error);
}

struct StoredProfile {
    bool found = false;
    Json::Value profile{Json::objectValue};
    std::string visibility;
};

bool ReadProfile(DataStore& store, int64_t account, StoredProfile& stored, std::string& error) {
    std::vector<SqlRow> rows;
    if (!store.Run("SELECT profile, visibility FROM storage_profiles WHERE account = ?1", {account}, &rows,
                   error))
        return false;
    stored = StoredProfile();
    if (rows.empty()) return true;
    stored.found = true;
    stored.visibility = SqlText(rows[0][1]);
    return ReadValue(SqlText(rows[0][0]), stored.profile) && stored.profile.isObject();
}

bool SaveProfile(ServerContext& context, int64_t account, const Json::Value& profile,
                 const std::string& visibility, std::string& error) {
    return context.store.Run(
        "INSERT OR REPLACE INTO storage_profiles(account, profile, visibility, updated_ms) VALUES (?1, ?2, "
        "?3, ?4)",
        {account, WriteJson(profile), visibility, context.clock.NowMillis()}, nullptr, error);
}

// The members named by a comma-separated list; all of them for an empty list.
Json::Value PickFields(const Json::Value& profile, const std::string& fields) {
    if (fields.empty()) return profile;
    Json::Value picked(Json::objectValue);
    std::size_t start = 0;
    while (start <= fields.size()) {
        const std::size_t comma = std::min(fields.find(',', start), fields.size());
        const std::string name = fields.substr(start, comma - start);
        if (profile.isMember(name)) picked[name] = profile[name];
        start = comma + 1;
    }
    return picked;
}

// `update` over `stored`: its members merged in, or in its place. A merge
// goes into nested objects too: a client that sends only the changed members
// of an object keeps the others.
void Apply(Json::Value& stored, const Json::Value& update, bool merge) {
    if (!merge || !stored.isObject() || !update.isObject()) {
        stored = update;
        return;
    }
    for (const std::string& name : update.getMemberNames()) Apply(stored[name], update[name], true);
}

std::string Selector(const RouteRequest& request) {
    const auto found = request.params.find("selector");
    return found != request.params.end() ? found->second : std::string();
}

void Write(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const int64_t account = OwnerAccount(context, request.params.at("owner"), caller, answer);
    if (account <= 0) return;
    const std::string selector = Selector(request);
    const std::string object = RequestField(request, "object");
    if (object.size() > kMaxProfileBytes) return Refuse(answer, 413, "more than 256 KiB");
    Json::Value update;
    if (!ReadValue(object, update) || (selector.empty() && !update.isObject()))
        return Refuse(answer, 400,
                      selector.empty() ? "a profile is a JSON object" : "a member is a JSON value");
    const std::string operation = RequestField(request, "operation");
    if (!operation.empty() && operation != "merge") return Refuse(answer, 400, "unknown operation");
    const std::string* visibility = request.Form("visibility");
    if (visibility != nullptr && !IsVisibility(*visibility)) return Refuse(answer, 400, "unknown visibility");
    const bool owner = account == caller.account;

    int status = 200;
    std::string error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            StoredProfile stored;
            if (!ReadProfile(context.store, account, stored, failure)) return false;
            if (!owner && (!stored.found || stored.visibility != "public_write" ||
                           (visibility != nullptr && *visibility != stored.visibility))) {
                status = 403;
                return true;
            }
            if (selector.empty()) {
                Apply(stored.profile, update, operation == "merge");
            } else {
                Apply(stored.profile[selector], update, operation == "merge");
            }
            const std::string kept = visibility != nullptr ? *visibility
                                     : stored.found        ? stored.visibility
                                                           : std::string("private");
            return SaveProfile(context, account, stored.profile, kept, failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    if (status == 403) return Refuse(answer, 403, "not writable by this account");
    answer.Json(200, Json::Value(Json::objectValue));
}

void Read(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const int64_t account = OwnerAccount(context, request.params.at("owner"), caller, answer);
    if (account <= 0) return;
    StoredProfile stored;
    std::string error;
    if (!ReadProfile(context.store, account, stored, error)) return answer.Text(500, error);
    if (!stored.found) return Refuse(answer, 404, "no profile");
    if (account != caller.account && stored.visibility == "private")
        return Refuse(answer, 403, "private to its owner");
    const std::string selector = Selector(request);
    if (selector.empty())
        return answer.Json(200, PickFields(stored.profile, RequestField(request, "include_fields")));
    if (!stored.profile.isMember(selector)) return Refuse(answer, 404, "no such member");
    Json::Value member(Json::objectValue);
    member[selector] = stored.profile[selector];
    answer.Json(200, member);
}

void Delete(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("DELETE FROM storage_profiles WHERE account = ?1 RETURNING account",
                           {caller.account}, &rows, error))
        return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no profile");
    answer.Json(200, Json::Value(Json::objectValue));
}

// The visibility document: {"visibility": "private" | "public" | "public_write"}.
void Visibility(ServerContext& context, const RouteRequest& request, bool write, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    std::string word;
    if (write) {
        Json::Value document;
        std::string error;
        if (!ReadJson(RequestField(request, "visibility"), document, error) || !document.isObject() ||
            !document["visibility"].isString() || !IsVisibility(document["visibility"].asString()))
            return Refuse(answer, 400, "a visibility document is {\"visibility\": WORD}");
        word = document["visibility"].asString();
    }
    std::vector<SqlRow> rows;
    std::string error;
    const bool ok = write ? context.store.Run(
                                "UPDATE storage_profiles SET visibility = ?2 WHERE account = ?1 "
                                "RETURNING visibility",
                                {caller.account, word}, &rows, error)
                          : context.store.Run("SELECT visibility FROM storage_profiles WHERE account = ?1",
                                              {caller.account}, &rows, error);
    if (!ok) return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no profile");
    Json::Value document(Json::objectValue);
    if (!write) document["visibility"] = SqlText(rows[0][0]);
    answer.Json(200, document);
}

// The credential the account was first known by, for the profiles answered.
std::string FirstCredential(DataStore& store, int64_t account, std::string& error) {
    std::vector<SqlRow> rows;
    if (!store.Run("SELECT credential FROM auth_credentials WHERE account = ?1 ORDER BY rowid LIMIT 1",
                   {account}, &rows, error))
        return std::string();
    return rows.empty() ? std::string() : SqlText(rows[0][0]);
}

void ListProfiles(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const std::string credentials = RequestField(request, "credentials");
    const std::string fields = RequestField(request, "include_fields");
    Json::Value profiles(Json::arrayValue);
    std::size_t start = 0;
    while (start < credentials.size()) {
        const std::size_t comma = std::min(credentials.find(',', start), credentials.size());
        const std::string credential = credentials.substr(start, comma - start);
        start = comma + 1;
        const int64_t account = AccountOfCredential(context.store, credential);
        if (account < 0) return answer.Text(500, "the accounts could not be read");
        if (account == 0) continue;
        StoredProfile stored;
        std::string error;
        if (!ReadProfile(context.store, account, stored, error)) return answer.Text(500, error);
        if (!stored.found || (account != caller.account && stored.visibility == "private")) continue;
        Json::Value item = PickFields(stored.profile, fields);
        item["credential"] = credential;
        profiles.append(item);
    }
    answer.Json(200, profiles);
}

void CreateMatcher(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kAdminScope, caller, answer)) return;
    Json::Value condition;
    std::string error;
    if (!ReadJson(RequestField(request, "condition"), condition, error) || !condition.isObject())
        return Refuse(answer, 400, "a condition is a JSON object of members and their values");
    if (!context.store.Run(
            "INSERT OR REPLACE INTO storage_matchers(name, condition, updated_ms) VALUES (?1, ?2, ?3)",
            {request.params.at("name"), WriteJson(condition), context.clock.NowMillis()}, nullptr, error))
        return answer.Text(500, error);
    answer.Json(200, Json::Value(Json::objectValue));
}

void DeleteMatcher(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kAdminScope, caller, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("DELETE FROM storage_matchers WHERE name = ?1 RETURNING name",
                           {request.params.at("name")}, &rows, error))
        return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no such matcher");
    answer.Json(200, Json::Value(Json::objectValue));
}

void ListMatchers(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kAdminScope, caller, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("SELECT name, condition FROM storage_matchers ORDER BY name", {}, &rows, error))
        return answer.Text(500, error);
    Json::Value matchers(Json::arrayValue);
    for (const SqlRow& row : rows) {
        Json::Value item(Json::objectValue);
        item["name"] = SqlText(row[0]);
        ReadJson(SqlText(row[1]), item["condition"], error);
        matchers.append(item);
    }
    answer.Json(200, matchers);
}

bool IsMatchField(const std::string& name) {
    for (const char* field : kMatchFields)
        if (name == field) return true;
    return false;
}

// A member as an extra field compares it: a text as it is, another value as
// compact JSON.
std::string MemberText(const Json::Value& value) {
    return value.isString() ? value.asString() : WriteJson(value);
}

bool Matches(const Json::Value& profile, const Json::Value& condition, const Fields& extra) {
    for (const std::string& name : condition.getMemberNames())
        if (!profile.isMember(name) || profile[name] != condition[name]) return false;
    for (const auto& [name, value] : extra) {
        if (!profile.isMember(name)) return false;
        if (!value.empty() && MemberText(profile[name]) != value) return false;
    }
    return true;
}

void FindMatches(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    uint64_t limit = 0;
    const std::string limitText = RequestField(request, "limit");
    if (!limitText.empty() && !ReadDecimal(limitText, 9, limit))
        return Refuse(answer, 400, "\"limit\" is a count");
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("SELECT condition FROM storage_matchers WHERE name = ?1",
                           {request.params.at("name")}, &rows, error))
        return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no such matcher");
    Json::Value condition;
    if (!ReadJson(SqlText(rows[0][0]), condition, error)) return answer.Text(500, error);
    Fields extra;
    for (const Fields* fields : {&request.logged.queryFields, &request.logged.formFields})
        for (const auto& field : *fields)
            if (!IsMatchField(field.first)) extra.push_back(field);
    std::vector<SqlRow> profiles;
    if (!context.store.Run(
            "SELECT account, profile FROM storage_profiles WHERE account != ?1 AND visibility != "
            "'private' ORDER BY account",
            {caller.account}, &profiles, error))
        return answer.Text(500, error);
    const std::string fields = RequestField(request, "include_fields");
    Json::Value matches(Json::arrayValue);
    for (const SqlRow& row : profiles) {
        if (limit > 0 && matches.size() >= static_cast<Json::ArrayIndex>(limit)) break;
        Json::Value profile;
        if (!ReadValue(SqlText(row[1]), profile) || !profile.isObject() ||
            !Matches(profile, condition, extra))
            continue;
        const int64_t* account = std::get_if<int64_t>(&row[0]);
        Json::Value item = PickFields(profile, fields);
        item["credential"] =
            account != nullptr ? FirstCredential(context.store, *account, error) : std::string();
        matches.append(item);
    }
    answer.Json(200, matches);
}

}  // namespace

std::vector<SchemaStep> ProfileSchema() {
    return {
        {1200, "storage profiles",
         "CREATE TABLE storage_profiles(account INTEGER PRIMARY KEY, profile TEXT NOT NULL, visibility TEXT "
         "NOT "
         "NULL, updated_ms INTEGER NOT NULL);"},
        {1201, "storage matchers",
         "CREATE TABLE storage_matchers(name TEXT PRIMARY KEY, condition TEXT NOT NULL, updated_ms INTEGER "
         "NOT "
         "NULL);"},
    };
}

void AddProfileRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    const auto route = [&router, ctx](const char* method, const char* pattern,
                                      void (*handler)(ServerContext&, const RouteRequest&, Answer&)) {
        router.Add(
            method, pattern, kHttpsListener,
            [ctx, handler](const RouteRequest& request, Answer& answer) { handler(*ctx, request, answer); });
    };
    // The matchers and the fixed paths first: the owner and selector
    // patterns would take them.
    route("GET", "/profiles/matchers", ListMatchers);
    route("POST", "/profiles/matchers/{name}", CreateMatcher);
    route("GET", "/profiles/matchers/{name}/matches", FindMatches);
    route("POST", "/profiles/matcher/{name}/delete", DeleteMatcher);
    route("POST", "/profiles/me/myprofile/delete", Delete);
    router.Add(
        "POST", "/profiles/me/myprofile/visibility", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { Visibility(*ctx, request, true, answer); });
    router.Add(
        "GET", "/profiles/me/myprofile/visibility", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { Visibility(*ctx, request, false, answer); });
    route("GET", "/profiles", ListProfiles);
    for (const char* pattern : {"/profiles/{owner}/myprofile/{selector}", "/profiles/{owner}/myprofile"}) {
        route("POST", pattern, Write);
        route("GET", pattern, Read);
    }
}

}  // namespace larkserver
