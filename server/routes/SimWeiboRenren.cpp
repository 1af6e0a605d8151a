// The simulated Sina Weibo and Renren over the simulated networks' store
// (networks "sinaweibo" and "renren"): the logins, the API paths and methods
// the game's platform classes call, the share dialog and the pictures. A
// caller names its session with "Authorization: Bearer TOKEN"; every error
// body carries "error_code" and "error_msg".
#include <json/value.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/routes/SimNet.h"

namespace larkserver {

namespace {

using simnet::Account;
using simnet::Store;

// The same text names the Store's network and the network part of the picture path, so the links
// built by PictureBase and the picture route registered at the end have to use one constant.
constexpr const char* kWeibo = "sinaweibo";
constexpr const char* kRenren = "renren";
// Lifetimes are in seconds because "expires_in" reports them so; the logins multiply by 1000 for
// the millisecond clock. 30 days are 2592000 seconds or 2592000000 ms, more than a signed 32-bit
// number holds, hence int64_t.
constexpr int64_t kWeiboTokenSeconds = 30 * 86400;
constexpr int64_t kRenrenTokenSeconds = 86400;

// Filled by Authenticate from the token: the account that signed in and the app it signed in to.
// The posts are stored under both.
struct Caller {
    std::string account;
    std::string app;
};

// The code in the body is separate from the HTTP status. Returning void lets a handler write
// "return Error(...)" and end at once.
void Error(Answer& answer, int status, int code, const std::string& message) {
    Json::Value body(Json::objectValue);
    body["error_code"] = code;
    body["error"] = message;
    body["error_msg"] = message;
    answer.Json(status, body);
}

// On false the 401 is already in the answer and the handler must simply return; `caller` is to be
// used only after true.
bool Authenticate(ServerContext& context, Store& store, const RouteRequest& request, Caller& caller,
                  Answer& answer) {
    const std::string* header = request.Header("Authorization");
    // rfind with position 0 matches the prefix at the start only, and substr(7) drops "Bearer "
    // with its space: "Bearer abc" gives "abc". A missing header or another scheme gives an empty
    // token, which is looked up like any other.
    const std::string token =
        header != nullptr && header->rfind("Bearer ", 0) == 0 ? header->substr(7) : std::string();
    if (store.ResolveLiveToken(token, context.clock.NowMillis(), caller.account, caller.app)) return true;
    Error(answer, 401, 21327, "expired_token");
    return false;
}

// A whole count within [low, high]; `fallback` when absent; false for another text.
bool CountField(const RouteRequest& request, const std::string& name, int64_t fallback, int64_t low,
                int64_t high, int64_t& value) {
    const std::string text = RequestField(request, name);
    // An empty field counts as absent. The fallback is handed back without the range check, so
    // callers choose one that their code can work with.
    if (text.empty()) {
        value = fallback;
        return true;
    }
    // Nine digits at most keep strtoll far from overflow, and the digit test refuses signs, spaces
    // and points: "-1" and "1.5" fail, "007" gives 7.
    if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// Ids of the store are digit texts of at most 19 digits, numbers in the answers.
Json::Value IdNumber(const std::string& id) {
    // Unsigned, because 19 digits can pass the signed 64-bit maximum of 9223372036854775807, while
    // the largest such text, nineteen nines, still fits 64 unsigned bits.
    return Json::Value(static_cast<Json::UInt64>(std::strtoull(id.c_str(), nullptr, 10)));
}

// Ends in a slash: the caller appends the account id and a size, as in
// ".../simnet/renren/picture/42/tiny", which the picture route splits into {id} and {size}.
std::string PictureBase(ServerContext& context, const RouteRequest& request, const char* network) {
    return "https://" + request.host + ":" + std::to_string(context.httpsPort) + "/simnet/" + network +
           "/picture/";
}

// ---- Sina Weibo -------------------------------------------------------------

Json::Value WeiboUser(ServerContext& context, const RouteRequest& request, const Account& account) {
    Json::Value user(Json::objectValue);
    user["id"] = IdNumber(account.id);
    // The id goes out twice: a reader that keeps numbers as doubles loses digits above 2^53, the
    // text keeps them all.
    user["idstr"] = account.id;
    user["screen_name"] = account.name;
    user["name"] = account.name;
    // Any stored gender but the exact words "female" and "male" comes out as "n".
    user["gender"] = account.gender == "female" ? "f" : account.gender == "male" ? "m" : "n";
    const std::string base = PictureBase(context, request, kWeibo) + account.id;
    user["profile_image_url"] = base + "/50";
    user["avatar_large"] = base + "/180";
    return user;
}

// POST oauth2/authorize  form client_id, account: signs in as the account.
void WeiboLogin(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kWeibo);
    const std::string app = RequestField(request, "client_id");
    const std::string handle = RequestField(request, "account");
    if (app.empty() || handle.empty()) return Error(answer, 400, 21323, "invalid_request");
    Account account;
    // The order matters: SignIn fills `account`, whose id SetUsesApp needs. The first failing step
    // stops the chain, and no token is issued.
    if (!store.EnsureApp(app) || !store.SignIn(handle, account) || !store.SetUsesApp(account.id, true))
        return Error(answer, 500, 10001, "system error");
    const int64_t now = context.clock.NowMillis();
    const std::string token = store.IssueToken(account.id, app, now, now + kWeiboTokenSeconds * 1000);
    // IssueToken reports its failure by an empty token, so this check must come before the token
    // goes into a body.
    if (token.empty()) return Error(answer, 500, 10001, "system error");
    Json::Value body(Json::objectValue);
    body["access_token"] = token;
    body["expires_in"] = static_cast<Json::Int64>(kWeiboTokenSeconds);
    body["uid"] = account.id;
    answer.Json(200, body);
}

// A page of `ids` from "cursor" (an index) of "count" at most.
bool Page(const RouteRequest& request, int64_t defaultCount, int64_t maxCount, std::vector<std::string>& ids,
          Json::Value& body, Answer& answer) {
    // `ids` comes in as the whole list and leaves as the page alone; the cursors and the total go
    // into `body`. On false the 400 is written and `ids` is unchanged.
    int64_t cursor = 0, count = 0;
    if (!CountField(request, "cursor", 0, 0, 999999999, cursor) ||
        !CountField(request, "count", defaultCount, 1, maxCount, count)) {
        Error(answer, 400, 10017, "parameter (cursor, count)'s value invalid");
        return false;
    }
    const int64_t total = static_cast<int64_t>(ids.size());
    // Both ends are clamped to the list, so a cursor past the end gives an empty page. With 120
    // ids, cursor 100 and count 50, the page runs from 100 to 120, next_cursor is 0 and
    // previous_cursor is 50.
    const int64_t from = std::min(cursor, total), to = std::min(total, from + count);
    ids = std::vector<std::string>(ids.begin() + from, ids.begin() + to);
    // 0 says that no page follows. previous_cursor is 0 on the first page, but also when the page
    // before starts at index 0: cursor 30 with count 50 gives 0, not -20.
    body["next_cursor"] = static_cast<Json::Int64>(to < total ? to : 0);
    body["previous_cursor"] = static_cast<Json::Int64>(from > 0 ? std::max<int64_t>(0, from - count) : 0);
    body["total_number"] = static_cast<Json::Int64>(total);
    return true;
}

// The uid of a query: "uid" when given (digits), else the caller.
bool QueryUid(const RouteRequest& request, const Caller& caller, bool required, std::string& uid,
              Answer& answer) {
    // With `required` a missing uid is an error of its own code (10016); without it the query
    // falls back to the account of the token.
    uid = RequestField(request, "uid");
    if (uid.empty() && !required) uid = caller.account;
    if (uid.empty()) {
        Error(answer, 400, 10016, "miss required parameter (uid)");
        return false;
    }
    // The same bounds as the store's ids, so what passes here can also go through IdNumber without
    // overflow.
    if (uid.size() > 19 || uid.find_first_not_of("0123456789") != std::string::npos) {
        Error(answer, 400, 10017, "parameter (uid)'s value invalid");
        return false;
    }
    return true;
}

// `path` is the part after "/simnet/sinaweibo/2/". The upload at the end has no test of its own: a
// path added to the route table without a branch here would be handled as an upload.
void WeiboApi(ServerContext& context, const std::string& path, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kWeibo);
    Caller caller;
    if (!Authenticate(context, store, request, caller, answer)) return;
    Json::Value body(Json::objectValue);
    std::string uid;
    // Both lists page the same friends and differ in the item and the limits: whole users come 50
    // by default and 200 at most, bare ids 500 and 5000.
    if (path == "friendships/friends/ids.json" || path == "friendships/friends.json") {
        const bool users = path == "friendships/friends.json";
        if (!QueryUid(request, caller, false, uid, answer)) return;
        std::vector<std::string> ids = store.Friends(uid);
        if (!Page(request, users ? 50 : 500, users ? 200 : 5000, ids, body, answer)) return;
        Json::Value list(Json::arrayValue);
        // Accounts the store does not find are left out after the paging, so a page of users can
        // be shorter than "count" while the cursors still step by index.
        for (const std::string& id : ids) {
            Account account;
            if (!users)
                list.append(IdNumber(id));
            else if (store.FindAccount(id, account))
                list.append(WeiboUser(context, request, account));
        }
        body[users ? "users" : "ids"] = list;
        return answer.Json(200, body);
    }
    if (path == "users/show.json") {
        if (!QueryUid(request, caller, true, uid, answer)) return;
        Account account;
        if (!store.FindAccount(uid, account)) return Error(answer, 400, 20003, "User does not exists");
        return answer.Json(200, WeiboUser(context, request, account));
    }
    // statuses/upload.json: a status with its picture.
    const std::string status = RequestField(request, "status");
    const std::string picture = RequestField(request, "pic");
    if (status.empty()) return Error(answer, 400, 10016, "miss required parameter (status)");
    if (picture.empty()) return Error(answer, 400, 10016, "miss required parameter (pic)");
    Json::Value fields(Json::objectValue);
    fields["status"] = status;
    // Only the picture's size in bytes is kept with the post, not the picture.
    fields["pic_bytes"] = static_cast<Json::UInt64>(picture.size());
    const int64_t id = store.AddPost(caller.account, caller.app, "upload", caller.account, fields,
                                     context.clock.NowMillis());
    if (id == 0) return Error(answer, 500, 10001, "system error");
    Account account;
    body["id"] = static_cast<Json::Int64>(id);
    body["idstr"] = std::to_string(id);
    body["text"] = status;
    // The post is stored by now, so an account that is not found costs the answer its "user" but
    // not its 200.
    if (store.FindAccount(caller.account, account)) body["user"] = WeiboUser(context, request, account);
    answer.Json(200, body);
}

// ---- Renren -----------------------------------------------------------------

Json::Value RenrenUser(ServerContext& context, const RouteRequest& request, const Account& account) {
    Json::Value user(Json::objectValue);
    user["user_id"] = IdNumber(account.id);
    user["user_name"] = account.name;
    const std::string base = PictureBase(context, request, kRenren) + account.id;
    user["head_url"] = base + "/head";
    user["tiny_url"] = base + "/tiny";
    return user;
}

// POST connect/login  form api_key, account, scope: signs in as the account.
void RenrenLogin(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kRenren);
    const std::string app = RequestField(request, "api_key");
    const std::string handle = RequestField(request, "account");
    if (app.empty() || handle.empty()) return Error(answer, 400, 100, "api_key and account are needed");
    Account account;
    // SetUsesApp sets the mark that app.getFriendsInApp later tests; it needs the id that SignIn
    // has just filled in.
    if (!store.EnsureApp(app) || !store.SignIn(handle, account) || !store.SetUsesApp(account.id, true))
        return Error(answer, 500, 1, "store failure");
    const int64_t now = context.clock.NowMillis();
    const std::string token = store.IssueToken(account.id, app, now, now + kRenrenTokenSeconds * 1000);
    if (token.empty()) return Error(answer, 500, 1, "store failure");
    Json::Value body(Json::objectValue);
    body["access_token"] = token;
    body["expires_in"] = static_cast<Json::Int64>(kRenrenTokenSeconds);
    // Built only for its two picture links. The login names its user "id" and "name", with the id
    // as text, where RenrenUser has "user_id" as a number and "user_name".
    Json::Value user = RenrenUser(context, request, account);
    body["user"]["id"] = account.id;
    body["user"]["name"] = account.name;
    body["user"]["head_url"] = user["head_url"];
    body["user"]["tiny_url"] = user["tiny_url"];
    answer.Json(200, body);
}

