// The tracking service: upload packages of stored events, kept per game
// (ogid) and device (udid), and the acknowledgement that tells a client the
// position of the last package kept. A package names its place in the
// client's read file by "END | FILE_TIME"; one not beyond the last kept for
// that file is a duplicate, answered as taken and not stored again.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

constexpr std::size_t kMaxBodyBytes = 1u << 20;

// "END | FILE_TIME" of a package; false when it does not read.
bool ReadPosition(const std::string& text, int64_t& end, int64_t& fileTime) {
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) return false;
    const std::string first = text.substr(0, bar);
    const std::string second = text.substr(bar + 1);
    char* stop = nullptr;
    end = std::strtoll(first.c_str(), &stop, 10);
    if (stop == first.c_str() || end < 0 || end > UINT32_MAX) return false;
    while (*stop == ' ') ++stop;
    if (*stop != '\0') return false;
    fileTime = std::strtoll(second.c_str(), &stop, 10);
    if (stop == second.c_str() || *stop != '\0') return false;
    return true;
}

// The body's ogid and udid; false (400 answered) when it is not a JSON object carrying them.
bool ReadDevice(const RouteRequest& request, Json::Value& body, Answer& answer) {
    std::string error;
    if (request.logged.body.size() > kMaxBodyBytes) {
        answer.Text(413, "too large");
        return false;
    }
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["ogid"].isUInt() ||
        !body["udid"].isString() || body["udid"].asString().empty()) {
        answer.Text(400, "a JSON object with \"ogid\" and \"udid\"");
        return false;
    }
    return true;
}

}  // namespace

std::vector<SchemaStep> TrackingSchema() {
    return {{6700, "tracking packages",
             "CREATE TABLE tracking_packages(id INTEGER PRIMARY KEY AUTOINCREMENT, ogid INTEGER NOT NULL, "
             "udid TEXT NOT NULL, file_time INTEGER NOT NULL, end_offset INTEGER NOT NULL);"},
            {6701, "tracking events",
             "CREATE TABLE tracking_events(id INTEGER PRIMARY KEY AUTOINCREMENT, package INTEGER NOT NULL, "
             "event TEXT NOT NULL);"}};
}

void AddTrackingRoutes(Router& router, ServerContext& context) {
    DataStore* store = &context.store;
    // Packages still to be kept with their answer held (a client gone after the store).
    auto holds = std::make_shared<std::atomic<int>>(0);
    // A package names its device, not an account: no token, and up to its own limit (and one byte more,
    // which it refuses itself).
    router.AllowBodies("POST", "/", kServiceListeners, kMaxBodyBytes + 1);
    router.Add("POST", "/", kServiceListeners, [store, holds](const RouteRequest& request, Answer& answer) {
        Json::Value body;
        if (!ReadDevice(request, body, answer)) return;
        int64_t end = 0;
        int64_t fileTime = 0;
        if (!body["pkg_id"].isString() || !ReadPosition(body["pkg_id"].asString(), end, fileTime) ||
            !body["events"].isArray())
            return answer.Text(400, "a package has \"pkg_id\" \"END | FILE_TIME\" and \"events\"");
        const int64_t ogid = body["ogid"].asUInt();
        const std::string udid = body["udid"].asString();
        std::string error;
        bool kept = false;
        const bool stored = store->Transaction(
            [&](std::string& failure) {
                std::vector<SqlRow> rows;
                if (!store->Run("SELECT MAX(end_offset) FROM tracking_packages WHERE ogid = ?1 AND udid = ?2 "
                                "AND file_time = ?3",
                                {ogid, udid, fileTime}, &rows, failure))
                    return false;
                // A duplicate: already kept.
                if (!rows.empty() && std::holds_alternative<int64_t>(rows[0][0]) &&
                    std::get<int64_t>(rows[0][0]) >= end)
                    return true;
                if (!store->Run("INSERT INTO tracking_packages(ogid, udid, file_time, end_offset) "
                                "VALUES (?1, ?2, ?3, ?4)",
                                {ogid, udid, fileTime, end}, nullptr, failure) ||
                    !store->Run("SELECT MAX(id) FROM tracking_packages", {}, &rows, failure))
                    return false;
                const int64_t package = std::get<int64_t>(rows.back()[0]);
                for (const Json::Value& event : body["events"]) {
                    if (!store->Run("INSERT INTO tracking_events(package, event) VALUES (?1, ?2)",
                                    {package, WriteJson(event)}, nullptr, failure))
                        return false;
                }
                kept = true;
                return true;
            },
            error);
        if (!stored) return answer.Text(500, error);
        answer.Text(200, "200");
        if (!kept) return;
        int left = holds->load();
        while (left > 0 && !holds->compare_exchange_weak(left, left - 1)) {
        }
        answer.hold = left > 0;
    });
    router.Add("POST", "/tracking/hold_after_store", kControlListener,
               [holds](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   std::string error;
                   if (!ReadJson(request.logged.body, body, error) || !body["times"].isUInt())
                       return answer.Text(400, "{\"times\": N}");
                   holds->store(static_cast<int>(std::min(body["times"].asUInt(), 1000u)));
                   Json::Value done;
                   done["times"] = holds->load();
                   answer.Json(200, done);
               });
    router.Add("POST", "/get_last_sent_package_id.php", kServiceListeners,
               [store](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   if (!ReadDevice(request, body, answer)) return;
                   std::vector<SqlRow> rows;
                   std::string error;
                   if (!store->Run("SELECT end_offset, file_time FROM tracking_packages WHERE ogid = ?1 AND "
                                   "udid = ?2 ORDER BY id DESC LIMIT 1",
                                   {static_cast<int64_t>(body["ogid"].asUInt()), body["udid"].asString()},
                                   &rows, error))
                       return answer.Text(500, error);
                   if (rows.empty()) return answer.Text(200, "200|0 | 0");
                   answer.Text(200, "200|" + SqlText(rows[0][0]) + " | " + SqlText(rows[0][1]));
               });
    router.Add("GET", "/tracking/events", kControlListener,
               [store](const RouteRequest& request, Answer& answer) {
                   std::vector<SqlRow> rows;
                   std::string error;
                   const std::string* udid = request.Query("udid");
                   if (!store->Run(
                           "SELECT p.ogid, p.udid, p.file_time, p.end_offset, e.event FROM tracking_events e "
                           "JOIN tracking_packages p ON p.id = e.package WHERE ?1 IS NULL OR p.udid = ?1 "
                           "ORDER BY e.id",
                           {udid != nullptr ? SqlValue(*udid) : SqlValue(nullptr)}, &rows, error))
                       return answer.Text(500, error);
                   Json::Value events(Json::arrayValue);
                   for (const SqlRow& row : rows) {
                       Json::Value entry;
                       entry["ogid"] = Json::Int64(std::get<int64_t>(row[0]));
                       entry["udid"] = SqlText(row[1]);
                       entry["file_time"] = Json::Int64(std::get<int64_t>(row[2]));
                       entry["end_offset"] = Json::Int64(std::get<int64_t>(row[3]));
                       std::string ignored;
                       ReadJsonValue(SqlText(row[4]), entry["event"], ignored);
                       events.append(entry);
                   }
                   Json::Value answerBody;
                   answerBody["events"] = events;
                   answer.Json(200, answerBody);
               });
}

}  // namespace larkserver
