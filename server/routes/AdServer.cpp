// The redirect server's encrypted scripts: "/redir/SCRIPT?data=...&enc=2",
// whose data is the query text enciphered under the ad-server key of the
// game's online settings. Each decoded query is kept per script and device
// for the control interface to read back, and the script answers with the
// text the control interface set for it: per placement for the placement
// script, as a page for the maker's interstitial pages. The simulated ad
// networks' outcomes, impressions and balances live here too.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "server/core/Codec.h"
#include "server/core/QueryCipher.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

// What a script answers until the control interface says otherwise: a text
// that names no ad network.
const char* const kDefaultAnswer = "NONE";

// The raw value of `name` in the query as sent: '+' is kept (the Base64
// text stands there unescaped), only %XX escapes are decoded.
bool RawQueryValue(const std::string& query, const std::string& name, std::string& value) {
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(start, end - start);
        const std::size_t equals = part.find('=');
        if (equals != std::string::npos && part.compare(0, equals, name) == 0 && equals == name.size()) {
            value = UrlDecode(part.substr(equals + 1), false);
            return true;
        }
        start = end + 1;
    }
    return false;
}

// "a=1&b=2" split as written, nothing decoded (the values went in unescaped).
Json::Value QueryPairs(const std::string& text) {
    Json::Value pairs(Json::arrayValue);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        const std::size_t equals = part.find('=');
        Json::Value pair(Json::arrayValue);
        pair.append(part.substr(0, equals));
        pair.append(equals == std::string::npos ? std::string() : part.substr(equals + 1));
        pairs.append(pair);
        start = end + 1;
    }
    return pairs;
}

// The placement script answers per placement: the key "appleads.php#KIND"
// (banner, freecash, interstitials, cinema), else the script's own answer.
std::string PlacementKey(const Json::Value& pairs) {
    for (const Json::Value& pair : pairs) {
        const std::string key = pair[0].asString();
        if ((key == "freecash" || key == "interstitials" || key == "cinema") && pair[1].asString() == "1")
            return "appleads.php#" + key;
    }
    return "appleads.php#banner";
}

// The interstitial page of `script`: its title and links as the control
// interface set them ({"title":T,"links":[[TEXT,HREF],...]}), else a page
// with one "exit:" link.
std::string PageHtml(const std::string& script, const std::string& stored) {
    Json::Value page;
    std::string error;
    if (stored.empty() || !ReadJson(stored, page, error) || !page.isObject()) {
        page = Json::Value(Json::objectValue);
        page["links"][0][0] = "Close";
        page["links"][0][1] = "exit:";
    }
    const std::string title =
        page.isMember("title") && page["title"].isString() ? page["title"].asString() : "Offers: " + script;
    std::string html = "<html><head><title>" + HtmlEscaped(title) + "</title></head><body><h1>" +
                       HtmlEscaped(title) + "</h1>";
    const Json::Value& links = page["links"];
    if (links.isArray())
        for (const Json::Value& link : links)
            if (link.isArray() && link.size() == 2 && link[0].isString() && link[1].isString())
                html += "<p><a href=\"" + HtmlEscaped(link[1].asString()) + "\">" +
                        HtmlEscaped(link[0].asString()) + "</a></p>";
    return html + "</body></html>";
}

// The welcome screen's pages answer per id and language: "...#ID_LANG".
const char* const kSplashScript = "ads/splashscreen_view.php";

std::string PairValue(const Json::Value& pairs, const std::string& key) {
    for (const Json::Value& pair : pairs)
        if (pair[0].asString() == key) return pair[1].asString();
    return {};
}

