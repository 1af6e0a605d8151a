// The authentication service's account routes beside the grants: accounts
// and their credentials (made, changed, linked, moved, unlinked, a password
// reset asked for), the device of an account, the permission grants, the
// game's aliases, the approvals, the account record, and the token
// encryption. Every route that acts for an account takes it from its token
// (Auth.h), never from a field; a credential another account holds is
// touched only with its password.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

constexpr const char* kAuthScope = "auth";
constexpr const char* kCredentialsScope = "auth_credentials";
constexpr const char* kGrantApprovalScope = "approval_grant";
constexpr const char* kMailApprovalScope = "approval_mail";
constexpr const char* kTokenKeyName = "encrypt_token";
constexpr std::size_t kTokenKeyBytes = 32;
constexpr std::size_t kAliasBytes = 6;
constexpr int kAliasAttempts = 4;

void Ok(Answer& answer) {
    answer.Json(200, Json::Value(Json::objectValue));
}

int64_t Integer(const SqlValue& value) {
    const int64_t* number = std::get_if<int64_t>(&value);
    return number != nullptr ? *number : 0;
}

// The account holding `credential` (0 for none, -1 when unreadable) and its
// password hash.
int64_t FindCredential(DataStore& store, const std::string& credential, std::string* hash) {
    std::vector<SqlRow> rows;
    std::string error;
    if (!store.Run("SELECT account, password_hash FROM auth_credentials WHERE credential = ?1", {credential},
                   &rows, error))
        return -1;
    if (rows.empty()) return 0;
    if (hash != nullptr) *hash = SqlText(rows[0][1]);
    return Integer(rows[0][0]);
}

// The key the token encryption signs with, made on first use and kept in the
// data: the same answers across restarts.
bool TokenKey(DataStore& store, std::string& key, std::string& error) {
    const std::string select = "SELECT key_hex FROM auth_keys WHERE name = ?1";
    std::vector<SqlRow> rows;
    if (!store.Run(select, {std::string(kTokenKeyName)}, &rows, error)) return false;
    if (rows.empty()) {
        const std::string made = RandomHex(kTokenKeyBytes);
        if (made.empty()) {
            error = "no random bytes";
            return false;
        }
        // Another connection's first use may have won: its key stays.
        if (!store.Run("INSERT OR IGNORE INTO auth_keys(name, key_hex) VALUES (?1, ?2)",
                       {std::string(kTokenKeyName), made}, nullptr, error) ||
            !store.Run(select, {std::string(kTokenKeyName)}, &rows, error) || rows.empty())
            return false;
    }
    key = SqlText(rows[0][0]);
    return true;
}

// POST /encrypt_token: HMAC-SHA256 under the server's key over the token, a
// zero byte and the nonce; 32 bytes.
void EncryptToken(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, "", owner, answer)) return;
    std::string key, error;
    if (!TokenKey(context.store, key, error)) return answer.Text(500, error);
    std::string message = RequestField(request, "access_token");
    message += '\0';
    message += RequestField(request, "nonce");
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length) == nullptr)
        return answer.Text(500, "the token could not be signed");
    answer.Text(200, std::string(reinterpret_cast<const char*>(mac), length), "application/octet-stream");
}

// POST /{TYPE:USER}: a new account holding the credential.
void CreateAccount(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string& credential = request.params.at("credential");
    std::string type;
    if (!SplitCredential(credential, type)) return Refuse(answer, 404, "not_found");
    const std::string password = RequestField(request, "password");
    if (password.empty()) return Refuse(answer, 400, "invalid_request");
    const std::string hash = HashCredentialPassword(credential, password);
    if (hash.empty()) return answer.Text(500, "no random bytes");
    bool exists = false;
    std::string error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!context.store.Run("SELECT account FROM auth_credentials WHERE credential = ?1", {credential},
                                   &rows, failure))
                return false;
            exists = !rows.empty();
            if (exists) return true;
            if (!context.store.Run("INSERT INTO auth_accounts(created_ms) VALUES (?1) RETURNING id",
                                   {context.clock.NowMillis()}, &rows, failure) ||
                rows.empty())
                return false;
            return context.store.Run(
                "INSERT INTO auth_credentials(credential, account, password_hash, contact_address, language) "
                "VALUES (?1, ?2, ?3, ?4, ?5)",
                {credential, rows[0][0], hash, RequestField(request, "contact_address"),
                 RequestField(request, "language")},
                nullptr, failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    if (exists) return Refuse(answer, 409, "credential_exists");
    Ok(answer);
}

