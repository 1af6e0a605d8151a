// The simulated VK over the simulated networks' store (network "vk"): the
// REST methods the profile, friends and wall calls use, the OAuth authorize and logout pages,
// the blank page the sign-in redirects to, and the profile pictures. Method
// errors are VK's own, answered with status 200:
// {"error":{"error_code":N,"error_msg":"..."}}.
#include <algorithm>
#include <cstddef>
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
using simnet::Store;

constexpr const char* kNetwork = "vk";
constexpr int64_t kTokenLifetimeSeconds = 86400;
// The picture addresses' last segment for each size field.
struct PhotoSize {
    const char* field;
    const char* size;
};
constexpr PhotoSize kPhotoSizes[] = {{"photo", "50"}, {"photo_medium", "100"}, {"photo_big", "200"}};

void MethodError(Answer& answer, int code, const std::string& message) {
    Json::Value body(Json::objectValue);
    body["error"]["error_code"] = code;
    body["error"]["error_msg"] = message;
    answer.Json(200, body);
}

void OAuthError(Answer& answer, const std::string& error, const std::string& description) {
    Json::Value body(Json::objectValue);
    body["error"] = error;
    body["error_description"] = description;
    answer.Json(400, body);
}

bool IsDigits(const std::string& text) {
    if (text.empty() || text.size() > 19) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

bool Has(const std::vector<std::string>& list, const char* item) {
    for (const std::string& entry : list)
        if (entry == item) return true;
    return false;
}

std::string BaseUrl(const ServerContext& context, const RouteRequest& request) {
    return "https://" + request.host + ":" + std::to_string(context.httpsPort) + "/vk";
}

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One profile with the fields asked for; names split at the first blank.
Json::Value Profile(const ServerContext& context, const RouteRequest& request, const Account& account,
                    const std::vector<std::string>& fields) {
    Json::Value profile(Json::objectValue);
    profile["uid"] = Json::Int64(std::strtoll(account.id.c_str(), nullptr, 10));
    const std::size_t blank = account.name.find(' ');
    profile["first_name"] = account.name.substr(0, blank);
    profile["last_name"] = blank == std::string::npos ? std::string() : account.name.substr(blank + 1);
    if (Has(fields, "sex"))
        profile["sex"] = account.gender == "female" ? 1 : account.gender == "male" ? 2 : 0;
    if (Has(fields, "bdate") && !account.birthday.empty()) profile["bdate"] = account.birthday;
    if (Has(fields, "country") && account.country != 0) profile["country"] = Json::Int64(account.country);
    if (account.hasPicture) {
        for (const PhotoSize& size : kPhotoSizes)
            if (Has(fields, size.field))
                profile[size.field] = BaseUrl(context, request) + "/photos/" + account.id + "/" + size.size;
    }
    return profile;
}

void AnswerGetProfiles(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    std::string caller, app;
    const std::string token = RequestField(request, "access_token");
    if (!token.empty() && !store.ResolveLiveToken(token, context.clock.NowMillis(), caller, app))
        return MethodError(answer, 5, "User authorization failed: invalid access_token.");
    std::vector<std::string> ids = SplitCommas(RequestField(request, "uids"));
    if (ids.empty()) {
        if (caller.empty())
            return MethodError(answer, 100, "One of the parameters specified was missing or invalid: uids");
        ids.push_back(caller);
    }
    for (const std::string& id : ids)
        if (!IsDigits(id)) return MethodError(answer, 113, "Invalid user id");
    const std::vector<std::string> fields = SplitCommas(RequestField(request, "fields"));
    Json::Value profiles(Json::arrayValue);
    for (const std::string& id : ids) {
        Account account;
        if (store.FindAccount(id, account)) profiles.append(Profile(context, request, account, fields));
    }
    Json::Value body(Json::objectValue);
    body["response"] = profiles;
    answer.Json(200, body);
}

// The caller of a method that needs a live token; false after answering VK's error.
bool Caller(ServerContext& context, const RouteRequest& request, Answer& answer, std::string& caller,
            std::string* callerApp = nullptr) {
    std::string app;
    const std::string token = RequestField(request, "access_token");
    if (token.empty() ||
        !Store(context.store, kNetwork).ResolveLiveToken(token, context.clock.NowMillis(), caller, app)) {
        MethodError(answer, 5, "User authorization failed: invalid access_token.");
        return false;
    }
    if (callerApp != nullptr) *callerApp = app;
    return true;
}

// wall.post: a post on the caller's wall or a friend's, kept with its message
// and attachments; answers the post's id.
void AnswerWallPost(ServerContext& context, const RouteRequest& request, Answer& answer) {
    std::string caller, app;
    if (!Caller(context, request, answer, caller, &app)) return;
    const std::string owner = RequestField(request, "owner_id");
    if (!IsDigits(owner))
        return MethodError(answer, 100, "One of the parameters specified was missing or invalid: owner_id");
    Store store(context.store, kNetwork);
    if (owner != caller && !store.AreFriends(caller, owner))
        return MethodError(answer, 214, "Access to adding post denied");
    Json::Value fields(Json::objectValue);
    for (const char* name : {"message", "attachments"})
        if (const std::string* value = request.Query(name)) fields[name] = *value;
    const int64_t id = store.AddPost(caller, app, "wall", owner, fields, context.clock.NowMillis());
    if (id == 0) return answer.Text(500, "the store failed");
    Json::Value body(Json::objectValue);
    body["response"]["post_id"] = Json::Int64(id);
    answer.Json(200, body);
}

// friends.get: the friends of "uid" (the caller's without it) in id order,
// from "offset", at most "count"; as ids, or as profiles when fields are asked.
void AnswerFriendsGet(ServerContext& context, const RouteRequest& request, Answer& answer) {
    std::string caller;
    if (!Caller(context, request, answer, caller)) return;
    std::string uid = RequestField(request, "uid");
    if (uid.empty()) uid = caller;
    if (!IsDigits(uid)) return MethodError(answer, 113, "Invalid user id");
    Store store(context.store, kNetwork);
    std::vector<std::string> friends = store.Friends(uid);
    const std::string offset = RequestField(request, "offset");
    const std::string count = RequestField(request, "count");
    if ((!offset.empty() && !IsDigits(offset)) || (!count.empty() && !IsDigits(count)))
        return MethodError(answer, 100, "One of the parameters specified was missing or invalid");
    const std::size_t from = offset.empty() ? 0 : std::strtoull(offset.c_str(), nullptr, 10);
    friends.erase(friends.begin(),
                  friends.begin() + static_cast<std::ptrdiff_t>(std::min(from, friends.size())));
    if (!count.empty())
        friends.resize(std::min<std::size_t>(friends.size(), std::strtoull(count.c_str(), nullptr, 10)));
    const std::vector<std::string> fields = SplitCommas(RequestField(request, "fields"));
    Json::Value list(Json::arrayValue);
    for (const std::string& id : friends) {
        Account account;
        if (!fields.empty() && store.FindAccount(id, account)) {
            list.append(Profile(context, request, account, fields));
        } else if (fields.empty()) {
            list.append(Json::Int64(std::strtoll(id.c_str(), nullptr, 10)));
        }
    }
    Json::Value body(Json::objectValue);
    body["response"] = list;
    answer.Json(200, body);
}

// friends.getAppUsers: the caller's friends who use the application, as ids.
void AnswerFriendsAppUsers(ServerContext& context, const RouteRequest& request, Answer& answer) {
    std::string caller;
    if (!Caller(context, request, answer, caller)) return;
    Store store(context.store, kNetwork);
    Json::Value list(Json::arrayValue);
    for (const std::string& id : store.Friends(caller)) {
        Account account;
        if (store.FindAccount(id, account) && account.usesApp)
            list.append(Json::Int64(std::strtoll(id.c_str(), nullptr, 10)));
    }
    Json::Value body(Json::objectValue);
    body["response"] = list;
    answer.Json(200, body);
}

void AnswerAuthorize(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string app = RequestField(request, "client_id");
    const std::string redirect = RequestField(request, "redirect_uri");
    const std::string blank = BaseUrl(context, request) + "/blank.html";
    if (app.empty()) return OAuthError(answer, "invalid_client", "client_id is undefined");
    if (RequestField(request, "response_type") != "token")
        return OAuthError(answer, "unsupported_response_type", "response_type must be token");
    if (redirect != blank)
        return OAuthError(answer, "invalid_request", "redirect_uri is not this blank page");
    Store store(context.store, kNetwork);
    std::string account;
    if (!store.SignedIn(app, account)) {
        // Nobody is signed in: the page the user signs in on.
        answer.Text(
            200,
            "<!DOCTYPE html><html><head><title>Sign in</title></head><body>"
            "<form method=\"post\" action=\"/vk/oauth/authorize\">"
            "<input type=\"hidden\" name=\"client_id\" value=\"" +
                HtmlEscaped(app) + "\"><input type=\"hidden\" name=\"scope\" value=\"" +
                HtmlEscaped(RequestField(request, "scope")) +
                "\"><input type=\"hidden\" name=\"redirect_uri\" value=\"" + HtmlEscaped(redirect) +
                "\"><input name=\"email\"><button type=\"submit\">Sign in</button></form></body></html>",
            "text/html; charset=utf-8");
        return;
    }
    const int64_t now = context.clock.NowMillis();
    const std::string token = store.IssueToken(account, app, now, now + kTokenLifetimeSeconds * 1000);
    if (token.empty() || !store.EnsureApp(app) || !store.SetUsesApp(account, true) ||
        !store.Grant(account, app, SplitCommas(RequestField(request, "scope"))))
        return answer.Text(500, "the store failed");
    const std::string location = redirect + "#access_token=" + token +
                                 "&expires_in=" + std::to_string(kTokenLifetimeSeconds) +
                                 "&user_id=" + account;
    answer.Text(302, location);
    answer.SetHeader("Location", location);
}

}  // namespace

void AddVkRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add(
        "GET", "/vk/method/getProfiles", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerGetProfiles(*ctx, request, answer); });
    router.Add(
        "GET", "/vk/method/friends.get", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerFriendsGet(*ctx, request, answer); });
    router.Add(
        "GET", "/vk/method/friends.getAppUsers", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerFriendsAppUsers(*ctx, request, answer); });
    router.Add("GET", "/vk/method/wall.post", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { AnswerWallPost(*ctx, request, answer); });
    router.Add(
        "GET", "/vk/oauth/authorize", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerAuthorize(*ctx, request, answer); });
    router.Add("GET", "/vk/oauth/logout", kHttpsListener, [ctx](const RouteRequest& request, Answer& answer) {
        Store store(ctx->store, kNetwork);
        if (!store.SignOut(RequestField(request, "client_id"))) return answer.Text(500, "the store failed");
        answer.Text(200, "<!DOCTYPE html><html><body>Signed out.</body></html>", "text/html; charset=utf-8");
    });
    router.Add("GET", "/vk/blank.html", kHttpsListener, [](const RouteRequest&, Answer& answer) {
        answer.Text(200, "<!DOCTYPE html><html><body></body></html>", "text/html; charset=utf-8");
    });
    router.Add("GET", "/vk/photos/{id}/{size}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string& size = request.params.at("size");
                   bool known = false;
                   for (const PhotoSize& photo : kPhotoSizes) known = known || size == photo.size;
                   if (!known) return answer.Text(404, "no such size");
                   bool found = false;
                   std::string bytes, error;
                   if (!Store(ctx->store, kNetwork).Picture(request.params.at("id"), found, bytes, error))
                       return answer.Text(500, error);
                   if (!found) return answer.Text(404, "no picture");
                   answer.Text(200, bytes, "image/jpeg");
               });
}

}  // namespace larkserver
