// Stored blobs: any bytes a test puts through the control interface, served
// with ranges and ETags as the file, asset and icon routes serve theirs (and
// a download test needs nothing more). Every named byte store is served by
// the same routes over a table of its own.
#include "server/core/ByteServing.h"
#include "server/routes/Routes.h"

namespace larkserver {

SchemaStep ByteStoreSchema(int step, const std::string& table) {
    return {step, table,
            "CREATE TABLE " + table +
                "(name TEXT PRIMARY KEY, content_type TEXT NOT NULL, bytes BLOB NOT NULL);"};
}

void AddByteStoreRoutes(Router& router, ServerContext& context, const std::string& table,
                        std::function<bool(const std::string& name, std::string& bytes)> fallback) {
    DataStore* store = &context.store;
    const std::string path = "/" + table + "/{name}";
    // The table's name comes from the routes files, never from a request.
    const std::string select = "SELECT content_type, bytes FROM " + table + " WHERE name = ?1";
    const std::string insert =
        "INSERT OR REPLACE INTO " + table + "(name, content_type, bytes) VALUES (?1, ?2, ?3)";
    const std::string remove = "DELETE FROM " + table + " WHERE name = ?1";
    router.Add("GET", path, kServiceListeners,
               [store, select, fallback](const RouteRequest& request, Answer& answer) {
                   std::vector<SqlRow> rows;
                   std::string error;
                   if (!store->Run(select, {request.params.at("name")}, &rows, error))
                       return answer.Text(500, error);
                   std::string standIn;
                   if (rows.empty() && fallback && fallback(request.params.at("name"), standIn))
                       return ServeBytes(request, standIn, "application/octet-stream", MakeETag(standIn),
                                         answer);
                   if (rows.empty()) return answer.Text(404, "not stored");
                   const std::string bytes = SqlText(rows[0][1]);
                   ServeBytes(request, bytes, SqlText(rows[0][0]), MakeETag(bytes), answer);
               });
    router.Add("PUT", path, kControlListener, [store, insert](const RouteRequest& request, Answer& answer) {
        const std::string* type = request.Header("Content-Type");
        std::string error;
        if (!store->Run(insert,
                        {request.params.at("name"), type != nullptr ? *type : "application/octet-stream",
                         request.logged.body},
                        nullptr, error))
            return answer.Text(500, error);
        answer.Json(200, Json::Value(Json::objectValue));
    });
    router.Add("DELETE", path, kControlListener,
               [store, remove](const RouteRequest& request, Answer& answer) {
                   std::string error;
                   if (!store->Run(remove, {request.params.at("name")}, nullptr, error))
                       return answer.Text(500, error);
                   answer.Json(200, Json::Value(Json::objectValue));
               });
}

std::vector<SchemaStep> BlobSchema() {
    return {ByteStoreSchema(100, "blobs")};
}

void AddBlobRoutes(Router& router, ServerContext& context) {
    AddByteStoreRoutes(router, context, "blobs");
}

}  // namespace larkserver