// POST /me/credentials/{TYPE:USER}: a new password and/or contact address of
// one of the token's account's credentials.
void UpdateCredential(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kCredentialsScope, owner, answer)) return;
    const std::string& credential = request.params.at("credential");
    std::string type;
    if (!SplitCredential(credential, type)) return Refuse(answer, 400, "invalid_request");
    const std::string password = RequestField(request, "password");
    const std::string contact = RequestField(request, "contact_address");
    if (password.empty() && contact.empty()) return Refuse(answer, 400, "invalid_request");
    const int64_t account = FindCredential(context.store, credential, nullptr);
    if (account < 0) return answer.Text(500, "the accounts could not be read");
    if (account != owner.account) return Refuse(answer, 404, "unknown_credential");
    std::string error;
    if (!password.empty()) {
        const std::string hash = HashCredentialPassword(credential, password);
        if (hash.empty()) return answer.Text(500, "no random bytes");
        if (!context.store.Run("UPDATE auth_credentials SET password_hash = ?1 WHERE credential = ?2",
                               {hash, credential}, nullptr, error))
            return answer.Text(500, error);
    }
    if (!contact.empty() &&
        !context.store.Run("UPDATE auth_credentials SET contact_address = ?1 WHERE credential = ?2",
                           {contact, credential}, nullptr, error))
        return answer.Text(500, error);
    Ok(answer);
}

// POST /{TYPE:USER}/password: the reset asked for, kept for the control
// interface (no mail is sent from here).
void ResetPassword(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string& credential = request.params.at("credential");
    std::string type, error;
    if (!SplitCredential(credential, type)) return Refuse(answer, 404, "not_found");
    const int64_t account = FindCredential(context.store, credential, nullptr);
    if (account < 0) return answer.Text(500, "the accounts could not be read");
    if (account == 0) return Refuse(answer, 404, "unknown_credential");
    if (!context.store.Run("INSERT INTO auth_password_resets(credential, requested_ms) VALUES (?1, ?2)",
                           {credential, context.clock.NowMillis()}, nullptr, error))
        return answer.Text(500, error);
    Ok(answer);
}

// POST /users/me/credentials: "credential" joins the token's account. A new
// credential is made with "password"; one held elsewhere needs its password,
// then "if_exists" decides: "fail" (also when empty) 409, "merge" moves it
// here (its tokens end).
void LinkCredential(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kAuthScope, owner, answer)) return;
    const std::string credential = RequestField(request, "credential");
    const std::string password = RequestField(request, "password");
    const std::string ifExists = RequestField(request, "if_exists");
    std::string type;
    if (!SplitCredential(credential, type) || password.empty()) return Refuse(answer, 400, "invalid_request");
    const bool merge = ifExists == "merge";
    if (!merge && !ifExists.empty() && ifExists != "fail") return Refuse(answer, 400, "invalid_if_exists");

    std::string hash, error;
    const int64_t holder = FindCredential(context.store, credential, &hash);
    if (holder < 0) return answer.Text(500, "the accounts could not be read");
    std::vector<SqlRow> rows;
    if (holder == 0) {
        const std::string made = HashCredentialPassword(credential, password);
        if (made.empty()) return answer.Text(500, "no random bytes");
        if (!context.store.Run("INSERT INTO auth_credentials(credential, account, password_hash) VALUES (?1, "
                               "?2, ?3) ON CONFLICT DO NOTHING RETURNING credential",
                               {credential, owner.account, made}, &rows, error))
            return answer.Text(500, error);
        // Made elsewhere meanwhile: asked again, it is held by another account.
        if (rows.empty()) return Refuse(answer, 409, "credential_in_use");
        return Ok(answer);
    }
    if (!VerifyPassword(password, hash)) return Refuse(answer, 401, "invalid_grant");
    if (holder == owner.account) return Ok(answer);
    if (!merge) return Refuse(answer, 409, "credential_in_use");
    const bool moved = context.store.Transaction(
        [&](std::string& failure) {
            return context.store.Run(
                       "UPDATE auth_credentials SET account = ?1 WHERE credential = ?2 AND "
                       "account = ?3 RETURNING credential",
                       {owner.account, credential, holder}, &rows, failure) &&
                   context.store.Run("DELETE FROM auth_tokens WHERE credential = ?1", {credential}, nullptr,
                                     failure);
        },
        error);
    if (!moved) return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 409, "credential_in_use");
    Ok(answer);
}

