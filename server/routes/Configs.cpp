// The configuration service's purchase content list: one JSON object with
// "items" per game client, seeded through the control interface and served
// to any valid token issued for that client, byte for byte as seeded.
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

}  // namespace

std::vector<SchemaStep> ConfigSchema() {
    return {
        {6500, "content lists",
         "CREATE TABLE config_content_lists(client TEXT PRIMARY KEY, body TEXT NOT NULL);"},
    };
}

void AddConfigRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add(
        "GET", "/configs/users/me/iap", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { AnswerContentList(*ctx, request, answer); });
    router.Add("PUT", "/configs/{client}/iap", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) { PutContentList(*ctx, request, answer); });
}

}  // namespace larkserver
