// The authentication service: the password and refresh grants of
// "/authorize", the credential check of "/{type}:{user}/authenticate", and
// the accounts and tokens behind them (Auth.h); the other account routes are
// in AuthAccounts.cpp. A device credential ("iphone:...") gets its
// account at its first authorization, with the password given then. A
// social network's credential ("facebook:", "gamecenter:", "weibo:") is
// checked with the simulated network: its password must be a live token
// that network issued to that user id; a community credential ("ovlive:")
// with the community account's password. Either gets its account at its
// first successful check. Every other credential exists once seeded
// through the control interface.
#include "server/routes/Auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>

#include "server/core/Codec.h"
#include "server/routes/Routes.h"
#include "server/routes/SimNet.h"

namespace larkserver {

namespace {

constexpr int64_t kTokenLifetimeMillis = 8 * 3600 * 1000;
// Each hash keeps its own count, so a later count verifies older hashes too.
constexpr int kHashIterations = 20000;
// A device's drawn secret (HashCredentialPassword).
constexpr int kDeviceIterations = 1;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kTokenBytes = 32;
constexpr const char* kHashScheme = "pbkdf2-sha256";
// The credential type whose accounts are made by their first authorization.
constexpr const char* kDeviceType = "iphone";

// The scopes a token of any credential type may hold: what the game's own
// requests ask for. Sorted.
constexpr const char* kPlayerScopes[] = {"approval_grant",  "approval_mail",    "auth",
                                         "auth_credential", "auth_credentials", "config",
                                         "feeds",           "message",          "promos",
                                         "social",          "social_event",     "social_group",
                                         "social_trophies", "storage",          "storage_restricted"};
// The scopes only a credential the control interface seeded with them may
// hold: the operator's (another player's data, connections without approval,
// shared assets and coupons, the customer-care name on messages).
constexpr const char* kSeededScopes[] = {"asset_upload", "customer_care", "social_connection_override",
                                         "storage_admin"};

bool IsSeededScope(const std::string& scope) {
    return std::any_of(std::begin(kSeededScopes), std::end(kSeededScopes),
                       [&](const char* seeded) { return scope == seeded; });
}

// Of the scopes asked, those `credential` may hold (sorted, as asked). False
// when the data could not be read.
bool AllowedScopes(DataStore& store, const std::string& credential, const std::vector<std::string>& asked,
                   std::vector<std::string>& allowed, std::string& error) {
    const auto isPlayers = [](const std::string& scope) {
        return std::any_of(std::begin(kPlayerScopes), std::end(kPlayerScopes),
                           [&](const char* player) { return scope == player; });
    };
    std::vector<SqlRow> rows;
    // The seeded ones are looked up only when asked for (most grants ask for none).
    if (!std::all_of(asked.begin(), asked.end(), isPlayers) &&
        !store.Run("SELECT scope FROM auth_credential_scopes WHERE credential = ?1", {credential}, &rows,
                   error))
        return false;
    allowed.clear();
    for (const std::string& scope : asked) {
        bool granted = isPlayers(scope);
        for (const SqlRow& row : rows) granted = granted || SqlText(row[0]) == scope;
        if (granted) allowed.push_back(scope);
    }
    return true;
}

std::string Hex(const unsigned char* bytes, std::size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

bool FromHex(const std::string& text, std::vector<unsigned char>& bytes) {
    if (text.size() % 2 != 0) return false;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(kHashBytes), out) == 1;
}

// The words of a scope text, sorted, without duplicates.
std::vector<std::string> ScopeWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

std::string JoinWords(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The account of `credential` when `password` is its password, else 0. With
// `makeDevice`, an unknown credential gets a new account holding it. -1 when
// the data could not be read or written.
int64_t AccountFor(DataStore& store, ServerClock& clock, const std::string& credential,
                   const std::string& password, bool makeDevice) {
    if (password.empty()) return 0;
    std::vector<SqlRow> rows;
    std::string error;
    const std::string select = "SELECT account, password_hash FROM auth_credentials WHERE credential = ?1";
    if (!store.Run(select, {credential}, &rows, error)) return -1;
    bool made = false;
    if (rows.empty() && makeDevice) {
        // Hashed before the transaction: it holds nothing.
        const std::string hash = HashCredentialPassword(credential, password);
        if (hash.empty()) return -1;
        const bool stored = store.Transaction(
            [&](std::string& failure) {
                // A first authorization on another connection may have won.
                if (!store.Run(select, {credential}, &rows, failure)) return false;
                if (!rows.empty()) return true;
                std::vector<SqlRow> account;
                if (!store.Run("INSERT INTO auth_accounts(created_ms) VALUES (?1) RETURNING id",
                               {clock.NowMillis()}, &account, failure) ||
                    account.empty())
                    return false;
                rows.push_back({account[0][0], hash});
                made = true;
                return store.Run(
                    "INSERT INTO auth_credentials(credential, account, password_hash) VALUES (?1, ?2, ?3)",
                    {credential, account[0][0], hash}, nullptr, failure);
            },
            error);
        if (!stored) return -1;
    }
    // The account just made holds this very password.
    if (rows.empty() || (!made && !VerifyPassword(password, SqlText(rows[0][1])))) return 0;
    const int64_t* account = std::get_if<int64_t>(&rows[0][0]);
    return account != nullptr ? *account : -1;
}

// The simulated network whose tokens a credential type's logins carry as
// their password; null for the other types.
const char* SocialNetworkOf(const std::string& type) {
    if (type == "facebook") return "facebook";
    if (type == "gamecenter") return "gamecenter";
    if (type == "weibo") return "sinaweibo";
    return nullptr;
}

std::string LowerText(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether `password` proves `credential` of a type checked outside the
// accounts: a live token of the simulated network issued to the user id
// (Game Center's ids may carry its "G:" prefix), or the community account's
// password. `checked` false for the other types.
bool ProvedOutside(ServerContext& context, const std::string& credential, const std::string& type,
                   const std::string& password, bool& checked) {
    const std::string user = LowerText(credential.substr(type.size() + 1));
    checked = true;
    if (const char* network = SocialNetworkOf(type)) {
        std::string account, app;
        if (!simnet::Store(context.store, network)
                 .ResolveLiveToken(password, context.clock.NowMillis(), account, app))
            return false;
        return user == LowerText(account) || (type == "gamecenter" && user == "g:" + LowerText(account));
    }
    if (type == "ovlive") {
        std::vector<SqlRow> rows;
        std::string error;
        if (!context.store.Run("SELECT password FROM community_users WHERE lower(name) = ?1 OR "
                               "CAST(id AS TEXT) = ?1",
                               {user}, &rows, error))
            return false;
        for (const SqlRow& row : rows)
            if (VerifyPassword(password, SqlText(row[0]))) return true;
        return false;
    }
    checked = false;
    return false;
}

// The account holding `credential`, made when there is none; its stored
// password hash becomes `hash` when `replace` or when it is made. -1 (with
// `error`) when the data could not be read or written.
int64_t CredentialAccount(DataStore& store, ServerClock& clock, const std::string& credential,
                          const std::string& hash, bool replace, std::string& error) {
    int64_t account = -1;
    const bool ok = store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!store.Run("SELECT account FROM auth_credentials WHERE credential = ?1", {credential}, &rows,
                           failure))
                return false;
            const bool made = rows.empty();
            if (made && !store.Run("INSERT INTO auth_accounts(created_ms) VALUES (?1) RETURNING id",
                                   {clock.NowMillis()}, &rows, failure))
                return false;
            const int64_t* id = rows.empty() ? nullptr : std::get_if<int64_t>(&rows[0][0]);
            if (id == nullptr) return false;
            account = *id;
            if (!made && !replace) return true;
            return store.Run(
                "INSERT OR REPLACE INTO auth_credentials(credential, account, password_hash) "
                "VALUES (?1, ?2, ?3)",
                {credential, account, hash}, nullptr, failure);
        },
        error);
    return ok ? account : -1;
}

// The account of a credential checked outside the accounts, made at its
// first successful check; no password verifies against its stored
// "outside", so only that check admits it. -1 when the data failed.
int64_t OutsideAccountFor(ServerContext& context, const std::string& credential) {
    std::string error;
    return CredentialAccount(context.store, context.clock, credential, "outside", false, error);
}

// The account a password grant or a credential check admits: 0 refused, -1
// when the data failed.
int64_t AdmittedAccount(ServerContext& context, const std::string& credential, const std::string& type,
                        const std::string& password) {
    bool checked = false;
    if (!password.empty() && ProvedOutside(context, credential, type, password, checked))
        return OutsideAccountFor(context, credential);
    // A seeded password still admits a credential the outside check refused.
    return AccountFor(context.store, context.clock, credential, password, type == kDeviceType);
}

// A new token (and refresh token) for the account, issued to `credential`:
// {"access_token","token_type","refresh_token","expires_in"}, or the bare
// token with `tokenOnly`.
void IssueToken(ServerContext& context, int64_t account, const std::string& credential,
                const std::string& clientId, const std::vector<std::string>& scopes, bool tokenOnly,
                Answer& answer) {
    const std::string token = RandomHex(kTokenBytes);
    const std::string refresh = RandomHex(kTokenBytes);
    if (token.empty() || refresh.empty()) return answer.Text(500, "no random bytes");
    std::string error;
    if (!context.store.Run("INSERT INTO auth_tokens(token_hash, account, credential, client_id, scopes, "
                           "refresh_hash, expires_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                           {Sha256Hex(token), account, credential, clientId, JoinWords(scopes),
                            Sha256Hex(refresh), context.clock.NowMillis() + kTokenLifetimeMillis},
                           nullptr, error))
        return answer.Text(500, error);
    if (tokenOnly) return answer.Text(200, token);
    Json::Value body(Json::objectValue);
    body["access_token"] = token;
    body["token_type"] = "bearer";
    body["refresh_token"] = refresh;
    body["expires_in"] = Json::Int64(kTokenLifetimeMillis / 1000);
    body["scope"] = JoinWords(scopes);  // what was granted of what was asked
    answer.Json(200, body);
}

