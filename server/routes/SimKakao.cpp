// The simulated Kakao over the simulated networks' store (network "kakao"):
// the sign-in that hands a code to the application's redirect address, the
// code and refresh-token exchanges, the local user, the two friends lists,
// story posts with their meta array, link messages and the pictures.
// Codes, access and refresh tokens are the store's tokens, told apart by
// the application name they are issued for ("APP", "APP/code",
// "APP/refresh").
#include <json/value.h>

#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/routes/SimNet.h"

namespace larkserver {

namespace simkakao {
namespace {

using simnet::Account;
using simnet::Store;

// Each Store built here is given this name and puts it in its WHERE clauses, so an account or
// token of another network with the same id does not match.
constexpr const char* kNetwork = "kakao";
// In milliseconds, 600,000, because it is added straight to the clock's reading.
constexpr int64_t kCodeMillis = 10 * 60 * 1000;
// In seconds, 43,200, because expires_in is sent in seconds; Token multiplies it by 1000 before
// adding it to the clock.
constexpr int64_t kAccessSeconds = 12 * 3600;
// The LL matters: 30 * 86400 * 1000 is 2,592,000,000, which is more than a 32-bit int can hold.
constexpr int64_t kRefreshMillis = 30LL * 86400 * 1000;

// The body's status is separate from the HTTP status: a bad token gives HTTP 401 with -401 in the
// body, a bad request HTTP 400 with -1. It returns void, so a handler can leave with "return
// Error(...)" in one statement.
void Error(Answer& answer, int httpStatus, int status, const std::string& message) {
    Json::Value body(Json::objectValue);
    body["status"] = status;
    body["error_msg"] = message;
    answer.Json(httpStatus, body);
}

// The secret an application was seeded with must be the one sent.
bool SecretMatches(Store& store, const std::string& app, const std::string& secret) {
    // Only there because FindApp fills it; the check itself uses the fields alone.
    std::string name;
    Json::Value fields;
    if (!store.FindApp(app, name, fields)) return false;
    // A comparison takes place only when the stored fields hold client_secret as a text. An
    // application that EnsureApp created has the fields {} and so passes with whatever is sent.
    return !fields.isObject() || !fields["client_secret"].isString() ||
           fields["client_secret"].asString() == secret;
}

// {"status":0,"id"} for a stored row, a store failure for none.
void AnswerId(Answer& answer, int64_t id) {
    // AddPost and AddRequest use 0 as their mark of failure, which cannot clash with a stored row
    // since SQLite numbers such rows from 1.
    if (id == 0) return Error(answer, 500, -1, "store failure");
    Json::Value body(Json::objectValue);
    body["status"] = 0;
    body["id"] = static_cast<Json::Int64>(id);
    answer.Json(200, body);
}

// Filled by Authenticate; its values count only after that call has returned true, as a refused
// code or refresh token may have filled them too.
struct Caller {
    std::string account;
    std::string app;
};

// On false the 401 answer has already been written, so a handler must return at once and write
// nothing more.
bool Authenticate(ServerContext& context, Store& store, const RouteRequest& request, Caller& caller,
                  Answer& answer) {
    const std::string* header = request.Header("Authorization");
    // "Bearer " is 7 characters and must match exactly, case included. A missing or different
    // header gives an empty token, which ResolveLiveToken refuses without a query.
    const std::string token =
        header != nullptr && header->rfind("Bearer ", 0) == 0 ? header->substr(7) : std::string();
    // Codes and refresh tokens live in the same table as access tokens. The slash test keeps them
    // out: a token issued for "12ab/code" resolves, but only one issued for plain "12ab" is let
    // through.
    if (store.ResolveLiveToken(token, context.clock.NowMillis(), caller.account, caller.app) &&
        caller.app.find('/') == std::string::npos)
        return true;
    Error(answer, 401, -401, "invalid or expired access token");
    return false;
}

// Builds the object that Me sends as its whole body and Friends puts in its lists, so a change of
// a member here shows in both.
Json::Value User(ServerContext& context, const RouteRequest& request, Store& store, const Account& account) {
    Json::Value user(Json::objectValue);
    user["user_id"] = account.id;
    user["nickname"] = account.name;
    bool found = false;
    std::string bytes, error;
    // The address is given only when the lookup succeeds and finds a picture; a store failure and
    // an account without one both give an empty text. Its path must stay in step with the picture
    // route added at the end of AddSimKakaoRoutes.
    user["profile_image_url"] = store.Picture(account.id, found, bytes, error) && found
                                    ? "https://" + request.host + ":" + std::to_string(context.httpsPort) +
                                          "/simnet/kakao/picture/" + account.id
                                    : std::string();
    return user;
}

// POST oauth/authorize: signs in as the account and hands back the redirect with a code.
void Authorize(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    const std::string app = RequestField(request, "client_id");
    const std::string redirect = RequestField(request, "redirect_uri");
    const std::string handle = RequestField(request, "account");
    if (app.empty() || handle.empty() || redirect != "kakao" + app + "://exec")
        return Error(answer, 400, -1,
                     "client_id, redirect_uri (kakao<client_id>://exec) and account are needed");
    Account account;
    // The order counts: SignIn fills the account whose id SetUsesApp needs, and EnsureApp stores
    // the row without which SecretMatches would refuse the later exchange.
    if (!store.EnsureApp(app) || !store.SignIn(handle, account) || !store.SetUsesApp(account.id, true))
        return Error(answer, 500, -1, "store failure");
    const int64_t now = context.clock.NowMillis();
    // The "/code" suffix lets Token accept this for the code grant and makes Authenticate refuse
    // it as an access token.
    const std::string code = store.IssueToken(account.id, app + "/code", now, now + kCodeMillis);
    if (code.empty()) return Error(answer, 500, -1, "store failure");
    Json::Value body(Json::objectValue);
    body["redirect"] = redirect + "?code=" + code;
    answer.Json(200, body);
}

// POST oauth/token: a code or a refresh token for a new pair of tokens.
void Token(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    const std::string grant = RequestField(request, "grant_type");
    const std::string app = RequestField(request, "client_id");
    const bool byCode = grant == "authorization_code";
    if (!byCode && grant != "refresh_token") return Error(answer, 400, -1, "unsupported grant_type");
    // The grant type picks the field to read here and the suffix to expect below, so a refresh
    // token sent as a code fails.
    const std::string presented = RequestField(request, byCode ? "code" : "refresh_token");
    // Read once, so that the expiry check and both new expiry times rest on the same moment.
    const int64_t now = context.clock.NowMillis();
    std::string account, issuedFor;
    if (app.empty() || !store.ResolveLiveToken(presented, now, account, issuedFor) ||
        issuedFor != app + (byCode ? "/code" : "/refresh"))
        return Error(answer, 401, -401, byCode ? "invalid code" : "invalid refresh token");
    // Checked before the token is revoked, so a wrong secret does not use up the code.
    if (!SecretMatches(store, app, RequestField(request, "client_secret")))
        return Error(answer, 401, -401, "invalid client_secret");
    // Each code and refresh token serves once.
    if (!store.RevokeToken(presented)) return Error(answer, 500, -1, "store failure");
    // The account comes from the presented token, not from the request, so the new pair belongs to
    // whoever signed in.
    const std::string access = store.IssueToken(account, app, now, now + kAccessSeconds * 1000);
    const std::string refresh = store.IssueToken(account, app + "/refresh", now, now + kRefreshMillis);
    if (access.empty() || refresh.empty()) return Error(answer, 500, -1, "store failure");
    Json::Value body(Json::objectValue);
    body["access_token"] = access;
    body["refresh_token"] = refresh;
    body["expires_in"] = static_cast<Json::Int64>(kAccessSeconds);
    answer.Json(200, body);
}

void Me(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    Caller caller;
    if (!Authenticate(context, store, request, caller, answer)) return;
    Account account;
    if (!store.FindAccount(caller.account, account)) return Error(answer, 400, -1, "no such user");
    Json::Value body = User(context, request, store, account);
    // The status goes into the user object itself, so the user's members stand at the top level of
    // the answer.
    body["status"] = 0;
    answer.Json(200, body);
}

void Logout(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    Caller caller;
    if (!Authenticate(context, store, request, caller, answer)) return;
    // Authenticate has passed, so the header exists and begins with the 7 characters cut off here.
    if (!store.RevokeToken(request.Header("Authorization")->substr(7)))
        return Error(answer, 500, -1, "store failure");
    Json::Value body(Json::objectValue);
    body["status"] = 0;
    answer.Json(200, body);
}

void Friends(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    Caller caller;
    if (!Authenticate(context, store, request, caller, answer)) return;
    Json::Value body(Json::objectValue);
    body["status"] = 0;
    // Both lists are created up front, so a user without friends gets two empty arrays rather than
    // missing members.
    body["friends_info"] = Json::Value(Json::arrayValue);
    body["app_friends_info"] = Json::Value(Json::arrayValue);
    for (const std::string& id : store.Friends(caller.account)) {
        Account account;
        // Friendships can be seeded for ids that have no account row; those are left out.
        if (store.FindAccount(id, account))
            body[account.usesApp ? "app_friends_info" : "friends_info"].append(
                User(context, request, store, account));
    }
    answer.Json(200, body);
}

void StoryPost(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    Caller caller;
    if (!Authenticate(context, store, request, caller, answer)) return;
    const std::string image = RequestField(request, "image");
    Json::Value meta;
    std::string error;
    if (image.empty()) return Error(answer, 400, -1, "image is needed");
    // An empty array passes, while a JSON object or a bare text is refused even though it parses.
    if (!ReadJson(RequestField(request, "meta"), meta, error) || !meta.isArray())
        return Error(answer, 400, -1, "meta must be a JSON array");
    Json::Value fields(Json::objectValue);
    fields["meta"] = meta;
    // Only the size of the image is kept with the post, not its content.
    fields["image_bytes"] = static_cast<Json::UInt64>(image.size());
    const int64_t id =
        store.AddPost(caller.account, caller.app, "story", caller.account, fields, context.clock.NowMillis());
    AnswerId(answer, id);
}

void LinkMessage(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    Caller caller;
    if (!Authenticate(context, store, request, caller, answer)) return;
    const std::string receiver = RequestField(request, "receiver_id");
    // The friendship is looked up from the caller to the receiver, and an unknown id fails in the
    // same way as a stranger's.
    if (receiver.empty() || !store.AreFriends(caller.account, receiver))
        return Error(answer, 400, -1, "receiver_id must be a friend");
    // Stored as an application request with a single recipient, so it shows up under "requests" in
    // the store's read-out and not under "posts".
    const int64_t id = store.AddRequest(caller.app, caller.account, RequestField(request, "message"),
                                        {receiver}, context.clock.NowMillis());
    AnswerId(answer, id);
}

}  // namespace
}  // namespace simkakao

void AddSimKakaoRoutes(Router& router, ServerContext& context) {
    using simkakao::Authorize, simkakao::Token, simkakao::Me, simkakao::Logout, simkakao::Friends,
        simkakao::StoryPost, simkakao::LinkMessage;
    // The handlers keep this pointer, so the context must outlive the router.
    ServerContext* ctx = &context;
    using Handler = void (*)(ServerContext&, const RouteRequest&, Answer&);
    const std::vector<std::pair<std::pair<const char*, const char*>, Handler>> routes = {
        {{"POST", "/simnet/kakao/oauth/authorize"}, &Authorize},
        {{"POST", "/simnet/kakao/oauth/token"}, &Token},
        {{"GET", "/simnet/kakao/v1/user/me"}, &Me},
        {{"POST", "/simnet/kakao/v1/user/logout"}, &Logout},
        {{"GET", "/simnet/kakao/v1/friends"}, &Friends},
        {{"POST", "/simnet/kakao/v1/story/post"}, &StoryPost},
        {{"POST", "/simnet/kakao/v1/messages/link"}, &LinkMessage},
    };
    for (const auto& [route, handler] : routes)
        router.Add(route.first, route.second, kHttpsListener,
                   [ctx, handler = handler](const RouteRequest& request, Answer& answer) {
                       handler(*ctx, request, answer);
                   });
    // Added apart from the table because AnswerPicture also takes the network's name and so does
    // not fit Handler.
    router.Add("GET", "/simnet/kakao/picture/{id}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   simnet::AnswerPicture(*ctx, simkakao::kNetwork, request, answer);
               });
}

}  // namespace larkserver