// POST /users/me/credentials/{TYPE:USER}/unlink: the credential leaves the
// token's account, with its tokens; the account's last one stays.
void UnlinkCredential(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kAuthScope, owner, answer)) return;
    const std::string& credential = request.params.at("credential");
    const std::string named = RequestField(request, "credential");
    std::string type;
    if (!SplitCredential(credential, type) || (!named.empty() && named != credential))
        return Refuse(answer, 400, "invalid_request");
    int status = 200;
    std::string error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!context.store.Run("SELECT account FROM auth_credentials WHERE credential = ?1", {credential},
                                   &rows, failure))
                return false;
            if (rows.empty() || Integer(rows[0][0]) != owner.account) {
                status = 404;
                return true;
            }
            std::vector<SqlRow> count;
            if (!context.store.Run("SELECT COUNT(*) FROM auth_credentials WHERE account = ?1",
                                   {owner.account}, &count, failure))
                return false;
            if (count.empty() || Integer(count[0][0]) <= 1) {
                status = 409;
                return true;
            }
            return context.store.Run("DELETE FROM auth_credentials WHERE credential = ?1", {credential},
                                     nullptr, failure) &&
                   context.store.Run("DELETE FROM auth_tokens WHERE credential = ?1", {credential}, nullptr,
                                     failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    if (status == 404) return Refuse(answer, 404, "unknown_credential");
    if (status == 409) return Refuse(answer, 409, "last_credential");
    Ok(answer);
}

// POST /me/permissions: the token's account grants "scope" to the credential
// "credential_type":"username", replacing its earlier grant.
void SetPermissions(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kAuthScope, owner, answer)) return;
    const std::string user = RequestField(request, "username");
    const std::string type = RequestField(request, "credential_type");
    const std::string scope = RequestField(request, "scope");
    if (user.empty() || type.empty() || scope.empty()) return Refuse(answer, 400, "invalid_request");
    std::string error;
    if (!context.store.Run(
            "INSERT OR REPLACE INTO auth_grants(account, credential, scope, granted_ms) VALUES "
            "(?1, ?2, ?3, ?4)",
            {owner.account, type + ":" + user, scope, context.clock.NowMillis()}, nullptr, error))
        return answer.Text(500, error);
    Ok(answer);
}

// POST /devices/mydevice: the account's device, replacing the earlier one.
void RegisterDevice(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kAuthScope, owner, answer)) return;
    std::string error;
    if (!context.store.Run(
            "INSERT OR REPLACE INTO auth_devices(account, model, carrier, country, language, "
            "updated_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            {owner.account, RequestField(request, "model"), RequestField(request, "carrier"),
             RequestField(request, "country"), RequestField(request, "language"), context.clock.NowMillis()},
            nullptr, error))
        return answer.Text(500, error);
    Ok(answer);
}