// Serves both share.publishLink and the share dialog, which differ in `kind` and in the names they
// keep. The caller must have passed Authenticate already.
void RenrenShare(ServerContext& context, Store& store, const Caller& caller, const RouteRequest& request,
                 const char* kind, const std::vector<const char*>& names, Answer& answer) {
    Json::Value fields(Json::objectValue);
    // Each listed name is stored, with an empty text when the request lacks it; parameters outside
    // the list are dropped.
    for (const char* name : names) fields[name] = RequestField(request, name);
    const int64_t id =
        store.AddPost(caller.account, caller.app, kind, caller.account, fields, context.clock.NowMillis());
    if (id == 0) return Error(answer, 500, 1, "store failure");
    Json::Value body(Json::objectValue);
    body["share_id"] = static_cast<Json::Int64>(id);
    answer.Json(200, body);
}

// POST restserver.do  form method and its parameters.
void RenrenMethod(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kRenren);
    Caller caller;
    if (!Authenticate(context, store, request, caller, answer)) return;
    // The method is read after the token check, so an unknown method gets its 400 only with a live
    // token and a 401 without one.
    const std::string method = RequestField(request, "method");
    Json::Value body(Json::objectValue);
    if (method == "friends.getFriends") {
        int64_t page = 0, size = 0;
        // Pages count from 1. The bounds keep (page - 1) * pageSize under five thousand million,
        // well within int64_t.
        if (!CountField(request, "page", 1, 1, 999999, page) ||
            !CountField(request, "pageSize", 0, 0, 5000, size))
            return Error(answer, 400, 2, "page and pageSize must be counts");
        std::vector<std::string> ids = store.Friends(caller.account);
        // Page size 0: every friend.
        const std::size_t from =
            size == 0 ? 0 : std::min(ids.size(), static_cast<std::size_t>((page - 1) * size));
        // With 45 friends and pageSize 20, page 3 covers 40 to 45, and page 4 starts and ends at
        // 45, an empty list rather than an error.
        const std::size_t to =
            size == 0 ? ids.size() : std::min(ids.size(), from + static_cast<std::size_t>(size));
        // Set before the loop, so that a caller without friends gets an empty array instead of no
        // member at all.
        body["friend_list"] = Json::Value(Json::arrayValue);
        for (std::size_t i = from; i < to; ++i) {
            Account account;
            if (store.FindAccount(ids[i], account))
                body["friend_list"].append(RenrenUser(context, request, account));
        }
        return answer.Json(200, body);
    }
    if (method == "app.getFriendsInApp") {
        if (RequestField(request, "app_id").empty()) return Error(answer, 400, 100, "app_id is needed");
        body["friends_in_apps_list"] = Json::Value(Json::arrayValue);
        // A friend is listed when its account is found and carries the usesApp mark, the one
        // RenrenLogin sets.
        for (const std::string& id : store.Friends(caller.account)) {
            Account account;
            if (store.FindAccount(id, account) && account.usesApp) {
                Json::Value item(Json::objectValue);
                item["user_id"] = IdNumber(id);
                body["friends_in_apps_list"].append(item);
            }
        }
        return answer.Json(200, body);
    }
    if (method == "profile.getInfo") {
        const std::string uid = RequestField(request, "uid");
        Account account;
        if (uid.empty() || !store.FindAccount(uid, account)) return Error(answer, 400, 10000, "no such user");
        return answer.Json(200, RenrenUser(context, request, account));
    }
    if (method == "like.addUser") {
        const std::string object = RequestField(request, "gid_str");
        if (object.empty()) return Error(answer, 400, 100, "gid_str is needed");
        if (!store.AddLike(caller.account, object, context.clock.NowMillis()))
            return Error(answer, 500, 1, "store failure");
        body["result"] = 1;
        return answer.Json(200, body);
    }
    if (method == "share.publishLink")
        return RenrenShare(context, store, caller, request, "share",
                           {"title", "url", "desc", "thumb_url", "comment", "page_id"}, answer);
    Error(answer, 400, 3, "Unknown method: " + method);
}

}  // namespace