// A welcome page: the interstitial page with its content marker, made from
// the query's token and the key ("marker": "wrong", "none" or "unquoted"
// ask for a bad one), and its entity tag ("etag"); a matching
// "If-None-Match" is answered with 304.
void AnswerSplashPage(ServerContext& context, const Json::Value& pairs, const std::string& stored,
                      const std::string* ifNoneMatch, Answer& answer) {
    Json::Value page;
    std::string unused;
    if (!ReadJson(stored, page, unused) || !page.isObject()) page = Json::Value(Json::objectValue);
    const std::string etag = page["etag"].isString() ? page["etag"].asString() : std::string();
    if (!etag.empty() && ifNoneMatch != nullptr && *ifNoneMatch == etag) return answer.Text(304, "");
    const std::string kind = page["marker"].isString() ? page["marker"].asString() : std::string();
    std::string marker = Md5Hex(PairValue(pairs, "tk") + context.shared.adServerKey, false);
    if (kind == "wrong") marker = Md5Hex("wrong" + marker, false);
    std::string script = "<script>var CntntVldtnIdntfr = \"" + marker + "\";</script>";
    if (kind == "none") script.clear();
    if (kind == "unquoted") script = "<script>var CntntVldtnIdntfr = " + marker + "; var x = \"a\";</script>";
    std::string html = PageHtml(kSplashScript, stored);
    html.insert(html.find("</head>"), script);
    answer.Text(200, html, "text/html");
    if (!etag.empty()) answer.SetHeader("ETag", etag);
}

bool IsPage(const std::string& script) {
    return script.find('/') != std::string::npos;
}

void AnswerScript(ServerContext& context, const std::string& script, const RouteRequest& request,
                  Answer& answer) {
    std::string data, enc;
    if (!RawQueryValue(request.logged.query, "data", data) ||
        !RawQueryValue(request.logged.query, "enc", enc) || enc != "2")
        return answer.Text(400, "data and enc=2 are required");
    std::string plain;
    if (context.shared.adServerKey.empty()) return answer.Text(503, "no ad-server key");
    if (!DecryptQueryData(context.shared.adServerKey, data, plain))
        return answer.Text(400, "the data does not decrypt");
    // Some clients encipher the text's terminating zero too.
    const bool terminated = !plain.empty() && plain.back() == '\0';
    if (terminated) plain.pop_back();
    if (plain.empty() || plain.find('=') == std::string::npos || plain.find('\0') != std::string::npos)
        return answer.Text(400, "the data holds no query");
    const Json::Value pairs = QueryPairs(plain);
    std::string device;
    for (const Json::Value& pair : pairs)
        if (pair[0].asString() == "udid") {
            device = pair[1].asString();
            break;
        }
    std::string error;
    std::vector<SqlRow> rows;
    const bool splash = script == kSplashScript;
    // A redirect lookup ("/redir/?...&pp=1") answers its link as "redirect" says.
    std::string lookup;
    const bool redirect =
        script.empty() && RawQueryValue(request.logged.query, "pp", lookup) && lookup == "1";
    std::string placement;
    if (script == "appleads.php") placement = PlacementKey(pairs);
    if (splash) placement = script + "#" + PairValue(pairs, "id") + "_" + PairValue(pairs, "lg");
    if (redirect) placement = "redirect";
    const std::string* ifNoneMatch = request.Header("If-None-Match");
    const bool ok =
        context.store.Run(
            "INSERT INTO adserver_queries(script, device, query, terminated, arrived_ms, if_none_match) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            {script, device, plain, static_cast<int64_t>(terminated ? 1 : 0), context.clock.NowMillis(),
             ifNoneMatch != nullptr ? SqlValue(*ifNoneMatch) : SqlValue(nullptr)},
            nullptr, error) &&
        context.store.Run(
            "SELECT body FROM adserver_answers WHERE key = ?1 OR key = ?2 ORDER BY key = ?1 DESC LIMIT 1",
            {placement.empty() ? script : placement, script}, &rows, error);
    if (!ok) return answer.Text(500, error);
    const std::string stored = rows.empty() ? std::string() : std::get<std::string>(rows[0][0]);
    if (splash) return AnswerSplashPage(context, pairs, stored, ifNoneMatch, answer);
    if (IsPage(script)) {
        // A page may answer by sending the web view on at once ("unavailable:" before it loads).
        Json::Value page;
        std::string unused;
        if (ReadJson(stored, page, unused) && page.isObject() && page["redirect"].isString()) {
            answer.Text(302, "");
            answer.SetHeader("Location", page["redirect"].asString());
            return;
        }
        return answer.Text(200, PageHtml(script, stored), "text/html");
    }
    answer.Text(200, rows.empty() ? std::string(kDefaultAnswer) : stored);
}