// POST /games/mygame/alias: the account's alias in the game, made once.
void CreateAlias(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kAuthScope, owner, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    for (int attempt = 0; attempt < kAliasAttempts; ++attempt) {
        if (!context.store.Run("SELECT alias FROM auth_aliases WHERE account = ?1", {owner.account}, &rows,
                               error))
            return answer.Text(500, error);
        if (!rows.empty()) return answer.Text(200, SqlText(rows[0][0]));
        const std::string alias = RandomHex(kAliasBytes);
        if (alias.empty()) return answer.Text(500, "no random bytes");
        // A taken alias, or the account's own made meanwhile, inserts nothing: look again.
        if (!context.store.Run("INSERT INTO auth_aliases(alias, account, created_ms) VALUES (?1, ?2, ?3) ON "
                               "CONFLICT DO NOTHING",
                               {alias, owner.account, context.clock.NowMillis()}, nullptr, error))
            return answer.Text(500, error);
    }
    answer.Text(500, "no free alias");
}

// GET /games/mygame/alias: the token's account's alias; with "/{alias}": the
// credential (the first by name) of the account it names.
void GetAlias(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kAuthScope, owner, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    const auto alias = request.params.find("alias");
    const bool ok = alias == request.params.end()
                        ? context.store.Run("SELECT alias FROM auth_aliases WHERE account = ?1",
                                            {owner.account}, &rows, error)
                        : context.store.Run(
                              "SELECT MIN(c.credential) FROM auth_aliases a JOIN auth_credentials c ON "
                              "c.account = a.account WHERE a.alias = ?1 GROUP BY a.account",
                              {alias->second}, &rows, error);
    if (!ok) return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "unknown_alias");
    answer.Text(200, SqlText(rows[0][0]));
}

// GET /users/me/approvals/{TYPE}/set: "granted" ("True" or "False") of the
// account's approval of that type.
void SetApproval(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kGrantApprovalScope, owner, answer)) return;
    const std::string granted = RequestField(request, "granted");
    if (granted != "True" && granted != "False") return Refuse(answer, 400, "invalid_granted");
    std::string error;
    if (!context.store.Run("INSERT OR REPLACE INTO auth_approvals(account, type, granted, updated_ms) VALUES "
                           "(?1, ?2, ?3, ?4)",
                           {owner.account, request.params.at("type"), granted, context.clock.NowMillis()},
                           nullptr, error))
        return answer.Text(500, error);
    Ok(answer);
}

// POST /users/me/approvals/{TYPE}/request: the request for "recipient", kept
// (no mail is sent from here).
void RequestApproval(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kMailApprovalScope, owner, answer)) return;
    const std::string recipient = RequestField(request, "recipient");
    if (recipient.empty()) return Refuse(answer, 400, "invalid_request");
    std::string error;
    if (!context.store.Run(
            "INSERT INTO auth_approval_requests(account, type, recipient, requested_ms) VALUES "
            "(?1, ?2, ?3, ?4)",
            {owner.account, request.params.at("type"), recipient, context.clock.NowMillis()}, nullptr, error))
        return answer.Text(500, error);
    Ok(answer);
}

// GET /users/me: {"credentials": ["TYPE:USER", ...]} of the token's account, by name.
void UserRecord(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, kAuthScope, owner, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("SELECT credential FROM auth_credentials WHERE account = ?1 ORDER BY credential",
                           {owner.account}, &rows, error))
        return answer.Text(500, error);
    Json::Value record(Json::objectValue);
    record["credentials"] = Json::Value(Json::arrayValue);
    for (const SqlRow& row : rows) record["credentials"].append(SqlText(row[0]));
    answer.Json(200, record);
}

}  // namespace