// The refresh grant: a new token for the account, credential and scopes
// (or fewer, when "scope" names some of them) of the token the refresh
// token came with. A refresh token is taken by its first use.
void RefreshGrant(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string refresh = RequestField(request, "refresh_token");
    if (refresh.empty()) return Refuse(answer, 400, "invalid_request");
    const std::vector<std::string> asked = ScopeWords(RequestField(request, "scope"));
    std::vector<SqlRow> rows;
    std::vector<std::string> scopes;
    bool widens = false;
    std::string error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            const std::string hash = Sha256Hex(refresh);
            if (!context.store.Run("SELECT account, credential, client_id, scopes FROM auth_tokens WHERE "
                                   "refresh_hash = ?1",
                                   {hash}, &rows, failure))
                return false;
            if (rows.empty()) return true;
            scopes = ScopeWords(SqlText(rows[0][3]));
            widens = !std::includes(scopes.begin(), scopes.end(), asked.begin(), asked.end());
            if (widens) return true;  // refused: the refresh token stays usable
            if (!asked.empty()) scopes = asked;
            return context.store.Run("UPDATE auth_tokens SET refresh_hash = '' WHERE refresh_hash = ?1",
                                     {hash}, nullptr, failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 401, "invalid_grant");
    if (widens) return Refuse(answer, 400, "invalid_scope");
    const int64_t* account = std::get_if<int64_t>(&rows[0][0]);
    if (account == nullptr) return answer.Text(500, "the tokens could not be read");
    // A seeded scope taken back since goes with the next token.
    std::vector<std::string> allowed;
    if (!AllowedScopes(context.store, SqlText(rows[0][1]), scopes, allowed, error))
        return answer.Text(500, error);
    IssueToken(context, *account, SqlText(rows[0][1]), SqlText(rows[0][2]), allowed, false, answer);
}

