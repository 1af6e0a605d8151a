// The assets service: named assets of any bytes per client, uploaded with a
// token holding "asset_upload" and served with ranges and ETags, with their
// hash, size and address; and coupons, made in batches with such a token
// and redeemed by code by anyone, each use counted. An asset uploaded
// without "only_this_client" is seen by every client under its name, after
// the client's own. Names and codes are keys in the data file, never paths.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>

#include "server/core/ByteServing.h"
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

// Counts in a form or query: up to 9 decimal digits.
constexpr std::size_t kCountDigits = 9;
constexpr const char* kUploadScope = "asset_upload";
// 32 letters and digits, none two of them easily confused (0 O, 1 I).
constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr uint64_t kMaxCoupons = 1000;
constexpr uint64_t kDefaultCodeLength = 8;
constexpr uint64_t kMinCodeLength = 4;
constexpr uint64_t kMaxCodeLength = 32;
constexpr uint64_t kMaxUses = 1000000;
// Fresh codes tried for one coupon before the batch gives up.
constexpr int kCodeAttempts = 64;

// The asset `client` sees as `name`: its own, else the newest one another
// client shared. False when the data could not be read.
bool FindAsset(DataStore& store, const std::string& client, const std::string& name, bool& found,
               std::string& bytes, std::string& error) {
    std::vector<SqlRow> rows;
    if (!store.Run("SELECT bytes FROM assets WHERE name = ?2 AND (client = ?1 OR only_this_client = 0) "
                   "ORDER BY client = ?1 DESC, updated_ms DESC LIMIT 1",
                   {client, name}, &rows, error))
        return false;
    found = !rows.empty();
    if (found) bytes = SqlText(rows[0][0]);
    return true;
}

// Answers 404 or 500 itself when there is no asset to answer with.
bool AssetOrAnswer(DataStore& store, const RouteRequest& request, std::string& bytes, Answer& answer) {
    bool found = false;
    std::string error;
    if (!FindAsset(store, request.params.at("client"), request.params.at("name"), found, bytes, error)) {
        answer.Text(500, error);
        return false;
    }
    if (!found) Refuse(answer, 404, "no such asset");
    return found;
}

void Upload(ServerContext& context, const RouteRequest& request, Answer& answer, bool fromControl) {
    TokenOwner owner;
    if (!fromControl && !CheckAccessToken(context, request, kUploadScope, owner, answer)) return;
    const std::string& client = request.params.at("client");
    const std::string& name = request.params.at("name");
    const std::string* data = request.Form("data");
    const std::string bytes = fromControl ? request.logged.body : data != nullptr ? *data : std::string();
    const std::string* override = request.Form("override");
    const std::string* onlyThisClient = request.Form("only_this_client");
    const bool replaces = fromControl || (override != nullptr && *override == "true");
    const bool own = fromControl || (onlyThisClient != nullptr && *onlyThisClient == "true");
    bool exists = false;
    std::string error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!context.store.Run("SELECT 1 FROM assets WHERE client = ?1 AND name = ?2", {client, name},
                                   &rows, failure))
                return false;
            exists = !rows.empty();
            if (exists && !replaces) return true;
            return context.store.Run(
                "INSERT OR REPLACE INTO assets(client, name, bytes, only_this_client, account, updated_ms) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                {client, name, bytes, int64_t{own ? 1 : 0}, owner.account, context.clock.NowMillis()},
                nullptr, failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    if (exists && !replaces) return Refuse(answer, 409, "asset_exists");
    answer.Json(200, Json::Value(Json::objectValue));
}

// A count field: `absent` when not sent; false unless within [low, high].
bool ReadBoundedCount(const std::string* text, uint64_t absent, uint64_t low, uint64_t high,
                      uint64_t& value) {
    value = absent;
    if (text != nullptr && !ReadDecimal(*text, kCountDigits, value)) return false;
    return value >= low && value <= high;
}

std::string FreshCode(uint64_t length) {
    std::string bytes(length, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(length)) != 1) return {};
    // 256 is a multiple of the alphabet's 32 letters: every one equally likely.
    for (char& c : bytes) c = kCodeAlphabet[static_cast<unsigned char>(c) % (sizeof kCodeAlphabet - 1)];
    return bytes;
}