std::vector<SchemaStep> AuthAccountSchema() {
    return {
        {2600, "auth credential contacts",
         "ALTER TABLE auth_credentials ADD COLUMN contact_address TEXT NOT NULL DEFAULT '';"
         "ALTER TABLE auth_credentials ADD COLUMN language TEXT NOT NULL DEFAULT '';"},
        {2601, "auth password resets",
         "CREATE TABLE auth_password_resets(id INTEGER PRIMARY KEY AUTOINCREMENT, "
         "credential TEXT NOT NULL, requested_ms INTEGER NOT NULL);"},
        {2602, "auth devices",
         "CREATE TABLE auth_devices(account INTEGER PRIMARY KEY, model TEXT NOT NULL, "
         "carrier TEXT NOT NULL, country TEXT NOT NULL, language TEXT NOT NULL, "
         "updated_ms INTEGER NOT NULL);"},
        {2603, "auth grants",
         "CREATE TABLE auth_grants(account INTEGER NOT NULL, credential TEXT NOT NULL, "
         "scope TEXT NOT NULL, granted_ms INTEGER NOT NULL, PRIMARY KEY(account, credential));"},
        {2604, "auth keys", "CREATE TABLE auth_keys(name TEXT PRIMARY KEY, key_hex TEXT NOT NULL);"},
        {2605, "auth aliases",
         "CREATE TABLE auth_aliases(alias TEXT PRIMARY KEY, account INTEGER NOT NULL UNIQUE, "
         "created_ms INTEGER NOT NULL);"},
        {2606, "auth approvals",
         "CREATE TABLE auth_approvals(account INTEGER NOT NULL, type TEXT NOT NULL, "
         "granted TEXT NOT NULL, updated_ms INTEGER NOT NULL, PRIMARY KEY(account, type));"
         "CREATE TABLE auth_approval_requests(id INTEGER PRIMARY KEY AUTOINCREMENT, "
         "account INTEGER NOT NULL, type TEXT NOT NULL, recipient TEXT NOT NULL, "
         "requested_ms INTEGER NOT NULL);"},
    };
}

void AddAuthAccountRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    const auto add = [&](const char* method, const char* pattern,
                         void (*route)(ServerContext&, const RouteRequest&, Answer&)) {
        router.Add(
            method, pattern, kHttpsListener,
            [ctx, route](const RouteRequest& request, Answer& answer) { route(*ctx, request, answer); });
    };
    add("POST", "/encrypt_token", EncryptToken);
    add("POST", "/devices/mydevice", RegisterDevice);
    add("POST", "/me/permissions", SetPermissions);
    add("POST", "/me/credentials/{credential}", UpdateCredential);
    add("POST", "/users/me/credentials", LinkCredential);
    add("POST", "/users/me/credentials/{credential}/unlink", UnlinkCredential);
    add("GET", "/users/me", UserRecord);
    add("POST", "/games/mygame/alias", CreateAlias);
    add("GET", "/games/mygame/alias", GetAlias);
    add("GET", "/games/mygame/alias/{alias}", GetAlias);
    add("GET", "/users/me/approvals/{type}/set", SetApproval);
    add("POST", "/users/me/approvals/{type}/request", RequestApproval);
    // Last: they match any first segment.
    add("POST", "/{credential}/password", ResetPassword);
    add("POST", "/{credential}", CreateAccount);

    router.Add("GET", "/password_resets", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        std::vector<SqlRow> rows;
        std::string error;
        if (!ctx->store.Run("SELECT credential, requested_ms FROM auth_password_resets ORDER BY id", {},
                            &rows, error))
            return answer.Text(500, error);
        Json::Value reply(Json::objectValue);
        reply["requests"] = Json::Value(Json::arrayValue);
        for (const SqlRow& row : rows) {
            Json::Value entry(Json::objectValue);
            entry["credential"] = SqlText(row[0]);
            entry["requested_ms"] = Json::Int64(Integer(row[1]));
            reply["requests"].append(entry);
        }
        answer.Json(200, reply);
    });
}

}  // namespace larkserver
