// Keyed entries set or removed through a control route, as the locator and
// the community configuration take them.
#include "server/core/Codec.h"
#include "server/routes/Routes.h"

namespace larkserver {

void PutKeyedEntries(DataStore& store, const RouteRequest& request, const std::string& table,
                     const std::string& valueColumn, const std::string& valueName, Answer& answer) {
    Json::Value body;
    std::string error;
    const auto refuse = [&answer](const std::string& why) {
        Json::Value reply(Json::objectValue);
        reply["error"] = why;
        answer.Json(400, reply);
    };
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["entries"].isObject())
        return refuse("the body must be {\"entries\":{...}}");
    const Json::Value& entries = body["entries"];
    for (const std::string& key : entries.getMemberNames())
        if (key.empty() || !(entries[key].isString() || entries[key].isNull()))
            return refuse("each entry is KEY: \"" + valueName + "\" or null");
    // Table and column names are the routes' own; keys and values are bound.
    const std::string remove = "DELETE FROM " + table + " WHERE key = ?1";
    const std::string set = "INSERT OR REPLACE INTO " + table + "(key, " + valueColumn + ") VALUES (?1, ?2)";
    const bool ok = store.Transaction(
        [&](std::string& failure) {
            for (const std::string& key : entries.getMemberNames()) {
                const bool done = entries[key].isNull()
                                      ? store.Run(remove, {key}, nullptr, failure)
                                      : store.Run(set, {key, entries[key].asString()}, nullptr, failure);
                if (!done) return false;
            }
            return true;
        },
        error);
    if (!ok) return answer.Text(500, error);
    answer.Json(200, Json::Value(Json::objectValue));
}

}  // namespace larkserver
