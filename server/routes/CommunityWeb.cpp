// The community web-app server under "/webapp/": the settings document, the
// web app's page (its globals and links set through the control interface),
// the older native screens' pages under "ovive/" (their "enc=2" request data
// decrypted and checked), the send-mail and send-SMS screens' sends, the
// address-book friend search and the Facebook identity's requests (their
// forms kept decoded) and the table of the requests all received,
// passwords masked.
#include <json/value.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "server/core/Codec.h"
#include "server/core/QueryCipher.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

constexpr const char* kDefaultSettings = "Portrait: NO\nLandscape: YES\n";

std::string Stored(ServerContext& context, const std::string& key, const std::string& fallback) {
    std::vector<SqlRow> rows;
    std::string error;
    context.store.Run("SELECT value FROM communityweb_values WHERE key = ?1", {key}, &rows, error);
    return rows.empty() ? fallback : SqlText(rows[0][0]);
}

void Store(ServerContext& context, const std::string& key, const std::string& value, Answer& answer) {
    std::string error;
    if (!context.store.Run("INSERT OR REPLACE INTO communityweb_values(key, value) VALUES (?1, ?2)",
                           {key, value}, nullptr, error))
        return answer.Text(500, error);
    answer.Json(200, Json::Value(Json::objectValue));
}

// The query as decoded pairs joined by "&", a password as "***".
std::string MaskedQuery(const RouteRequest& request) {
    std::string text;
    for (const auto& [name, value] : request.logged.queryFields) {
        if (!text.empty()) text += '&';
        text += name + "=" + (name == "password" ? std::string("***") : value);
    }
    return text;
}

void Keep(ServerContext& context, const std::string& route, const RouteRequest& request,
          const std::string& data) {
    std::string ignored;
    context.store.Run("INSERT INTO communityweb_requests(route, data, arrival_ms) VALUES (?1, ?2, ?3)",
                      {route, data, request.logged.arrivalMillis}, nullptr, ignored);
}

void Keep(ServerContext& context, const std::string& route, const RouteRequest& request) {
    Keep(context, route, request, MaskedQuery(request));
}

// A JavaScript string literal of `text` in double quotes.
std::string ScriptString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '<')
            out += "\\x3c";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// The page of the stored description {"title","globals":{NAME:TEXT},"links":[{"text","href"}]}.
std::string WebAppPage(ServerContext& context, const RouteRequest& request, const std::string& key = "page",
                       const std::string& defaultTitle = "Orvelle LIVE!") {
    Json::Value page;
    std::string error;
    ReadJson(Stored(context, key, "{}"), page, error);
    if (!page.isObject()) page = Json::Value(Json::objectValue);
    const std::string title = page.get("title", defaultTitle).asString();
    std::string html = "<html><head><title>" + HtmlEscaped(title) + "</title><script>\n";
    const Json::Value& globals = page["globals"];
    if (globals.isObject())
        for (const std::string& name : globals.getMemberNames())
            html += "var " + name + " = " + ScriptString(globals[name].asString()) + ";\n";
    html += "</script></head><body><h1>" + HtmlEscaped(title) + "</h1>\n";
    if (const std::string* user = request.Query("username"))
        html += "<p>Welcome back, " + HtmlEscaped(*user) + "</p>\n";
    const Json::Value& links = page["links"];
    if (links.isArray())
        for (const Json::Value& link : links)
            html += "<p><a href=\"" + HtmlEscaped(link["href"].asString()) + "\">" +
                    HtmlEscaped(link["text"].asString()) + "</a></p>\n";
    return html + "</body></html>\n";
}

void Refuse(Answer& answer, const std::string& why) {
    Json::Value reply(Json::objectValue);
    reply["error"] = why;
    answer.Json(400, reply);
}

bool ReadObject(const RouteRequest& request, Json::Value& body, Answer& answer) {
    std::string error;
    if (ReadJson(request.logged.body, body, error) && body.isObject()) return true;
    Refuse(answer, "the body must be a JSON object");
    return false;
}

// The native screens' pages, each with the title a page of its kind has.
constexpr std::pair<const char*, const char*> kScreenPages[] = {
    {"/webapp/ovive/", "Home"},
    {"/webapp/ovive/account/creation/", "Create account"},
    {"/webapp/ovive/account/edit/", "Edit account"},
    {"/webapp/ovive/friends/", "Friends"},
    {"/webapp/ovive/friends/add-friends/", "Add friends"},
    {"/webapp/ovive/messages/", "Inbox"},
    {"/webapp/ovive/games/", "Games"},
    {"/webapp/ovive/info/", "Info"},
    {"/webapp/ovive/friends/show-invite-email", "Invite by mail"},
    {"/webapp/ovive/messages/sent/iDelete=1", "Sent messages"},
};

