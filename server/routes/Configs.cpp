// The configuration service: a chain of game configurations the control
// interface seeds, each valid until its "expiry" ("YYYY-MM-DD HH:MM:SSZ", UTC;
// empty or absent: for ever), answered with its ETag (304 for the one the
// client names); and the purchase content list, one JSON object with "items"
// per game client, served as the selector "iap" to any valid token issued for
// that client, byte for byte as seeded.
#include <ctime>

#include "server/core/ByteServing.h"
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

void AnswerContentList(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, "", owner, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("SELECT body FROM config_content_lists WHERE client = ?1", {owner.clientId}, &rows,
                           error))
        return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no content list");
    answer.Text(200, SqlText(rows[0][0]), "application/json");
}

void PutContentList(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Json::Value body;
    std::string error;
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["items"].isArray())
        return Refuse(answer, 400, "the body must be {\"items\":[...], ...}");
    if (!context.store.Run("INSERT OR REPLACE INTO config_content_lists(client, body) VALUES (?1, ?2)",
                           {request.params.at("client"), request.logged.body}, nullptr, error))
        return answer.Text(500, error);
    answer.Json(200, Json::Value(Json::objectValue));
}

// The expiry of a configuration without one.
constexpr int64_t kForEver = 2145938400;

// Seconds since 1970 of "YYYY-MM-DD HH:MM:SSZ" read as UTC; false for
// another text.
bool ReadUtcTime(const std::string& text, int64_t& seconds) {
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%SZ", &parts);
    if (end == nullptr || *end != '\0') return false;
    seconds = static_cast<int64_t>(timegm(&parts));
    return true;
}

bool ReadExpiry(const Json::Value& config, int64_t& expiry) {
    const Json::Value& member = config["expiry"];
    if (member.isNull() || (member.isString() && member.asString().empty())) {
        expiry = kForEver;
        return true;
    }
    return member.isString() && ReadUtcTime(member.asString(), expiry);
}

void AnswerConfig(ServerContext& context, const RouteRequest& request, const std::string& selector,
                  Answer& answer) {
    if (selector == "iap") return AnswerContentList(context, request, answer);
    TokenOwner owner;
    if (!CheckAccessToken(context, request, "config", owner, answer)) return;
    int64_t now = context.clock.NowMillis() / 1000;
    const std::string* nowText = request.Query("now");
    if (nowText != nullptr && !nowText->empty() && !ReadUtcTime(*nowText, now))
        return Refuse(answer, 400, "now is YYYY-MM-DD HH:MM:SSZ");
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("SELECT config FROM configs WHERE expiry > ?1 ORDER BY expiry, position LIMIT 1",
                           {now}, &rows, error))
        return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no configuration valid now");
    std::string text = SqlText(rows[0][0]);
    if (!selector.empty()) {
        Json::Value config;
        if (!ReadJson(text, config, error) || !config.isObject() || !config.isMember(selector))
            return Refuse(answer, 404, "no such member");
        text = WriteJson(config[selector]);
    }
    ServeBytes(request, text, "application/json", MakeETag(text), answer);
}

void PutConfigs(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Json::Value body;
    std::string error;
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["configs"].isArray())
        return Refuse(answer, 400, "the body must be {\"configs\":[{\"expiry\":...}, ...]}");
    std::vector<std::pair<int64_t, std::string>> chain;
    for (const Json::Value& config : body["configs"]) {
        int64_t expiry = 0;
        if (!config.isObject() || !ReadExpiry(config, expiry))
            return Refuse(answer, 400,
                          "each configuration is an object whose expiry is YYYY-MM-DD HH:MM:SSZ");
        chain.emplace_back(expiry, WriteJson(config));
    }
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            if (!context.store.Run("DELETE FROM configs", {}, nullptr, failure)) return false;
            int64_t position = 0;
            for (const auto& [expiry, text] : chain)
                if (!context.store.Run("INSERT INTO configs(position, expiry, config) VALUES (?1, ?2, ?3)",
                                       {position++, expiry, text}, nullptr, failure))
                    return false;
            return true;
        },
        error);
    if (!ok) return answer.Text(500, error);
    answer.Json(200, Json::Value(Json::objectValue));
}

}  // namespace

std::vector<SchemaStep> ConfigSchema() {
    return {
        {6500, "content lists",
         "CREATE TABLE config_content_lists(client TEXT PRIMARY KEY, body TEXT NOT NULL);"},
        {6501, "configs",
         "CREATE TABLE configs(position INTEGER PRIMARY KEY, expiry INTEGER NOT NULL, config TEXT NOT "
         "NULL);"},
    };
}

void AddConfigRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add(
        "GET", "/configs/users/me", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerConfig(*ctx, request, {}, answer); });
    router.Add("GET", "/configs/users/me/{selector}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   AnswerConfig(*ctx, request, request.params.at("selector"), answer);
               });
    router.Add("PUT", "/configs", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) { PutConfigs(*ctx, request, answer); });
    router.Add("PUT", "/configs/{client}/iap", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) { PutContentList(*ctx, request, answer); });
}

}  // namespace larkserver