void CreateCoupons(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kUploadScope, owner, answer)) return;
    uint64_t count = 0, length = 0, uses = 0;
    if (!ReadBoundedCount(request.Form("num"), 1, 1, kMaxCoupons, count) ||
        !ReadBoundedCount(request.Form("length"), kDefaultCodeLength, kMinCodeLength, kMaxCodeLength,
                          length) ||
        !ReadBoundedCount(request.Form("uses"), 1, 1, kMaxUses, uses))
        return Refuse(answer, 400, "num 1-1000, length 4-32 and uses 1-1000000, in decimal");
    const std::string& client = request.params.at("client");
    const std::string* data = request.Form("data");
    std::string codes, error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            for (uint64_t made = 0; made < count; ++made) {
                bool stored = false;
                for (int attempt = 0; attempt < kCodeAttempts && !stored; ++attempt) {
                    const std::string code = FreshCode(length);
                    if (code.empty()) {
                        failure = "no random bytes";
                        return false;
                    }
                    std::vector<SqlRow> rows;
                    if (!context.store.Run(
                            "INSERT INTO coupons(client, code, data, uses, uses_left, account, created_ms) "
                            "VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6) ON CONFLICT DO NOTHING RETURNING code",
                            {client, code, data != nullptr ? *data : std::string(),
                             static_cast<int64_t>(uses), owner.account, context.clock.NowMillis()},
                            &rows, failure))
                        return false;
                    stored = !rows.empty();
                    if (stored) codes += code + "\n";
                }
                if (!stored) {
                    failure = "no free code of that length";
                    return false;
                }
            }
            return true;
        },
        error);
    if (!ok) return answer.Text(500, error);
    answer.Text(200, codes);
}

void RedeemCoupon(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::vector<SqlValue> key = {request.params.at("client"), request.params.at("code")};
    bool found = false;
    std::string data, error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!context.store.Run(
                    "SELECT data FROM coupons WHERE client = ?1 AND code = ?2 AND uses_left > 0", key, &rows,
                    failure))
                return false;
            found = !rows.empty();
            if (!found) return true;
            data = SqlText(rows[0][0]);
            return context.store.Run(
                "UPDATE coupons SET uses_left = uses_left - 1 WHERE client = ?1 AND code = ?2", key, nullptr,
                failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    if (!found) return Refuse(answer, 404, "no such coupon, or used up");
    answer.Text(200, data, "application/octet-stream");
}

}  // namespace

std::vector<SchemaStep> AssetSchema() {
    return {
        {4500, "assets",
         "CREATE TABLE assets(client TEXT NOT NULL, name TEXT NOT NULL, bytes BLOB NOT NULL, "
         "only_this_client INTEGER NOT NULL, account INTEGER NOT NULL, updated_ms INTEGER NOT NULL, "
         "PRIMARY KEY(client, name));"
         "CREATE INDEX assets_name ON assets(name);"},
        {4501, "coupons",
         "CREATE TABLE coupons(client TEXT NOT NULL, code TEXT NOT NULL, data BLOB NOT NULL, "
         "uses INTEGER NOT NULL, uses_left INTEGER NOT NULL, account INTEGER NOT NULL, "
         "created_ms INTEGER NOT NULL, PRIMARY KEY(client, code));"},
    };
}

void AddAssetRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    const std::string asset = "/assets/{client}/{name}";
    router.Add("GET", asset, kHttpsListener, [ctx](const RouteRequest& request, Answer& answer) {
        std::string bytes;
        if (!AssetOrAnswer(ctx->store, request, bytes, answer)) return;
        ServeBytes(request, bytes, "application/octet-stream", MakeETag(bytes), answer);
    });
    router.Add("POST", asset, kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { Upload(*ctx, request, answer, false); });
    router.Add("GET", asset + "/metadata/{key}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string& key = request.params.at("key");
                   if (key != "hash" && key != "size") return Refuse(answer, 404, "no such metadata");
                   std::string bytes;
                   if (!AssetOrAnswer(ctx->store, request, bytes, answer)) return;
                   Json::Value reply(Json::objectValue);
                   if (key == "hash") {
                       reply["hash"] = Md5Hex(bytes, true);
                   } else {
                       reply["size"] = Json::UInt64(bytes.size());
                   }
                   answer.Json(200, reply);
               });
    router.Add("GET", asset + "/url", kHttpsListener, [ctx](const RouteRequest& request, Answer& answer) {
        std::string bytes;
        if (!AssetOrAnswer(ctx->store, request, bytes, answer)) return;
        // The whole body is the address: no line end.
        answer.Text(200, "https://" + request.host + ":" + std::to_string(ctx->httpsPort) + "/assets/" +
                             UrlEncode(request.params.at("client")) + "/" +
                             UrlEncode(request.params.at("name")));
    });
    router.Add("POST", "/coupons/{client}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { CreateCoupons(*ctx, request, answer); });
    router.Add("GET", "/coupons/{client}/{code}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { RedeemCoupon(*ctx, request, answer); });

    router.Add("PUT", asset, kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) { Upload(*ctx, request, answer, true); });
}

}  // namespace larkserver