void AddSimWeiboRenrenRoutes(Router& router, ServerContext& context) {
    // The handlers keep a copy of this pointer and use it on each request, so the context must
    // outlive the router.
    ServerContext* ctx = &context;
    router.Add("POST", "/simnet/sinaweibo/oauth2/authorize", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { WeiboLogin(*ctx, request, answer); });
    // These are the texts WeiboApi compares its `path` with; a new row needs a branch there.
    const std::vector<std::pair<const char*, const char*>> weibo = {
        {"GET", "friendships/friends/ids.json"},
        {"GET", "friendships/friends.json"},
        {"GET", "users/show.json"},
        {"POST", "statuses/upload.json"},
    };
    for (const auto& [method, path] : weibo) {
        // A string of its own for the lambda to keep: before C++20 a lambda cannot capture a
        // structured binding such as `path`.
        const std::string name = path;
        router.Add(method, "/simnet/sinaweibo/2/" + name, kHttpsListener,
                   [ctx, name](const RouteRequest& request, Answer& answer) {
                       WeiboApi(*ctx, name, request, answer);
                   });
    }
    router.Add("POST", "/simnet/renren/connect/login", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { RenrenLogin(*ctx, request, answer); });
    router.Add("POST", "/simnet/renren/restserver.do", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { RenrenMethod(*ctx, request, answer); });
    router.Add("POST", "/simnet/renren/dialog/share", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Store store(ctx->store, kRenren);
                   Caller caller;
                   // RenrenShare does not check the token itself, so the dialog does it first, as
                   // RenrenMethod does for share.publishLink.
                   if (!Authenticate(*ctx, store, request, caller, answer)) return;
                   RenrenShare(*ctx, store, caller, request, "share_dialog",
                               {"link", "title", "comment", "thumb", "desc"}, answer);
               });
    for (const char* network : {kWeibo, kRenren})
        router.Add("GET", std::string("/simnet/") + network + "/picture/{id}/{size}", kHttpsListener,
                   [ctx, network](const RouteRequest& request, Answer& answer) {
                       simnet::AnswerPicture(*ctx, network, request, answer);
                   });
}

}  // namespace larkserver