void Authorize(ServerContext& context, const RouteRequest& request, Answer& answer) {
    const std::string grant = RequestField(request, "grant_type");
    if (grant == "refresh_token") return RefreshGrant(context, request, answer);
    if (grant != "password") return Refuse(answer, 400, "unsupported_grant_type");
    const std::string credential = RequestField(request, "username");
    std::string type;
    if (!SplitCredential(credential, type)) return Refuse(answer, 400, "invalid_request");
    const int64_t account = AdmittedAccount(context, credential, type, RequestField(request, "password"));
    if (account < 0) return answer.Text(500, "the accounts could not be read");
    if (account == 0) return Refuse(answer, 401, "invalid_grant");
    // A scope the credential may not hold is left out: the token is what it may do.
    std::vector<std::string> allowed;
    std::string error;
    if (!AllowedScopes(context.store, credential, ScopeWords(RequestField(request, "scope")), allowed, error))
        return answer.Text(500, error);
    IssueToken(context, account, credential, RequestField(request, "client_id"), allowed,
               RequestField(request, "access_token_only") == "1", answer);
}

}  // namespace

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return Hex(digest, length);
}

bool SplitCredential(const std::string& credential, std::string& type) {
    const std::size_t colon = credential.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == credential.size()) return false;
    type = credential.substr(0, colon);
    return true;
}

std::string RandomHex(std::size_t length) {
    std::vector<unsigned char> bytes(length);
    if (RAND_bytes(bytes.data(), static_cast<int>(length)) != 1) return {};
    return Hex(bytes.data(), length);
}