// The simulated ad networks. A network asks for the outcome of a request of
// one placement (what the control interface set for "TOKEN/PLACEMENT",
// else failed) with the device's balance at that network, reports each
// impression, and lowers the balance.
void AnswerOutcome(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string* device = request.Query("device");
    if (device == nullptr || device->empty()) return answer.Text(400, "device is required");
    const std::string token = request.params.at("token");
    std::vector<SqlRow> rows, balance;
    std::string error;
    if (!context.store.Run("SELECT body FROM simads_outcomes WHERE key = ?1",
                           {token + "/" + request.params.at("placement")}, &rows, error) ||
        !context.store.Run("SELECT balance FROM simads_balances WHERE token = ?1 AND device = ?2",
                           {token, *device}, &balance, error))
        return answer.Text(500, error);
    Json::Value reply(Json::objectValue);
    if (rows.empty() || !ReadJson(SqlText(rows[0][0]), reply, error) || !reply.isObject()) {
        reply = Json::Value(Json::objectValue);
        reply["outcome"] = "failed";
    }
    reply["balance"] = static_cast<Json::Int64>(balance.empty() ? 0 : std::get<int64_t>(balance[0][0]));
    answer.Json(200, reply);
}

bool ReadBody(const RouteRequest& request, Json::Value& body, Answer& answer) {
    std::string error;
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["device"].isString() ||
        body["device"].asString().empty()) {
        answer.Text(400, "a JSON object with a device is required");
        return false;
    }
    return true;
}

void AddSimAdRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("POST", "/simnet/ads/{token}/impressions", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   if (!ReadBody(request, body, answer)) return;
                   std::string error;
                   if (!ctx->store.Run("INSERT INTO simads_impressions(token, placement, device, shown_ms) "
                                       "VALUES (?1, ?2, ?3, ?4)",
                                       {request.params.at("token"), body["placement"].asString(),
                                        body["device"].asString(), ctx->clock.NowMillis()},
                                       nullptr, error))
                       return answer.Text(500, error);
                   answer.Json(200, Json::Value(Json::objectValue));
               });
    // A decrease may name a claim: the network applies one claim once, and
    // answers a claim it applied before with the balance as it is.
    router.Add(
        "POST", "/simnet/ads/{token}/balance", kServiceListeners,
        [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value body;
            if (!ReadBody(request, body, answer)) return;
            if (!body["decrease"].isIntegral() || body["decrease"].asInt64() < 0)
                return answer.Text(400, "decrease is a whole number, 0 or more");
            const Json::Value& claim = body["claim"];
            if (!claim.isNull() &&
                (!claim.isString() || claim.asString().empty() || claim.asString().size() > 64))
                return answer.Text(400, "a claim is a text of 1 to 64 characters");
            std::string error;
            std::vector<SqlRow> rows;
            const std::string token = request.params.at("token"), device = body["device"].asString();
            const int64_t decrease = body["decrease"].asInt64();
            bool applied = false;
            const bool ok = ctx->store.Transaction(
                [&](std::string& failure) {
                    if (claim.isString()) {
                        std::vector<SqlRow> known;
                        if (!ctx->store.Run(
                                "SELECT amount FROM simads_claims WHERE token = ?1 AND device = ?2 "
                                "AND claim = ?3",
                                {token, device, claim.asString()}, &known, failure))
                            return false;
                        if (!known.empty()) {
                            if (std::get<int64_t>(known[0][0]) != decrease) {
                                failure = "the claim was made for another amount";
                                return false;
                            }
                            applied = true;
                            return true;
                        }
                        if (!ctx->store.Run("INSERT INTO simads_claims(token, device, claim, amount) "
                                            "VALUES (?1, ?2, ?3, ?4)",
                                            {token, device, claim.asString(), decrease}, nullptr, failure))
                            return false;
                    }
                    return ctx->store.Run(
                        "INSERT INTO simads_balances(token, device, balance) VALUES (?1, ?2, 0) "
                        "ON CONFLICT(token, device) DO UPDATE SET balance = balance - ?3",
                        {token, device, decrease}, nullptr, failure);
                },
                error);
            if (!ok) return answer.Text(409, error);
            if (!ctx->store.Run("SELECT balance FROM simads_balances WHERE token = ?1 AND device = ?2",
                                {token, device}, &rows, error))
                return answer.Text(500, error);
            Json::Value reply(Json::objectValue);
            reply["balance"] = static_cast<Json::Int64>(rows.empty() ? 0 : std::get<int64_t>(rows[0][0]));
            if (claim.isString()) {
                reply["claim"] = claim.asString();
                reply["again"] = applied;
            }
            answer.Json(200, reply);
        });
    router.Add("GET", "/simnet/ads/{token}/{placement}", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) { AnswerOutcome(*ctx, request, answer); });
    router.Add(
        "PUT", "/simnet/ads/outcomes", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            PutKeyedEntries(ctx->store, request, "simads_outcomes", "body", "outcome JSON text", answer);
        });
    router.Add(
        "PUT", "/simnet/ads/balances", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value body;
            std::string error;
            if (!ReadJson(request.logged.body, body, error) || !body.isObject() ||
                !body["balances"].isArray())
                return answer.Text(400, "{\"balances\":[{\"token\",\"device\",\"balance\"}]} is required");
            const bool ok = ctx->store.Transaction(
                [&](std::string& failure) {
                    for (const Json::Value& entry : body["balances"]) {
                        if (!entry.isObject() || !entry["token"].isString() || !entry["device"].isString() ||
                            !entry["balance"].isIntegral()) {
                            failure = "each balance names a token, a device and a whole number";
                            return false;
                        }
                        if (!ctx->store.Run("INSERT OR REPLACE INTO simads_balances(token, device, balance) "
                                            "VALUES (?1, ?2, ?3)",
                                            {entry["token"].asString(), entry["device"].asString(),
                                             entry["balance"].asInt64()},
                                            nullptr, failure))
                            return false;
                    }
                    return true;
                },
                error);
            if (!ok) return answer.Text(400, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
    router.Add("GET", "/simnet/ads/kept", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string* device = request.Query("device");
                   const SqlValue filter = device != nullptr ? SqlValue(*device) : SqlValue(nullptr);
                   std::vector<SqlRow> shown, balances;
                   std::string error;
                   if (!ctx->store.Run("SELECT token, placement, device FROM simads_impressions "
                                       "WHERE ?1 IS NULL OR device = ?1 ORDER BY seq",
                                       {filter}, &shown, error) ||
                       !ctx->store.Run("SELECT token, device, balance FROM simads_balances "
                                       "WHERE ?1 IS NULL OR device = ?1 ORDER BY token, device",
                                       {filter}, &balances, error))
                       return answer.Text(500, error);
                   Json::Value reply(Json::objectValue);
                   reply["impressions"] = Json::Value(Json::arrayValue);
                   reply["balances"] = Json::Value(Json::arrayValue);
                   for (const SqlRow& row : shown) {
                       Json::Value item(Json::objectValue);
                       item["token"] = SqlText(row[0]);
                       item["placement"] = SqlText(row[1]);
                       item["device"] = SqlText(row[2]);
                       reply["impressions"].append(item);
                   }
                   for (const SqlRow& row : balances) {
                       Json::Value item(Json::objectValue);
                       item["token"] = SqlText(row[0]);
                       item["device"] = SqlText(row[1]);
                       item["balance"] = static_cast<Json::Int64>(std::get<int64_t>(row[2]));
                       reply["balances"].append(item);
                   }
                   answer.Json(200, reply);
               });
}

}  // namespace

