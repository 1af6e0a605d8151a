// The e-commerce partner: purchase registrations, purchase reports with
// their device-store receipts, and the player's purchase limits, all at
// /partners/inapp_crm/ as forms whose "action" names the kind. Every
// exchange carries "X-App", "X-App-Version" and a nonce ("X-App-Nounce")
// not seen in the last day; "token" names the account. The token is checked
// before the nonce is kept, and a nonce is kept only for the day it guards.
//
// A report's receipt ("rdata", Base64) must be signed with the store key and
// sell "content_id". The first report of a transaction binds the receipt to
// the account and the reporting device; the same report again (its answer
// may have been lost) is accepted again as a repeat, any other use of the
// receipt is refused and kept. Refusals with details are 409 answers
// {"code", "code_str", "message", "next_transaction_time",
// "seconds_before_next_transaction"}.
#include "platform/devicestore/receipt/StoreReceipt.h"
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

constexpr int64_t kNonceLifeMillis = 24 * 3600 * 1000;
// The client's nonces are 64 characters; room for a longer one, no more.
constexpr std::size_t kMaxNonceBytes = 128;
constexpr const char* kEndpoint = "/partners/inapp_crm/";

struct Refusal {
    int code;
    const char* codeStr;
    const char* message;
};

constexpr Refusal kLimitReached = {1003, "limit_reached", "purchases are limited for this account"};
constexpr Refusal kReceiptInvalid = {1002, "receipt_invalid", "the receipt does not check"};
constexpr Refusal kReceiptUsed = {1001, "receipt_used", "the receipt was reported before"};
constexpr Refusal kNonceUsed = {1004, "nonce_used", "the nonce was seen before"};

void Details(Answer& answer, const Refusal& refusal, int64_t waitSeconds = 0) {
    Json::Value body(Json::objectValue);
    body["code"] = refusal.code;
    body["code_str"] = refusal.codeStr;
    body["message"] = refusal.message;
    body["next_transaction_time"] = waitSeconds > 0 ? "in " + std::to_string(waitSeconds) + " s" : "";
    body["seconds_before_next_transaction"] = Json::Int64(waitSeconds);
    answer.Json(409, body);
}

void Accepted(Answer& answer, bool repeat = false) {
    Json::Value body(Json::objectValue);
    body["status"] = "1";
    if (repeat) body["repeat"] = true;
    answer.Json(200, body);
}

// The account's limits: {enabled, blocked, seconds}; none set: all off.
bool Limits(ServerContext& context, int64_t account, Json::Value& limits, std::string& error) {
    std::vector<SqlRow> rows;
    if (!context.store.Run("SELECT enabled, blocked, seconds FROM ecomm_limits WHERE account = ?1", {account},
                           &rows, error))
        return false;
    const auto number = [&rows](std::size_t i) {
        const int64_t* value = rows.empty() ? nullptr : std::get_if<int64_t>(&rows[0][i]);
        return value != nullptr ? *value : 0;
    };
    limits["enabled"] = number(0) != 0;
    limits["blocked"] = number(1) != 0;
    limits["seconds"] = Json::Int64(number(2));
    return true;
}

void KeepRefusal(ServerContext& context, const TokenOwner& owner, const std::string& transaction,
                 const std::string& receipt, const Refusal& refusal) {
    std::string error;
    context.store.Run(
        "INSERT INTO ecomm_refusals(account, transaction_id, code_str, receipt, at_ms) VALUES (?1, ?2, ?3, "
        "?4, ?5)",
        {owner.account, transaction, std::string(refusal.codeStr), receipt, context.clock.NowMillis()},
        nullptr, error);
}

// The device a report came from: its device id and its composite key (the
// vendor's identifier of the install among them).
std::string DeviceOf(const RouteRequest& request) {
    return RequestField(request, "device_id") + "|" + RequestField(request, "cdid");
}

