// The bootstrap answer and the service locator: where each service lives.
// Every known key lives on this server's HTTPS listener unless the control
// interface moved it (to a second server, for re-location tests).
#include <algorithm>

#include "server/core/Codec.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

// The services' keys; later services add theirs.
const char* const kServiceKeys[] = {"storage",    "message",  "feeds", "leaderboard", "social",  "asset",
                                    "matchmaker", "lottery",  "voice", "auth",        "quorrel", "config",
                                    "alert",      "schedule", "lobby", "ets"};

// A key is known if it is built in or has a row in the table, so an entry can introduce a key the
// list lacks. A failed read counts as unknown.
bool KnownKey(DataStore& store, const std::string& key) {
    if (std::any_of(std::begin(kServiceKeys), std::end(kServiceKeys),
                    [&](const char* k) { return key == k; }))
        return true;
    std::vector<SqlRow> rows;
    std::string error;
    return store.Run("SELECT 1 FROM locator_entries WHERE key = ?1", {key}, &rows, error) && !rows.empty();
}

// The address of `key`, empty for an unknown key.
std::string Locate(ServerContext& context, const RouteRequest& request, const std::string& key) {
    // A stored address wins over the built-in answer and is returned as it stands. If this read
    // fails or finds nothing, the key falls through to the default below.
    std::vector<SqlRow> rows;
    std::string error;
    if (context.store.Run("SELECT address FROM locator_entries WHERE key = ?1", {key}, &rows, error) &&
        !rows.empty())
        return SqlText(rows[0][0]);
    // The empty string is the signal for an unknown key, which AnswerLocate turns into a 404.
    if (!KnownKey(context.store, key)) return {};
    // Uses the host the client asked for, so it comes back under a name it can already reach. Host
    // "lark" with HTTPS port 8443 gives "lark:8443", without a scheme.
    return request.host + ":" + std::to_string(context.httpsPort);
}

// `key` is a pointer because the query form of the route may have none. Null and empty are both a
// 400, kept apart from the 404 for a key nobody knows.
void AnswerLocate(ServerContext& context, const RouteRequest& request, const std::string* key,
                  Answer& answer) {
    if (key == nullptr || key->empty()) return answer.Text(400, "service missing");
    const std::string address = Locate(context, request, *key);
    if (address.empty()) return answer.Text(404, "unknown service");
    // The whole body is the address: no line end.
    answer.Text(200, address);
}

// Returns false in every case, so that ReadBody can answer the 400 and report failure in one
// statement.
bool Refused(Answer& answer, const std::string& why) {
    Json::Value body(Json::objectValue);
    body["error"] = why;
    answer.Json(400, body);
    return false;
}

// Copies the object under `member` to `out`. On false the 400 is already answered and `out` is
// untouched, so the caller just returns.
bool ReadBody(const RouteRequest& request, const char* member, Json::Value& out, Answer& answer) {
    Json::Value body;
    std::string error;
    // The order matters: the body must have parsed and be an object before a member of it is
    // looked up.
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body[member].isObject())
        return Refused(answer, std::string("the body must be {\"") + member + "\":{...}}");
    out = body[member];
    return true;
}

}  // namespace

// The value of a bootstrap member is JSON text, not plain text: a string is kept with its quotes.
// Readers have to parse it back.
std::vector<SchemaStep> LocatorSchema() {
    return {
        {1, "locator entries", "CREATE TABLE locator_entries(key TEXT PRIMARY KEY, address TEXT NOT NULL);"},
        {2, "bootstrap members",
         "CREATE TABLE bootstrap_members(name TEXT PRIMARY KEY, value TEXT NOT NULL);"},
    };
}

