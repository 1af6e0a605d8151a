// The storage service's data objects: opaque bytes under a key for an owner
// account, with a visibility and an ETag (a hash of the bytes). Every route
// wants a token with the scope "storage"; the owner is "me" (the token's
// account) or "TYPE:USER". "private" objects are the owner's alone, "public"
// ones readable by any account, "public_write" ones also writable. Only the
// owner makes a key or changes its visibility.
#include "server/routes/Storage.h"

#include <cstdint>
#include <string>
#include <vector>

#include "server/core/ByteServing.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

bool IsVisibility(const std::string& text) {
    for (const char* visibility : {"private", "public", "public_write"})
        if (text == visibility) return true;
    return false;
}

int64_t OwnerAccount(ServerContext& context, const std::string& owner, const TokenOwner& caller,
                     Answer& answer) {
    if (owner == "me") return caller.account;
    const int64_t account = AccountOfCredential(context.store, owner);
    if (account < 0) answer.Text(500, "the accounts could not be read");
    if (account == 0) Refuse(answer, 404, "no such owner");
    return account;
}

namespace {

constexpr std::size_t kMaxDataBytes = 4u << 20;
constexpr const char* kScope = "storage";

struct StoredObject {
    bool found = false;
    std::string data, visibility, etag;
};

bool ReadObject(DataStore& store, int64_t account, const std::string& key, StoredObject& object,
                std::string& error) {
    std::vector<SqlRow> rows;
    if (!store.Run("SELECT data, visibility, etag FROM storage_data WHERE account = ?1 AND key = ?2",
                   {account, key}, &rows, error))
        return false;
    object = StoredObject();
    if (rows.empty()) return true;
    object.found = true;
    object.data = SqlText(rows[0][0]);
    object.visibility = SqlText(rows[0][1]);
    object.etag = SqlText(rows[0][2]);
    return true;
}

void Write(ServerContext& context, const RouteRequest& request, const std::string& key, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const int64_t account = OwnerAccount(context, request.params.at("owner"), caller, answer);
    if (account <= 0) return;
    if (key.empty()) return Refuse(answer, 400, "a key is needed");
    const std::string* field = request.Form("data");
    const std::string data = field != nullptr ? *field : std::string();
    if (data.size() > kMaxDataBytes) return Refuse(answer, 413, "more than 4 MiB");
    const std::string* visibility = request.Form("visibility");
    if (visibility != nullptr && !IsVisibility(*visibility)) return Refuse(answer, 400, "unknown visibility");
    const std::string* match = request.Header("If-Match");
    const bool owner = account == caller.account;
    // Made before the transaction: the one writer runs no more than the statements.
    const std::string etag = MakeETag(data);

    int status = 200;
    std::string error;
    // The conditions and the write in one transaction: no other write slips between.
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            StoredObject stored;
            if (!ReadObject(context.store, account, key, stored, failure)) return false;
            if (!owner && (!stored.found || stored.visibility != "public_write" ||
                           (visibility != nullptr && *visibility != stored.visibility))) {
                status = 403;
                return true;
            }
            if (match != nullptr && (!stored.found || !NamesETag(*match, stored.etag))) {
                status = 412;
                return true;
            }
            const std::string kept = visibility != nullptr ? *visibility
                                     : stored.found        ? stored.visibility
                                                           : std::string("private");
            return context.store.Run(
                "INSERT OR REPLACE INTO storage_data(account, key, data, visibility, etag, updated_ms) "
                "VALUES "
                "(?1, ?2, ?3, ?4, ?5, ?6)",
                {account, key, data, kept, etag, context.clock.NowMillis()}, nullptr, failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    if (status == 403) return Refuse(answer, 403, "not writable by this account");
    if (status == 412) return Refuse(answer, 412, "the stored object has another ETag");
    answer.Json(200, Json::Value(Json::objectValue));
}

void Read(ServerContext& context, const RouteRequest& request, const std::string& key, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const int64_t account = OwnerAccount(context, request.params.at("owner"), caller, answer);
    if (account <= 0) return;
    StoredObject stored;
    std::string error;
    if (!ReadObject(context.store, account, key, stored, error)) return answer.Text(500, error);
    if (!stored.found) return Refuse(answer, 404, "no such key");
    if (account != caller.account && stored.visibility == "private")
        return Refuse(answer, 403, "private to its owner");
    ServeBytes(request, stored.data, "application/octet-stream", stored.etag, answer);
}

void Delete(ServerContext& context, const RouteRequest& request, const std::string& key, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("DELETE FROM storage_data WHERE account = ?1 AND key = ?2 RETURNING key",
                           {caller.account, key}, &rows, error))
        return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no such key");
    answer.Json(200, Json::Value(Json::objectValue));
}

std::string Key(const RouteRequest& request) {
    const auto found = request.params.find("key");
    return found != request.params.end() ? found->second : std::string();
}

}  // namespace

std::vector<SchemaStep> StorageSchema() {
    return {
        {1100, "storage data",
         "CREATE TABLE storage_data(account INTEGER NOT NULL, key TEXT NOT NULL, data BLOB NOT NULL, "
         "visibility "
         "TEXT NOT NULL, etag TEXT NOT NULL, updated_ms INTEGER NOT NULL, PRIMARY KEY(account, key));"},
    };
}

void AddStorageRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    // The deletions first: "/data/me/delete" is the empty key's deletion.
    for (const char* pattern : {"/data/me/{key}/delete", "/data/me/delete"})
        router.Add("POST", pattern, kHttpsListener, [ctx](const RouteRequest& request, Answer& answer) {
            Delete(*ctx, request, Key(request), answer);
        });
    for (const char* pattern : {"/data/{owner}/{key}", "/data/{owner}"}) {
        router.Add("POST", pattern, kHttpsListener, [ctx](const RouteRequest& request, Answer& answer) {
            Write(*ctx, request, Key(request), answer);
        });
        router.Add("GET", pattern, kHttpsListener, [ctx](const RouteRequest& request, Answer& answer) {
            Read(*ctx, request, Key(request), answer);
        });
    }
}

}  // namespace larkserver
