// Stored blobs: any bytes a test puts through the control interface, served
// with ranges and ETags as the file, asset and icon routes serve theirs (and
// a download test needs nothing more).
#include "server/core/ByteServing.h"
#include "server/routes/Routes.h"

namespace larkserver {

std::vector<SchemaStep> BlobSchema() {
    return {{100, "blobs",
             "CREATE TABLE blobs(name TEXT PRIMARY KEY, content_type TEXT NOT NULL, bytes BLOB NOT NULL);"}};
}

void AddBlobRoutes(Router& router, ServerContext& context) {
    DataStore* store = &context.store;
    router.Add("GET", "/blobs/{name}", kServiceListeners,
               [store](const RouteRequest& request, Answer& answer) {
                   std::vector<SqlRow> rows;
                   std::string error;
                   if (!store->Run("SELECT content_type, bytes FROM blobs WHERE name = ?1",
                                   {request.params.at("name")}, &rows, error))
                       return answer.Text(500, error);
                   if (rows.empty()) return answer.Text(404, "no such blob");
                   const std::string bytes = SqlText(rows[0][1]);
                   ServeBytes(request, bytes, SqlText(rows[0][0]), MakeETag(bytes), answer);
               });
    router.Add(
        "PUT", "/blobs/{name}", kControlListener, [store](const RouteRequest& request, Answer& answer) {
            const std::string* type = request.Header("Content-Type");
            std::string error;
            if (!store->Run("INSERT OR REPLACE INTO blobs(name, content_type, bytes) VALUES (?1, ?2, ?3)",
                            {request.params.at("name"), type != nullptr ? *type : "application/octet-stream",
                             request.logged.body},
                            nullptr, error))
                return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
    router.Add(
        "DELETE", "/blobs/{name}", kControlListener, [store](const RouteRequest& request, Answer& answer) {
            std::string error;
            if (!store->Run("DELETE FROM blobs WHERE name = ?1", {request.params.at("name")}, nullptr, error))
                return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
}

}  // namespace larkserver