std::vector<SchemaStep> AdServerSchema() {
    return {
        {7200, "ad-server queries",
         "CREATE TABLE adserver_queries(seq INTEGER PRIMARY KEY AUTOINCREMENT, script TEXT NOT NULL, "
         "device TEXT NOT NULL, query TEXT NOT NULL, terminated INTEGER NOT NULL, arrived_ms INTEGER NOT "
         "NULL);"
         "CREATE TABLE adserver_answers(key TEXT PRIMARY KEY, body TEXT NOT NULL);"},
        {7201, "simulated ad networks",
         "CREATE TABLE simads_outcomes(key TEXT PRIMARY KEY, body TEXT NOT NULL);"
         "CREATE TABLE simads_impressions(seq INTEGER PRIMARY KEY AUTOINCREMENT, token TEXT NOT NULL, "
         "placement TEXT NOT NULL, device TEXT NOT NULL, shown_ms INTEGER NOT NULL);"
         "CREATE TABLE simads_balances(token TEXT NOT NULL, device TEXT NOT NULL, balance INTEGER NOT NULL, "
         "PRIMARY KEY(token, device));"},
        {7202, "simulated ad networks' balance claims",
         "CREATE TABLE simads_claims(token TEXT NOT NULL, device TEXT NOT NULL, claim TEXT NOT NULL, "
         "amount INTEGER NOT NULL, PRIMARY KEY(token, device, claim));"},
        {7203, "ad-server query tags", "ALTER TABLE adserver_queries ADD COLUMN if_none_match TEXT;"}};
}

void AddAdServerRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("GET", "/redir/{script}", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   AnswerScript(*ctx, request.params.at("script"), request, answer);
               });
    // The maker's interstitial, welcome and cross-promotion pages.
    for (const char* folder : {"ads", "freecash", "freemium"}) {
        const std::string prefix = std::string(folder) + "/";
        router.Add("GET", "/redir/" + prefix + "{page}", kServiceListeners,
                   [ctx, prefix](const RouteRequest& request, Answer& answer) {
                       AnswerScript(*ctx, prefix + request.params.at("page"), request, answer);
                   });
    }
    AddSimAdRoutes(router, context);
    // The maker's static images (the video ad's close button): the bytes the
    // control interface set for "static/igp/NAME", else none.
    router.Add("GET", "/static/igp/{image}", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::vector<SqlRow> rows;
                   std::string error;
                   if (!ctx->store.Run("SELECT body FROM adserver_answers WHERE key = ?1",
                                       {"static/igp/" + request.params.at("image")}, &rows, error))
                       return answer.Text(500, error);
                   if (rows.empty()) return answer.Text(404, "no such image");
                   answer.Text(200, SqlText(rows[0][0]), "image/png");
               });
    // The action event's address names no script.
    router.Add("GET", "/redir/", kServiceListeners, [ctx](const RouteRequest& request, Answer& answer) {
        AnswerScript(*ctx, "", request, answer);
    });
    router.Add(
        "GET", "/adserver/queries", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            const std::string* script = request.Query("script");
            const std::string* device = request.Query("device");
            std::vector<SqlRow> rows;
            std::string error;
            if (!ctx->store.Run(
                    "SELECT seq, script, device, query, terminated, if_none_match FROM adserver_queries "
                    "WHERE (?1 IS NULL OR script = ?1) AND (?2 IS NULL OR device = ?2) ORDER BY seq",
                    {script != nullptr ? SqlValue(*script) : SqlValue(nullptr),
                     device != nullptr ? SqlValue(*device) : SqlValue(nullptr)},
                    &rows, error))
                return answer.Text(500, error);
            Json::Value reply(Json::objectValue);
            reply["queries"] = Json::Value(Json::arrayValue);
            for (const SqlRow& row : rows) {
                Json::Value item(Json::objectValue);
                item["seq"] = static_cast<Json::Int64>(std::get<int64_t>(row[0]));
                item["script"] = std::get<std::string>(row[1]);
                item["device"] = std::get<std::string>(row[2]);
                item["query"] = std::get<std::string>(row[3]);
                item["terminated"] = std::get<int64_t>(row[4]) != 0;
                item["pairs"] = QueryPairs(std::get<std::string>(row[3]));
                // The request's "If-None-Match", null when it sent none.
                if (std::holds_alternative<std::string>(row[5])) item["ifNoneMatch"] = SqlText(row[5]);
                reply["queries"].append(item);
            }
            answer.Json(200, reply);
        });
    router.Add("PUT", "/adserver/answers", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   PutKeyedEntries(ctx->store, request, "adserver_answers", "body", "answer text", answer);
               });
}

}  // namespace larkserver
