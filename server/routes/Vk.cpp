// The simulated VK over the simulated networks' store (network "vk"): the
// REST methods the profile, friends, wall and wall photo calls use, the photo upload, the OAuth authorize and
// logout pages, the blank page the sign-in redirects to, and the profile pictures. Method errors are VK's
// own, answered with status 200:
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
using simnet::IsDigits;
using simnet::SplitCommas;
using simnet::Store;

constexpr const char* kNetwork = "vk";
constexpr int64_t kTokenLifetimeSeconds = 86400;
constexpr int kUploadServer = 101;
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

bool Has(const std::vector<std::string>& list, const char* item) {
    for (const std::string& entry : list)
        if (entry == item) return true;
    return false;
}

std::string BaseUrl(const ServerContext& context, const RouteRequest& request) {
    return "https://" + request.host + ":" + std::to_string(context.httpsPort) + "/vk";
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

// The hash an upload answers for a photo the account uploaded, which saveWallPhoto checks.
std::string UploadHash(const std::string& account, const std::string& photo) {
    return Sha256Hex("vk-upload:" + account + ":" + photo);
}

// photos.getWallUploadServer: the upload address of the caller's wall photos.
void AnswerWallUploadServer(ServerContext& context, const RouteRequest& request, Answer& answer) {
    std::string caller;
    if (!Caller(context, request, answer, caller)) return;
    Json::Value body(Json::objectValue);
    body["response"]["upload_url"] = BaseUrl(context, request) + "/upload/wall/" + caller;
    body["response"]["mid"] = Json::Int64(std::strtoll(caller.c_str(), nullptr, 10));
    answer.Json(200, body);
}

// The picture of a multipart form holding one file part named "photo"; false,
// with what is wrong, otherwise. The listener has refused a form without its
// closing delimiter already.
bool ReadPhotoForm(const RouteRequest& request, std::string& picture, std::string& wrong) {
    const std::vector<LoggedRequest::FormPart>& parts = request.logged.parts;
    if (parts.empty()) {
        wrong = "not a multipart form";
    } else if (parts.size() != 1) {
        wrong = "more than one part";
    } else if (parts[0].name != "photo" || parts[0].filename.empty()) {
        wrong = "no file part named photo";
    } else if (parts[0].content.empty()) {
        wrong = "the photo is empty";
    } else {
        picture = parts[0].content;
        return true;
    }
    return false;
}

// The upload address: the form's picture kept for the account, answered with
// the server, photo and hash that photos.saveWallPhoto takes.
void AnswerWallUpload(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string& account = request.params.at("account");
    Store store(context.store, kNetwork);
    Account found;
    if (!IsDigits(account) || !store.FindAccount(account, found)) return answer.Text(404, "no such account");
    std::string picture, wrong;
    if (!ReadPhotoForm(request, picture, wrong)) {
        Json::Value body(Json::objectValue);
        body["error"] = wrong;
        return answer.Json(400, body);
    }
    Json::Value fields(Json::objectValue);
    fields["bytes"] = Json::UInt64(picture.size());
    fields["sha256"] = Sha256Hex(picture);
    const int64_t id = store.AddPost(account, "", "upload", account, fields, context.clock.NowMillis());
    if (id == 0) return answer.Text(500, "the store failed");
    const std::string photo = "[{\"upload\":" + std::to_string(id) + "}]";
    Json::Value body(Json::objectValue);
    body["server"] = kUploadServer;
    body["photo"] = photo;
    body["hash"] = UploadHash(account, photo);
    answer.Json(200, body);
}

// photos.saveWallPhoto: an uploaded photo of the caller's, its hash checked,
// saved as a wall photo; answers its id.
void AnswerSaveWallPhoto(ServerContext& context, const RouteRequest& request, Answer& answer) {
    std::string caller, app;
    if (!Caller(context, request, answer, caller, &app)) return;
    const std::string server = RequestField(request, "server");
    const std::string photo = RequestField(request, "photo");
    const std::string hash = RequestField(request, "hash");
    if (server != std::to_string(kUploadServer) || photo.empty() || hash.empty())
        return MethodError(answer, 100, "One of the parameters specified was missing or invalid");
    if (hash != UploadHash(caller, photo)) return MethodError(answer, 121, "Invalid hash");
    Json::Value fields(Json::objectValue);
    fields["photo"] = photo;
    Store store(context.store, kNetwork);
    const int64_t id = store.AddPost(caller, app, "wall_photo", caller, fields, context.clock.NowMillis());
    if (id == 0) return answer.Text(500, "the store failed");
    Json::Value saved(Json::objectValue);
    saved["pid"] = Json::Int64(id);
    saved["id"] = "photo" + caller + "_" + std::to_string(id);
    saved["owner_id"] = Json::Int64(std::strtoll(caller.c_str(), nullptr, 10));
    Json::Value body(Json::objectValue);
    body["response"].append(saved);
    answer.Json(200, body);
}

// The redirect to the blank page with a new token of `account` for the application.
void AnswerSignedIn(ServerContext& context, const RouteRequest& request, Answer& answer,
                    const std::string& app, const std::string& account) {
    Store store(context.store, kNetwork);
    const int64_t now = context.clock.NowMillis();
    const std::string token = store.IssueToken(account, app, now, now + kTokenLifetimeSeconds * 1000);
    if (token.empty() || !store.EnsureApp(app) || !store.SetUsesApp(account, true) ||
        !store.Grant(account, app, SplitCommas(RequestField(request, "scope"))))
        return answer.Text(500, "the store failed");
    const std::string location = RequestField(request, "redirect_uri") + "#access_token=" + token +
                                 "&expires_in=" + std::to_string(kTokenLifetimeSeconds) +
                                 "&user_id=" + account;
    answer.Text(302, location);
    answer.SetHeader("Location", location);
}

// The checks both forms of the authorize page make; false after answering the error.
bool AuthorizeFields(const ServerContext& context, const RouteRequest& request, Answer& answer, bool form) {
    if (RequestField(request, "client_id").empty()) {
        OAuthError(answer, "invalid_client", "client_id is undefined");
        return false;
    }
    if (!form && RequestField(request, "response_type") != "token") {
        OAuthError(answer, "unsupported_response_type", "response_type must be token");
        return false;
    }
    if (RequestField(request, "redirect_uri") != BaseUrl(context, request) + "/blank.html") {
        OAuthError(answer, "invalid_request", "redirect_uri is not this blank page");
        return false;
    }
    return true;
}

void AnswerAuthorize(ServerContext& context, const RouteRequest& request, Answer& answer) {
    if (!AuthorizeFields(context, request, answer, false)) return;
    const std::string app = RequestField(request, "client_id");
    Store store(context.store, kNetwork);
    std::string account;
    if (!store.SignedIn(app, account)) {
        // Nobody is signed in: the page the user signs in on (or cancels).
        answer.Text(
            200,
            "<!DOCTYPE html><html><head><title>Sign in</title></head><body>"
            "<form method=\"post\" action=\"/vk/oauth/authorize\">"
            "<input type=\"hidden\" name=\"client_id\" value=\"" +
                HtmlEscaped(app) + "\"><input type=\"hidden\" name=\"scope\" value=\"" +
                HtmlEscaped(RequestField(request, "scope")) +
                "\"><input type=\"hidden\" name=\"redirect_uri\" value=\"" +
                HtmlEscaped(RequestField(request, "redirect_uri")) +
                "\"><input name=\"email\"><button type=\"submit\">Sign in</button>"
                "<button type=\"submit\" name=\"cancel\" value=\"1\">Cancel</button></form></body></html>",
            "text/html; charset=utf-8");
        return;
    }
    AnswerSignedIn(context, request, answer, app, account);
}

// The sign-in page's form: "email" (the account's handle) signs in, "cancel"
// redirects with VK's access_denied. The browser stays signed out.
void AnswerSignInForm(ServerContext& context, const RouteRequest& request, Answer& answer) {
    if (!AuthorizeFields(context, request, answer, true)) return;
    const std::string redirect = RequestField(request, "redirect_uri");
    if (!RequestField(request, "cancel").empty()) {
        const std::string location =
            redirect +
            "#error=access_denied&error_reason=user_denied&error_description=User%20denied%20your%20request";
        answer.Text(302, location);
        answer.SetHeader("Location", location);
        return;
    }
    Account account;
    const std::string handle = RequestField(request, "email");
    if (handle.empty()) return OAuthError(answer, "invalid_request", "email is undefined");
    if (!Store(context.store, kNetwork).SignIn(handle, account)) return answer.Text(500, "the store failed");
    AnswerSignedIn(context, request, answer, RequestField(request, "client_id"), account.id);
}

}  // namespace

void AddVkRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    using Handler = void (*)(ServerContext&, const RouteRequest&, Answer&);
    struct Route {
        const char* method;
        const char* path;
        Handler handler;
    };
    static constexpr Route kRoutes[] = {
        {"GET", "/vk/method/getProfiles", AnswerGetProfiles},
        {"GET", "/vk/method/friends.get", AnswerFriendsGet},
        {"GET", "/vk/method/friends.getAppUsers", AnswerFriendsAppUsers},
        {"GET", "/vk/method/wall.post", AnswerWallPost},
        {"GET", "/vk/method/photos.getWallUploadServer", AnswerWallUploadServer},
        {"POST", "/vk/upload/wall/{account}", AnswerWallUpload},
        {"GET", "/vk/method/photos.saveWallPhoto", AnswerSaveWallPhoto},
        {"GET", "/vk/oauth/authorize", AnswerAuthorize},
        {"POST", "/vk/oauth/authorize", AnswerSignInForm},
    };
    for (const Route& route : kRoutes)
        router.Add(route.method, route.path, kHttpsListener,
                   [ctx, handler = route.handler](const RouteRequest& request, Answer& answer) {
                       handler(*ctx, request, answer);
                   });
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