std::string RequestField(const RouteRequest& request, const std::string& name) {
    if (const std::string* value = request.Form(name)) return *value;
    if (const std::string* value = request.Query(name)) return *value;
    return {};
}

void Refuse(Answer& answer, int status, const std::string& error) {
    Json::Value body(Json::objectValue);
    body["error"] = error;
    answer.Json(status, body);
}

int64_t AccountOfCredential(DataStore& store, const std::string& credential) {
    std::vector<SqlRow> rows;
    std::string error;
    if (!store.Run("SELECT account FROM auth_credentials WHERE credential = ?1", {credential}, &rows, error))
        return -1;
    if (rows.empty()) return 0;
    const int64_t* account = std::get_if<int64_t>(&rows[0][0]);
    return account != nullptr ? *account : -1;
}

namespace {

std::string HashPasswordWith(const std::string& password, int iterations) {
    std::vector<unsigned char> salt(kSaltBytes);
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
        !Derive(password, salt, iterations, hash))
        return {};
    return std::string(kHashScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) +
           "$" + Hex(hash, kHashBytes);
}

}  // namespace

std::string HashPassword(const std::string& password) {
    return HashPasswordWith(password, kHashIterations);
}

std::string HashCredentialPassword(const std::string& credential, const std::string& password) {
    std::string type;
    return SplitCredential(credential, type) && type == kDeviceType
               ? HashPasswordWith(password, kDeviceIterations)
               : HashPassword(password);
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        for (std::size_t end; (end = stored.find('$', start)) != std::string::npos; start = end + 1)
            pieces.push_back(stored.substr(start, end - start));
        pieces.push_back(stored.substr(start));
        return pieces;
    }();
    if (parts.size() != 4 || parts[0] != kHashScheme) return false;
    const int iterations = std::atoi(parts[1].c_str());
    std::vector<unsigned char> salt, expected;
    if (iterations < 1 || !FromHex(parts[2], salt) || !FromHex(parts[3], expected) ||
        expected.size() != kHashBytes)
        return false;
    unsigned char hash[kHashBytes];
    return Derive(password, salt, iterations, hash) && CRYPTO_memcmp(hash, expected.data(), kHashBytes) == 0;
}

std::string EncodeBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

bool DecodeBase64(const std::string& text, std::string& bytes) {
    if (text.size() % 4 != 0) return false;
    bytes.assign(text.size() / 4 * 3, '\0');
    if (text.empty()) return true;
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) return false;
    std::size_t fill = 0;
    while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=') ++fill;
    bytes.resize(static_cast<std::size_t>(written) - fill);
    return true;
}

bool CheckAccessToken(ServerContext& context, const RouteRequest& request, const std::string& scope,
                      TokenOwner& owner, Answer& answer) {
    return CheckToken(context, RequestField(request, "access_token"), scope, owner, answer);
}

bool CheckToken(ServerContext& context, const std::string& token, const std::string& scope, TokenOwner& owner,
                Answer& answer) {
    std::vector<SqlRow> rows;
    std::string error;
    if (!token.empty() &&
        !context.store.Run(
            "SELECT account, credential, scopes, client_id FROM auth_tokens WHERE token_hash = ?1 AND "
            "expires_ms > ?2",
            {Sha256Hex(token), context.clock.NowMillis()}, &rows, error)) {
        answer.Text(500, error);
        return false;
    }
    if (rows.empty()) {
        Refuse(answer, 401, "invalid_token");
        return false;
    }
    TokenOwner found;
    const int64_t* account = std::get_if<int64_t>(&rows[0][0]);
    found.account = account != nullptr ? *account : 0;
    found.credential = SqlText(rows[0][1]);
    found.scopes = ScopeWords(SqlText(rows[0][2]));
    found.clientId = SqlText(rows[0][3]);
    if (!scope.empty() && !std::binary_search(found.scopes.begin(), found.scopes.end(), scope)) {
        Refuse(answer, 403, "insufficient_scope");
        return false;
    }
    owner = std::move(found);
    return true;
}