// A posted form's fields decoded and joined by "&", passwords and tokens as "***".
std::string MaskedForm(const RouteRequest& request) {
    std::string text;
    for (const auto& [name, value] : request.logged.formFields) {
        const bool secret = name.find("pass") != std::string::npos || name.find("token") != std::string::npos;
        if (!text.empty()) text += '&';
        text += name + "=" + (secret && !value.empty() ? std::string("***") : value);
    }
    return text;
}

// The request data's fields decoded and joined by "&", the password as "***".
std::string MaskedFields(const std::string& plain) {
    std::string text;
    std::size_t at = 0;
    while (at <= plain.size()) {
        std::size_t end = plain.find('&', at);
        if (end == std::string::npos) end = plain.size();
        const std::string field = plain.substr(at, end - at);
        const std::size_t equals = field.find('=');
        const std::string name = UrlDecode(field.substr(0, equals), true);
        const std::string value =
            equals == std::string::npos ? "" : UrlDecode(field.substr(equals + 1), true);
        if (!text.empty()) text += '&';
        text += name + "=" + (name == "pass" && !value.empty() ? std::string("***") : value);
        at = end + 1;
    }
    return text;
}

// A native screen's page: with "data", it must be "enc=2" data that decrypts;
// kept as the decoded fields, or as the query without them.
void ScreenPage(ServerContext& context, const std::string& path, const std::string& title,
                const RouteRequest& request, Answer& answer) {
    const std::string route = path.substr(std::string("/webapp").size());
    if (const std::string* data = request.Query("data")) {
        const std::string* enc = request.Query("enc");
        // The screens put the Base64 text in unescaped: a "+" reads back as a space.
        std::string base64 = *data;
        for (char& c : base64)
            if (c == ' ') c = '+';
        std::string plain;
        if (enc == nullptr || *enc != "2" ||
            !DecryptQueryData(context.shared.communityRequestKey, base64, plain)) {
            Keep(context, route, request, "(undecodable)");
            return answer.Text(400, "data must hold the encrypted request data");
        }
        Keep(context, route, request, MaskedFields(plain));
    } else {
        Keep(context, route, request);
    }
    answer.Text(200, WebAppPage(context, request, "screen " + route, title), "text/html; charset=utf-8");
}

}  // namespace

std::vector<SchemaStep> CommunityWebSchema() {
    return {
        {1300, "community web-app values",
         "CREATE TABLE communityweb_values(key TEXT PRIMARY KEY, value TEXT NOT NULL);"},
        {1301, "community web-app requests",
         "CREATE TABLE communityweb_requests(seq INTEGER PRIMARY KEY, route TEXT NOT NULL, data TEXT NOT "
         "NULL,"
         " arrival_ms INTEGER NOT NULL);"},
        ByteStoreSchema(1302, "communityweb_pictures"),
    };
}

void AddCommunityWebRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("GET", "/webapp/scripts/settings.php", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Keep(*ctx, "settings", request);
                   answer.Text(200, Stored(*ctx, "settings", kDefaultSettings));
               });
    router.Add("GET", "/webapp/ovive3d/", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Keep(*ctx, "page", request);
                   answer.Text(200, WebAppPage(*ctx, request), "text/html; charset=utf-8");
               });
    for (const auto& [path, title] : kScreenPages) {
        const std::string at = path, named = title;
        router.Add("GET", at, kServiceListeners,
                   [ctx, at, named](const RouteRequest& request, Answer& answer) {
                       ScreenPage(*ctx, at, named, request, answer);
                   });
    }
    // The send-mail screen's send: posted to its page's address; kept as the
    // decoded form under "<page> (sent)".
    router.Add("POST", "/webapp/ovive/friends/show-invite-email", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Keep(*ctx, "/ovive/friends/show-invite-email (sent)", request, MaskedForm(request));
                   answer.Text(200, "OK");
               });
    // The friend search by the address book's addresses: the form kept, the page answered.
    router.Add("POST", "/webapp/ovive/friends/search-friends", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Keep(*ctx, "/ovive/friends/search-friends", request, MaskedForm(request));
                   answer.Text(
                       200,
                       WebAppPage(*ctx, request, "screen /ovive/friends/search-friends", "Friends found"),
                       "text/html; charset=utf-8");
               });
    // The send-SMS screen's send, kept as its decoded form.
    router.Add("POST", "/webapp/ovive/messages/send-message", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Keep(*ctx, "/ovive/messages/send-message", request, MaskedForm(request));
                   answer.Text(200, "OK");
               });
    // A Facebook identity: the two posts kept as their decoded forms, the
    // login page's path form as its decoded id and name.
    for (const char* path : {"/ovive/friends/save-facebook-data", "/ovive/account/facebook-login"}) {
        const std::string route = path;
        router.Add("POST", "/webapp" + route, kServiceListeners,
                   [ctx, route](const RouteRequest& request, Answer& answer) {
                       Keep(*ctx, route, request, MaskedForm(request));
                       answer.Text(200, "OK");
                   });
    }
    router.Add("GET", "/webapp/ovive/account/facebook-login/id/{id}/name/{name}", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Keep(*ctx, "/ovive/account/facebook-login (page)", request,
                        "id=" + request.params.at("id") + "&name=" + request.params.at("name"));
                   answer.Text(
                       200,
                       WebAppPage(*ctx, request, "screen /ovive/account/facebook-login", "Facebook login"),
                       "text/html; charset=utf-8");
               });
    // A native screen's page description, by its path under "/ovive/".
    router.Add("PUT", "/communityweb/screen", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   if (!ReadObject(request, body, answer)) return;
                   if (!body["path"].isString() || body["path"].asString().rfind("/ovive/", 0) != 0)
                       return Refuse(answer, "\"path\" must be a page under /ovive/");
                   Store(*ctx, "screen " + body["path"].asString(), request.logged.body, answer);
               });
    // The trophy report: "data" decrypted with the community key; kept as
    // "decoded data" then the masked query.
    router.Add("GET", "/webapp/scripts/unlock.php", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string* data = request.Query("data");
                   const std::string* enc = request.Query("enc");
                   std::string plain;
                   if (data == nullptr || enc == nullptr || *enc != "1" ||
                       !DecryptQueryData(ctx->shared.communityRequestKey, *data, plain)) {
                       Keep(*ctx, "unlock", request, "(undecodable) " + MaskedQuery(request));
                       return answer.Text(400, "data must hold the encrypted report");
                   }
                   Keep(*ctx, "unlock", request, plain + " " + MaskedQuery(request));
                   answer.Text(200, Stored(*ctx, "unlock", "0"));
               });
    router.Add("GET", "/webapp/scripts/checklogin.php", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Keep(*ctx, "checklogin", request);
                   answer.Text(200, Stored(*ctx, "checklogin", ""));
               });
    // The banners' replies: the "Key: value" lines.
    for (const char* name : {"unlock", "checklogin"})
        router.Add("PUT", std::string("/communityweb/") + name, kControlListener,
                   [ctx, name](const RouteRequest& request, Answer& answer) {
                       Json::Value body;
                       if (!ReadObject(request, body, answer)) return;
                       if (!body["text"].isString()) return Refuse(answer, "\"text\" must be a text");
                       Store(*ctx, name, body["text"].asString(), answer);
                   });
    AddByteStoreRoutes(router, context, "communityweb_pictures");
    router.Add("PUT", "/communityweb/settings", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   if (!ReadObject(request, body, answer)) return;
                   if (!body["text"].isString()) return Refuse(answer, "\"text\" must be a text");
                   Store(*ctx, "settings", body["text"].asString(), answer);
               });
    router.Add("PUT", "/communityweb/page", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   if (!ReadObject(request, body, answer)) return;
                   Store(*ctx, "page", request.logged.body, answer);
               });
    router.Add("GET", "/communityweb/requests", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        std::vector<SqlRow> rows;
        std::string error;
        ctx->store.Run("SELECT seq, route, data, arrival_ms FROM communityweb_requests ORDER BY seq", {},
                       &rows, error);
        Json::Value reply(Json::objectValue);
        reply["requests"] = Json::Value(Json::arrayValue);
        for (const SqlRow& row : rows) {
            Json::Value entry(Json::objectValue);
            entry["seq"] = Json::Int64(std::get<int64_t>(row[0]));
            entry["route"] = SqlText(row[1]);
            entry["data"] = SqlText(row[2]);
            entry["arrival_ms"] = Json::Int64(std::get<int64_t>(row[3]));
            reply["requests"].append(entry);
        }
        answer.Json(200, reply);
    });
    router.Add("DELETE", "/communityweb/requests", kControlListener,
               [ctx](const RouteRequest&, Answer& answer) {
                   std::string error;
                   if (!ctx->store.Run("DELETE FROM communityweb_requests", {}, nullptr, error))
                       return answer.Text(500, error);
                   answer.Json(200, Json::Value(Json::objectValue));
               });
}

}  // namespace larkserver
