// The redirect server's encrypted scripts: "/redir/SCRIPT?data=...&enc=2",
// whose data is the query text enciphered under the ad-server key of the
// game's online settings. Each decoded query is kept per script and device
// for the control interface to read back, and the script answers with the
// text the control interface set for it.
#include <cstdint>
#include <string>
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
    std::string device;
    for (const Json::Value& pair : QueryPairs(plain))
        if (pair[0].asString() == "udid") {
            device = pair[1].asString();
            break;
        }
    std::string error;
    std::vector<SqlRow> rows;
    const bool ok =
        context.store.Run(
            "INSERT INTO adserver_queries(script, device, query, terminated, arrived_ms) "
            "VALUES (?1, ?2, ?3, ?4, ?5)",
            {script, device, plain, static_cast<int64_t>(terminated ? 1 : 0), context.clock.NowMillis()},
            nullptr, error) &&
        context.store.Run("SELECT body FROM adserver_answers WHERE key = ?1", {script}, &rows, error);
    if (!ok) return answer.Text(500, error);
    answer.Text(200, rows.empty() ? std::string(kDefaultAnswer) : std::get<std::string>(rows[0][0]));
}

}  // namespace

std::vector<SchemaStep> AdServerSchema() {
    return {{7200, "ad-server queries",
             "CREATE TABLE adserver_queries(seq INTEGER PRIMARY KEY AUTOINCREMENT, script TEXT NOT NULL, "
             "device TEXT NOT NULL, query TEXT NOT NULL, terminated INTEGER NOT NULL, arrived_ms INTEGER NOT "
             "NULL);"
             "CREATE TABLE adserver_answers(key TEXT PRIMARY KEY, body TEXT NOT NULL);"}};
}

void AddAdServerRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("GET", "/redir/{script}", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   AnswerScript(*ctx, request.params.at("script"), request, answer);
               });
    // The action event's address names no script.
    router.Add("GET", "/redir/", kServiceListeners, [ctx](const RouteRequest& request, Answer& answer) {
        AnswerScript(*ctx, "", request, answer);
    });
    router.Add("GET", "/adserver/queries", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string* script = request.Query("script");
                   const std::string* device = request.Query("device");
                   std::vector<SqlRow> rows;
                   std::string error;
                   if (!ctx->store.Run(
                           "SELECT seq, script, device, query, terminated FROM adserver_queries "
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