void AddLocatorRoutes(Router& router, ServerContext& context) {
    // Captured by value in the handlers below, so the context must live as long as they can be
    // called.
    ServerContext* ctx = &context;
    router.Add(
        "GET", "/config/{client}", kServiceListeners, [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value config(Json::objectValue);
            // Unlike an address from Locate, this carries the scheme. It names the HTTPS port even
            // when the request came in on another listener.
            const std::string here = "https://" + request.host + ":" + std::to_string(ctx->httpsPort);
            config["quorrel"] = here;
            config["crm_iap"] = here + "/partners/inapp_crm/";
            std::vector<SqlRow> rows;
            std::string error;
            if (!ctx->store.Run("SELECT name, value FROM bootstrap_members ORDER BY name", {}, &rows, error))
                return answer.Text(500, error);
            // Stored members are laid over the two defaults, so a member named "quorrel" or
            // "crm_iap" replaces the computed one.
            for (const SqlRow& row : rows) {
                Json::Value value;
                std::string ignored;
                // The value is wrapped in brackets so that a bare text or number is read as part
                // of an array: 5 becomes [5], and value[0] is 5 again. A value that doesn't parse
                // is left out, and a default of that name stays.
                if (ReadJson(std::string("[").append(SqlText(row[1])).append("]"), value, ignored))
                    config[SqlText(row[0])] = value[0];
            }
            answer.Json(200, config);
        });
    // Same answer as the path form below; only this one can pass a null key, when "service" is not
    // in the query.
    router.Add("GET", "/locate", kServiceListeners, [ctx](const RouteRequest& request, Answer& answer) {
        AnswerLocate(*ctx, request, request.Query("service"), answer);
    });
    // The pointer refers into the request's own parameters, which outlast the call.
    router.Add("GET", "/locate/{key}", kServiceListeners, [ctx](const RouteRequest& request, Answer& answer) {
        AnswerLocate(*ctx, request, &request.params.at("key"), answer);
    });

    // Lists only what was stored, without the defaults that the config route computes, so the
    // reply can be edited and sent back by PUT.
    router.Add("GET", "/bootstrap", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        Json::Value reply(Json::objectValue);
        reply["members"] = Json::Value(Json::objectValue);
        std::vector<SqlRow> rows;
        std::string error;
        ctx->store.Run("SELECT name, value FROM bootstrap_members ORDER BY name", {}, &rows, error);
        for (const SqlRow& row : rows) {
            Json::Value value;
            std::string ignored;
            if (ReadJson(std::string("[").append(SqlText(row[1])).append("]"), value, ignored))
                reply["members"][SqlText(row[0])] = value[0];
        }
        answer.Json(200, reply);
    });
    // Replaces the full set: members left out of the body are gone afterwards, and an empty object
    // clears them all.
    router.Add("PUT", "/bootstrap", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
        Json::Value members;
        // The refusal is already in the answer at this point.
        if (!ReadBody(request, "members", members, answer)) return;
        std::string error;
        // Delete and inserts share one transaction, so a failed insert doesn't leave a
        // half-written set behind.
        const bool ok = ctx->store.Transaction(
            [&](std::string& failure) {
                if (!ctx->store.Run("DELETE FROM bootstrap_members", {}, nullptr, failure)) return false;
                // Values of any JSON type are accepted, as each is written out as JSON text. This
                // is the form the bracketed read above expects.
                for (const std::string& name : members.getMemberNames())
                    if (!ctx->store.Run("INSERT INTO bootstrap_members(name, value) VALUES (?1, ?2)",
                                        {name, WriteJson(members[name])}, nullptr, failure))
                        return false;
                return true;
            },
            error);
        if (!ok) return answer.Text(500, error);
        answer.Json(200, Json::Value(Json::objectValue));
    });

    // "keys" is the built-in list and "moved" the stored rows. A key known only through its row
    // appears under "moved" alone.
    router.Add("GET", "/locator", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        Json::Value reply(Json::objectValue);
        reply["keys"] = Json::Value(Json::arrayValue);
        for (const char* key : kServiceKeys) reply["keys"].append(key);
        reply["moved"] = Json::Value(Json::objectValue);
        std::vector<SqlRow> rows;
        std::string error;
        ctx->store.Run("SELECT key, address FROM locator_entries ORDER BY key", {}, &rows, error);
        for (const SqlRow& row : rows) reply["moved"][SqlText(row[0])] = SqlText(row[1]);
        answer.Json(200, reply);
    });
    router.Add("PUT", "/locator", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
        PutKeyedEntries(ctx->store, request, "locator_entries", "address", "HOST:PORT", answer);
    });
    // Drops every stored address at once: built-in keys fall back to this server, and keys that
    // existed only as rows become unknown.
    router.Add("DELETE", "/locator", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        std::string error;
        if (!ctx->store.Run("DELETE FROM locator_entries", {}, nullptr, error))
            return answer.Text(500, error);
        answer.Json(200, Json::Value(Json::objectValue));
    });
}

}  // namespace larkserver