std::vector<SchemaStep> AuthSchema() {
    std::vector<SchemaStep> steps = {
        {2500, "auth accounts",
         "CREATE TABLE auth_accounts(id INTEGER PRIMARY KEY AUTOINCREMENT, created_ms INTEGER NOT NULL);"
         "CREATE TABLE auth_credentials(credential TEXT PRIMARY KEY, account INTEGER NOT NULL REFERENCES "
         "auth_accounts(id), password_hash TEXT NOT NULL);"
         "CREATE INDEX auth_credentials_account ON auth_credentials(account);"},
        {2501, "auth tokens",
         "CREATE TABLE auth_tokens(token_hash TEXT PRIMARY KEY, account INTEGER NOT NULL, credential TEXT "
         "NOT NULL, client_id TEXT NOT NULL, scopes TEXT NOT NULL, refresh_hash TEXT NOT NULL, expires_ms "
         "INTEGER NOT NULL);"},
        {2502, "auth seeded scopes",
         "CREATE TABLE auth_credential_scopes(credential TEXT NOT NULL, scope TEXT NOT NULL, PRIMARY "
         "KEY(credential, scope));"},
    };
    for (SchemaStep& step : AuthAccountSchema()) steps.push_back(std::move(step));
    return steps;
}

void AddAuthRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    context.tokenValid = [ctx](const std::string& token) {
        TokenOwner owner;
        Answer answer;
        return CheckToken(*ctx, token, "", owner, answer);
    };
    router.Add("POST", "/authorize", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { Authorize(*ctx, request, answer); });
    router.Add("GET", "/{credential}/authenticate", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   const std::string& credential = request.params.at("credential");
                   std::string type;
                   if (!SplitCredential(credential, type)) return Refuse(answer, 401, "invalid_grant");
                   // The device's own account is made by its authorization alone.
                   const int64_t account =
                       type == kDeviceType
                           ? AccountFor(ctx->store, ctx->clock, credential, RequestField(request, "password"),
                                        false)
                           : AdmittedAccount(*ctx, credential, type, RequestField(request, "password"));
                   if (account < 0) return answer.Text(500, "the accounts could not be read");
                   if (account == 0) return Refuse(answer, 401, "invalid_grant");
                   answer.Json(200, Json::Value(Json::objectValue));
               });
    // After "/authorize": its "/{credential}" routes take any other single segment.
    AddAuthAccountRoutes(router, context);

    router.Add(
        "PUT", "/accounts/{credential}", kControlListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            const std::string& credential = request.params.at("credential");
            Json::Value body;
            std::string error, type;
            if (!SplitCredential(credential, type) || !ReadJson(request.logged.body, body, error) ||
                !body.isObject() || !body["password"].isString() || body["password"].asString().empty())
                return Refuse(answer, 400, "PUT /accounts/TYPE:USER {\"password\":\"...\"}");
            const std::string hash = HashCredentialPassword(credential, body["password"].asString());
            if (hash.empty()) return answer.Text(500, "no random bytes");
            const int64_t account = CredentialAccount(ctx->store, ctx->clock, credential, hash, true, error);
            if (account < 0) return answer.Text(500, error);
            Json::Value reply(Json::objectValue);
            reply["account"] = Json::Int64(account);
            answer.Json(200, reply);
        });
    router.Add(
        "PUT", "/accounts/{credential}/scopes", kControlListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            const std::string& credential = request.params.at("credential");
            Json::Value body;
            std::string error, type;
            const Json::Value* scopes = nullptr;
            if (SplitCredential(credential, type) && ReadJson(request.logged.body, body, error) &&
                body.isObject() && body["scopes"].isArray())
                scopes = &body["scopes"];
            bool known = scopes != nullptr;
            for (const Json::Value& scope : scopes != nullptr ? *scopes : Json::Value(Json::arrayValue))
                known = known && scope.isString() && IsSeededScope(scope.asString());
            if (!known) {
                std::string words;
                for (const char* seeded : kSeededScopes)
                    words += std::string(words.empty() ? "" : ", ") + seeded;
                return Refuse(answer, 400, "PUT /accounts/TYPE:USER/scopes {\"scopes\":[...]} of " + words);
            }
            const bool ok = ctx->store.Transaction(
                [&](std::string& failure) {
                    if (!ctx->store.Run("DELETE FROM auth_credential_scopes WHERE credential = ?1",
                                        {credential}, nullptr, failure))
                        return false;
                    for (const Json::Value& scope : *scopes)
                        if (!ctx->store.Run("INSERT OR IGNORE INTO auth_credential_scopes(credential, "
                                            "scope) VALUES (?1, ?2)",
                                            {credential, scope.asString()}, nullptr, failure))
                            return false;
                    return true;
                },
                error);
            if (!ok) return answer.Text(500, error);
            answer.Json(200, Json::Value(Json::objectValue));
        });
}

}  // namespace larkserver
