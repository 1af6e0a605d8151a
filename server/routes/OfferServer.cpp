// The maker's offer server: reward items an outside offer wall reported,
// pending per game and user until a client clears them. Each wall has one
// form-encoded POST path whose "action" retrieves the pending items or
// clears the listed ones; the control interface seeds them.
#include <cstdint>
#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

const char* const kItemsBody = "the body must be {\"items\":[{\"id\":\"DIGITS\",...},...]}";

Json::Value Status(int status) {
    Json::Value reply(Json::objectValue);
    reply["status"] = status;
    return reply;
}

// One wall's path: `retrieveWord` is its retrieve action's spelling.
void AnswerOffers(ServerContext& context, const std::string& retrieveWord, const RouteRequest& request,
                  Answer& answer) {
    const std::string* action = request.Form("action");
    const std::string* game = request.Form("game");
    const std::string* user = request.Form("user");
    if (action == nullptr || game == nullptr || game->empty() || user == nullptr || user->empty())
        return answer.Text(400, "action, game and user are required");
    std::string error;
    if (*action == retrieveWord) {
        std::vector<SqlRow> rows;
        if (!context.store.Run("SELECT item FROM offer_items WHERE game = ?1 AND user = ?2 ORDER BY seq",
                               {*game, *user}, &rows, error))
            return answer.Text(500, error);
        Json::Value reply = Status(0);
        reply["items"] = Json::Value(Json::arrayValue);
        for (const SqlRow& row : rows) {
            Json::Value item;
            if (ReadJson(std::get<std::string>(row[0]), item, error)) reply["items"].append(item);
        }
        return answer.Json(200, reply);
    }
    if (*action == "clearItems") {
        const std::string* items = request.Form("items");
        if (items == nullptr || items->empty()) return answer.Text(400, "items are required");
        std::vector<std::string> ids;
        std::size_t start = 0;
        while (start <= items->size()) {
            std::size_t end = items->find(':', start);
            if (end == std::string::npos) end = items->size();
            ids.push_back(items->substr(start, end - start));
            start = end + 1;
        }
        const bool ok = context.store.Transaction(
            [&](std::string& failure) {
                for (const std::string& id : ids)
                    if (!context.store.Run(
                            "DELETE FROM offer_items WHERE game = ?1 AND user = ?2 AND id = ?3",
                            {*game, *user, id}, nullptr, failure))
                        return false;
                return true;
            },
            error);
        if (!ok) return answer.Text(500, error);
        return answer.Json(200, Status(0));
    }
    answer.Text(400, "unknown action");
}

}  // namespace

std::vector<SchemaStep> OfferServerSchema() {
    return {{7300, "offer-wall items",
             "CREATE TABLE offer_items(seq INTEGER PRIMARY KEY AUTOINCREMENT, game TEXT NOT NULL, "
             "user TEXT NOT NULL, id TEXT NOT NULL, item TEXT NOT NULL, UNIQUE(game, user, id));"}};
}

void AddOfferServerRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("POST", "/ope/flurry/", kServiceListeners, [ctx](const RouteRequest& request, Answer& answer) {
        AnswerOffers(*ctx, "retrieveItems", request, answer);
    });
    router.Add("POST", "/ope/tapjoy.php", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   AnswerOffers(*ctx, "retrieveitems", request, answer);
               });
    router.Add(
        "PUT", "/offers/{game}/{user}", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value body;
            std::string error;
            if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["items"].isArray())
                return answer.Text(400, kItemsBody);
            uint64_t ignored = 0;
            for (const Json::Value& item : body["items"])
                if (!item.isObject() || !item["id"].isString() ||
                    !ReadDecimal(item["id"].asString(), 19, ignored))
                    return answer.Text(400, kItemsBody);
            const std::string game = request.params.at("game");
            const std::string user = request.params.at("user");
            const bool ok = ctx->store.Transaction(
                [&](std::string& failure) {
                    for (const Json::Value& item : body["items"])
                        if (!ctx->store.Run("INSERT OR REPLACE INTO offer_items(game, user, id, item) "
                                            "VALUES (?1, ?2, ?3, ?4)",
                                            {game, user, item["id"].asString(), WriteJson(item)}, nullptr,
                                            failure))
                            return false;
                    return true;
                },
                error);
            if (!ok) return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
    router.Add(
        "GET", "/offers/{game}/{user}", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            std::vector<SqlRow> rows;
            std::string error;
            if (!ctx->store.Run("SELECT id FROM offer_items WHERE game = ?1 AND user = ?2 ORDER BY seq",
                                {request.params.at("game"), request.params.at("user")}, &rows, error))
                return answer.Text(500, error);
            Json::Value reply(Json::objectValue);
            reply["ids"] = Json::Value(Json::arrayValue);
            for (const SqlRow& row : rows) reply["ids"].append(std::get<std::string>(row[0]));
            answer.Json(200, reply);
        });
}

}  // namespace larkserver