void EndTransaction(ServerContext& context, const RouteRequest& request, const TokenOwner& owner,
                    Answer& answer) {
    const std::string rdata = RequestField(request, "rdata");
    const std::string product = RequestField(request, "content_id");
    const std::string device = DeviceOf(request);
    std::string receipt;
    platform::ReceiptFields fields;
    if (!DecodeBase64(rdata, receipt) ||
        platform::CheckReceipt(receipt, context.storeKey, fields) != platform::ReceiptCheck::kValid ||
        fields.productId != product) {
        KeepRefusal(context, owner, fields.transactionId, rdata, kReceiptInvalid);
        return Details(answer, kReceiptInvalid);
    }
    bool repeat = false;
    bool used = false;
    std::string error;
    const bool stored = context.store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!context.store.Run(
                    "SELECT account, device, receipt FROM ecomm_receipts WHERE transaction_id = ?1",
                    {fields.transactionId}, &rows, failure))
                return false;
            if (rows.empty())
                return context.store.Run(
                    "INSERT INTO ecomm_receipts(transaction_id, account, device, product, receipt, repeats, "
                    "at_ms) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6)",
                    {fields.transactionId, owner.account, device, product, rdata, context.clock.NowMillis()},
                    nullptr, failure);
            const int64_t* account = std::get_if<int64_t>(&rows[0][0]);
            repeat = account != nullptr && *account == owner.account && SqlText(rows[0][1]) == device &&
                     SqlText(rows[0][2]) == rdata;
            used = !repeat;
            return !repeat || context.store.Run(
                                  "UPDATE ecomm_receipts SET repeats = repeats + 1 WHERE transaction_id = ?1",
                                  {fields.transactionId}, nullptr, failure);
        },
        error);
    if (!stored) return answer.Text(500, error);
    if (used) {
        KeepRefusal(context, owner, fields.transactionId, rdata, kReceiptUsed);
        return Details(answer, kReceiptUsed);
    }
    Accepted(answer, repeat);
    // A scripted loss: the report is taken, its answer never arrives.
    std::vector<SqlRow> rows;
    if (context.store.Run("UPDATE ecomm_faults SET count = count - 1 WHERE name = 'cut_report' AND count > 0 "
                          "RETURNING count",
                          {}, &rows, error) &&
        !rows.empty())
        answer.close = true;
}

void Exchange(ServerContext& context, const RouteRequest& request, Answer& answer) {
    for (const char* header : {"X-App", "X-App-Version", "X-App-Nounce"}) {
        const std::string* value = request.Header(header);
        if (value == nullptr || value->empty()) return Refuse(answer, 400, std::string("missing ") + header);
    }
    const std::string nonce = *request.Header("X-App-Nounce");
    if (nonce.size() > kMaxNonceBytes) return Refuse(answer, 400, "X-App-Nounce is too long");
    // Refused requests keep nothing.
    TokenOwner owner;
    if (!CheckToken(context, RequestField(request, "token"), "", owner, answer)) return;
    const int64_t now = context.clock.NowMillis();
    bool seen = false;
    std::string error;
    const bool kept = context.store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!context.store.Run("DELETE FROM ecomm_nonces WHERE seen_ms <= ?1", {now - kNonceLifeMillis},
                                   nullptr, failure) ||
                !context.store.Run("SELECT 1 FROM ecomm_nonces WHERE nonce = ?1", {nonce}, &rows, failure))
                return false;
            seen = !rows.empty();
            return seen || context.store.Run("INSERT INTO ecomm_nonces(nonce, seen_ms) VALUES (?1, ?2)",
                                             {nonce, now}, nullptr, failure);
        },
        error);
    if (!kept) return answer.Text(500, error);
    if (seen) return Details(answer, kNonceUsed);
    const std::string action = RequestField(request, "action");
    Json::Value limits;
    if (!Limits(context, owner.account, limits, error)) return answer.Text(500, error);
    if (action == "pre_transaction") {
        if (limits["blocked"].asBool()) return Details(answer, kLimitReached, limits["seconds"].asInt64());
        if (!context.store.Run("INSERT INTO ecomm_registrations(account, shop, cinfo, fcid, at_ms) VALUES "
                               "(?1, ?2, ?3, ?4, ?5)",
                               {owner.account, RequestField(request, "shop"), RequestField(request, "cinfo"),
                                RequestField(request, "fcid"), now},
                               nullptr, error))
            return answer.Text(500, error);
        return Accepted(answer);
    }
    if (action == "end_transaction") return EndTransaction(context, request, owner, answer);
    if (action == "check_limit") {
        Json::Value body(Json::objectValue);
        body["enabled"] = limits["enabled"];
        return answer.Json(200, body);
    }
    Refuse(answer, 400, "unknown action");
}

// A control listing: every row of `sql` as an object of `names`.
Json::Value Listing(ServerContext& context, const std::string& sql, const std::vector<const char*>& names) {
    Json::Value list(Json::arrayValue);
    std::vector<SqlRow> rows;
    std::string error;
    context.store.Run(sql, {}, &rows, error);
    for (const SqlRow& row : rows) {
        Json::Value entry(Json::objectValue);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (const int64_t* number = std::get_if<int64_t>(&row[i])) {
                entry[names[i]] = Json::Int64(*number);
            } else {
                entry[names[i]] = SqlText(row[i]);
            }
        }
        list.append(entry);
    }
    return list;
}

}  // namespace

