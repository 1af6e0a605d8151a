// The cross-promotion check of the redirect service: whether a device has a
// promoted game. The control interface says which devices have which games;
// the check answers "OK" for those and "NO" for every other device.
#include "server/core/Codec.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

const char* const kDevicesBody = "the body must be {\"devices\":[DEVICE or \"*\",...]}";

}  // namespace

std::vector<SchemaStep> CrossPromoSchema() {
    return {{7100, "cross-promotion owners",
             "CREATE TABLE crosspromo_owners(game TEXT NOT NULL, device TEXT NOT NULL, "
             "PRIMARY KEY(game, device));"}};
}

void AddCrossPromoRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("GET", "/redir/check_udid.php", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string* game = request.Query("game");
                   const std::string* udid = request.Query("udid");
                   if (game == nullptr || game->empty() || udid == nullptr || udid->empty())
                       return answer.Text(400, "game and udid are required");
                   const std::string* idfa = request.Query("idfa");
                   const std::string* idfv = request.Query("idfv");
                   std::vector<SqlRow> rows;
                   std::string error;
                   if (!ctx->store.Run("SELECT 1 FROM crosspromo_owners WHERE game = ?1 AND device IN "
                                       "(?2, ?3, ?4, '*')",
                                       {*game, *udid, idfa != nullptr ? *idfa : std::string(),
                                        idfv != nullptr ? *idfv : std::string()},
                                       &rows, error))
                       return answer.Text(500, error);
                   answer.Text(200, rows.empty() ? "NO" : "OK");
               });
    router.Add(
        "PUT", "/crosspromo/{game}", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value body;
            std::string error;
            if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["devices"].isArray())
                return answer.Text(400, kDevicesBody);
            const Json::Value& devices = body["devices"];
            for (const Json::Value& device : devices)
                if (!device.isString() || device.asString().empty()) return answer.Text(400, kDevicesBody);
            const std::string game = request.params.at("game");
            const bool ok = ctx->store.Transaction(
                [&](std::string& failure) {
                    if (!ctx->store.Run("DELETE FROM crosspromo_owners WHERE game = ?1", {game}, nullptr,
                                        failure))
                        return false;
                    for (const Json::Value& device : devices)
                        if (!ctx->store.Run(
                                "INSERT OR IGNORE INTO crosspromo_owners(game, device) VALUES (?1, ?2)",
                                {game, device.asString()}, nullptr, failure))
                            return false;
                    return true;
                },
                error);
            if (!ok) return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
}

}  // namespace larkserver
