// The simulated Twitter over the simulated networks' store (network
// "twitter"): the sign-in's request and access tokens, the credentials check,
// user information by screen name and by ids, friend ids (one page), status
// updates, which the store keeps as posts "status", the profile pictures, and
// the control route that revokes an account's tokens. A request token names
// the consumer key it was asked with; an access token names the consumer key
// as its application.
#include <cstdlib>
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
using simnet::SplitCommas;
using simnet::Store;

constexpr const char* kNetwork = "twitter";
constexpr const char* kRequestPrefix = "request:";
constexpr int64_t kRequestTokenMillis = 15 * 60 * 1000;

void TwitterError(Answer& answer, int status, int code, const std::string& message) {
    Json::Value body(Json::objectValue);
    Json::Value error(Json::objectValue);
    error["code"] = code;
    error["message"] = message;
    body["errors"].append(error);
    answer.Json(status, body);
}

// The caller of a route that needs a live access token; false after answering 401.
bool Caller(ServerContext& context, const RouteRequest& request, Answer& answer, Account& caller,
            std::string& app) {
    const std::string* header = request.Header("Authorization");
    std::string account;
    Store store(context.store, kNetwork);
    if (header != nullptr && header->rfind("Bearer ", 0) == 0 &&
        store.ResolveLiveToken(header->substr(7), context.clock.NowMillis(), account, app) &&
        app.rfind(kRequestPrefix, 0) != 0 && store.FindAccount(account, caller))
        return true;
    TwitterError(answer, 401, 89, "Invalid or expired token.");
    return false;
}

Json::Value User(const ServerContext& context, const RouteRequest& request, const Account& account) {
    Json::Value user(Json::objectValue);
    user["id"] = account.id;
    user["screen_name"] = account.handle;
    user["name"] = account.name;
    user["profile_image_url"] = account.hasPicture
                                    ? "https://" + request.host + ":" + std::to_string(context.httpsPort) +
                                          "/simnet/twitter/pictures/" + account.id
                                    : std::string();
    return user;
}

void AnswerRequestToken(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string consumer = RequestField(request, "consumer_key");
    if (consumer.empty()) return TwitterError(answer, 401, 32, "Could not authenticate you.");
    const int64_t now = context.clock.NowMillis();
    const std::string token = Store(context.store, kNetwork)
                                  .IssueToken("", kRequestPrefix + consumer, now, now + kRequestTokenMillis);
    if (token.empty()) return answer.Text(500, "the store failed");
    Json::Value body(Json::objectValue);
    body["oauth_token"] = token;
    answer.Json(200, body);
}

// The sign-in: a live request token of the same consumer key and the account
// signed in as (made on first sign-in) give an access token that never expires.
void AnswerAccessToken(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    std::string unused, app;
    const std::string consumer = RequestField(request, "consumer_key");
    if (!store.ResolveLiveToken(RequestField(request, "oauth_token"), context.clock.NowMillis(), unused,
                                app) ||
        app != kRequestPrefix + consumer)
        return TwitterError(answer, 401, 89, "Invalid or expired token.");
    Account account;
    if (!store.SignIn(RequestField(request, "account"), account))
        return TwitterError(answer, 400, 214, "No account to sign in as.");
    const std::string token = store.IssueToken(account.id, consumer, context.clock.NowMillis());
    if (token.empty()) return answer.Text(500, "the store failed");
    Json::Value body(Json::objectValue);
    body["oauth_token"] = token;
    body["user_id"] = account.id;
    body["screen_name"] = account.handle;
    answer.Json(200, body);
}

void AnswerLookup(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Account caller;
    std::string app;
    if (!Caller(context, request, answer, caller, app)) return;
    Store store(context.store, kNetwork);
    Json::Value users(Json::arrayValue);
    const std::string* names = request.Query("screen_name");
    const std::string* ids = request.Query("user_id");
    if (names == nullptr && ids == nullptr)
        return TwitterError(answer, 400, 38, "screen_name or user_id parameter is missing.");
    std::vector<SqlRow> rows;
    std::string error;
    for (const std::string& name : SplitCommas(names != nullptr ? *names : std::string())) {
        rows.clear();
        if (!context.store.Run("SELECT id FROM simnet_accounts WHERE network = ?1 AND handle = ?2",
                               {std::string(kNetwork), name}, &rows, error))
            return answer.Text(500, error);
        Account account;
        if (!rows.empty() && store.FindAccount(SqlText(rows[0][0]), account))
            users.append(User(context, request, account));
    }
    for (const std::string& id : SplitCommas(ids != nullptr ? *ids : std::string())) {
        Account account;
        if (IsDigits(id) && store.FindAccount(id, account)) users.append(User(context, request, account));
    }
    answer.Json(200, users);
}