std::vector<SchemaStep> EcommSchema() {
    return {
        {6600, "ecomm nonces",
         "CREATE TABLE ecomm_nonces(nonce TEXT PRIMARY KEY, seen_ms INTEGER NOT NULL);"},
        {6601, "ecomm limits",
         "CREATE TABLE ecomm_limits(account INTEGER PRIMARY KEY, enabled INTEGER NOT NULL, blocked INTEGER "
         "NOT "
         "NULL, seconds INTEGER NOT NULL);"},
        {6602, "ecomm registrations",
         "CREATE TABLE ecomm_registrations(seq INTEGER PRIMARY KEY, account INTEGER NOT NULL, shop TEXT NOT "
         "NULL, cinfo TEXT NOT NULL, fcid TEXT NOT NULL, at_ms INTEGER NOT NULL);"},
        {6603, "ecomm receipts",
         "CREATE TABLE ecomm_receipts(transaction_id TEXT PRIMARY KEY, account INTEGER NOT NULL, device TEXT "
         "NOT "
         "NULL, product TEXT NOT NULL, receipt TEXT NOT NULL, repeats INTEGER NOT NULL, at_ms INTEGER NOT "
         "NULL);"},
        {6604, "ecomm refusals",
         "CREATE TABLE ecomm_refusals(seq INTEGER PRIMARY KEY, account INTEGER NOT NULL, transaction_id TEXT "
         "NOT "
         "NULL, code_str TEXT NOT NULL, receipt TEXT NOT NULL, at_ms INTEGER NOT NULL);"},
        {6605, "ecomm faults", "CREATE TABLE ecomm_faults(name TEXT PRIMARY KEY, count INTEGER NOT NULL);"},
        {6606, "ecomm nonces by age", "CREATE INDEX ecomm_nonces_seen ON ecomm_nonces(seen_ms);"},
    };
}

void AddEcommRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    for (const char* method : {"GET", "POST"})
        router.Add(method, kEndpoint, kHttpsListener,
                   [ctx](const RouteRequest& request, Answer& answer) { Exchange(*ctx, request, answer); });

    // {"credential", "enabled", "blocked", "seconds"}: the account's limits.
    router.Add(
        "PUT", "/partners/limits", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value body;
            std::string error;
            if (!ReadJson(request.logged.body, body, error) || !body.isObject() ||
                !body["credential"].isString())
                return Refuse(answer, 400, "the body must be {\"credential\":...}");
            const int64_t account = AccountOfCredential(ctx->store, body["credential"].asString());
            if (account <= 0) return Refuse(answer, 404, "no such account");
            if (!ctx->store.Run(
                    "INSERT OR REPLACE INTO ecomm_limits(account, enabled, blocked, seconds) VALUES (?1, "
                    "?2, ?3, ?4)",
                    {account, int64_t{body["enabled"].asBool()}, int64_t{body["blocked"].asBool()},
                     Json::Int64(body["seconds"].asInt64())},
                    nullptr, error))
                return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
    // {"cut_report": N}: the next N accepted reports lose their answer.
    router.Add(
        "PUT", "/partners/faults", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value body;
            std::string error;
            if (!ReadJson(request.logged.body, body, error) || !body["cut_report"].isInt())
                return Refuse(answer, 400, "the body must be {\"cut_report\":N}");
            if (!ctx->store.Run("INSERT OR REPLACE INTO ecomm_faults(name, count) VALUES ('cut_report', ?1)",
                                {Json::Int64(body["cut_report"].asInt())}, nullptr, error))
                return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
    router.Add("GET", "/partners/reports", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        Json::Value reply(Json::objectValue);
        reply["accepted"] = Listing(*ctx,
                                    "SELECT transaction_id, account, device, product, receipt, repeats FROM "
                                    "ecomm_receipts ORDER BY at_ms, transaction_id",
                                    {"transaction_id", "account", "device", "product", "receipt", "repeats"});
        reply["refused"] =
            Listing(*ctx,
                    "SELECT transaction_id, account, code_str, receipt FROM ecomm_refusals ORDER "
                    "BY seq",
                    {"transaction_id", "account", "code_str", "receipt"});
        reply["registrations"] =
            Listing(*ctx, "SELECT account, shop, cinfo, fcid FROM ecomm_registrations ORDER BY seq",
                    {"account", "shop", "cinfo", "fcid"});
        answer.Json(200, reply);
    });
}

}  // namespace larkserver