void AnswerFriendIds(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Account caller;
    std::string app;
    if (!Caller(context, request, answer, caller, app)) return;
    std::string owner = caller.id;
    if (const std::string* name = request.Query("screen_name"); name != nullptr && *name != caller.handle) {
        std::vector<SqlRow> rows;
        std::string error;
        if (!context.store.Run("SELECT id FROM simnet_accounts WHERE network = ?1 AND handle = ?2",
                               {std::string(kNetwork), *name}, &rows, error))
            return answer.Text(500, error);
        if (rows.empty()) return TwitterError(answer, 404, 34, "Sorry, that page does not exist.");
        owner = SqlText(rows[0][0]);
    }
    const std::string cursor = RequestField(request, "cursor");
    if (!cursor.empty() && cursor != "-1" && !IsDigits(cursor))
        return TwitterError(answer, 400, 44, "cursor parameter is invalid.");
    Json::Value body(Json::objectValue);
    body["ids"] = Json::Value(Json::arrayValue);
    // One page holds every friend: any cursor past the first is the empty end.
    if (cursor.empty() || cursor == "-1")
        for (const std::string& id : Store(context.store, kNetwork).Friends(owner))
            body["ids"].append(Json::Int64(std::strtoll(id.c_str(), nullptr, 10)));
    body["next_cursor"] = 0;
    body["previous_cursor"] = 0;
    answer.Json(200, body);
}

void AnswerStatusUpdate(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Account caller;
    std::string app;
    if (!Caller(context, request, answer, caller, app)) return;
    const std::string status = RequestField(request, "status");
    if (status.empty()) return TwitterError(answer, 403, 170, "Missing required parameter: status.");
    Json::Value fields(Json::objectValue);
    fields["status"] = status;
    const int64_t id = Store(context.store, kNetwork)
                           .AddPost(caller.id, app, "status", caller.id, fields, context.clock.NowMillis());
    if (id == 0) return answer.Text(500, "the store failed");
    Json::Value body(Json::objectValue);
    body["id"] = std::to_string(id);
    body["text"] = status;
    body["user"] = User(context, request, caller);
    answer.Json(200, body);
}

}  // namespace

void AddSimTwitterRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add(
        "POST", "/simnet/twitter/oauth/request_token", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerRequestToken(*ctx, request, answer); });
    router.Add(
        "POST", "/simnet/twitter/oauth/access_token", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerAccessToken(*ctx, request, answer); });
    router.Add("GET", "/simnet/twitter/account/verify_credentials", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Account caller;
                   std::string app;
                   if (Caller(*ctx, request, answer, caller, app))
                       answer.Json(200, User(*ctx, request, caller));
               });
    router.Add("GET", "/simnet/twitter/users/lookup", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { AnswerLookup(*ctx, request, answer); });
    router.Add(
        "GET", "/simnet/twitter/friends/ids", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerFriendIds(*ctx, request, answer); });
    router.Add(
        "POST", "/simnet/twitter/statuses/update", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerStatusUpdate(*ctx, request, answer); });
    router.Add("GET", "/simnet/twitter/pictures/{id}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string bytes, error;
                   bool found = false;
                   if (!Store(ctx->store, kNetwork).Picture(request.params.at("id"), found, bytes, error))
                       return answer.Text(500, error);
                   if (!found) return TwitterError(answer, 404, 34, "Sorry, that page does not exist.");
                   answer.Text(200, bytes, "application/octet-stream");
               });
    router.Add("POST", "/simnet/twitter/revoke", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   std::string error;
                   if (!ReadJson(request.logged.body, body, error) || !body.isObject() ||
                       !body["account"].isString())
                       return Refuse(answer, 400, "the body must be {\"account\":ID}");
                   std::vector<SqlRow> rows;
                   if (!ctx->store.Run(
                           "DELETE FROM simnet_tokens WHERE network = ?1 AND account = ?2 RETURNING token",
                           {std::string(kNetwork), body["account"].asString()}, &rows, error))
                       return answer.Text(500, error);
                   Json::Value reply(Json::objectValue);
                   reply["revoked"] = static_cast<int>(rows.size());
                   answer.Json(200, reply);
               });
}

}  // namespace larkserver
