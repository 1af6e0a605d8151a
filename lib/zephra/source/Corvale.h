#pragma once
// The authentication service's manager: the password grant ("/authorize")
// behind every access token, with the token cache that authorizations go
// through, the credential check ("/TYPE:USER/authenticate"), and one call
// for each of the service's other requests: accounts and credentials, the
// device, grants, aliases, approvals, the account record, the refresh grant
// and the token encryption (CorvaleAccounts.cpp).
//
// The cache keeps one record per credential type: the access token, its
// type, the refresh token, the approvals and the scopes obtained, each with
// the time it was obtained. An authorization asks the service only when a
// scope asked for is not active; the new token then carries every scope the
// type held before. A scope expires 7200 s after it was obtained
// ("auth_credential" after 720 s), looked at only when authorizing, on the
// client's clock.
//
// Locks: the exchange lock makes authorizations run one after the other,
// the exchange with the service included, so a later one for the same scope
// finds the earlier one's token; the record lock (the client's credential
// lock, which guards its login map too) guards every read and write of the
// records and is never held across a request. Tokens and passwords are never
// logged.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/BaseServiceManager.h"
#include "webtools/Mutex.h"

namespace zephra {

class ZephraRequest;

class Corvale : public BaseServiceManager {
public:
    enum : int {
        kAuthorizeCode = 2502,
        kRequestAccessTokenCode = 2503,
        kGetUserInfoCode = 2507,
        kAuthenticateCode = 2508,
        kRegisterDeviceCode = 2509,
        kCreateAccountCode = 2511,
        kChangePasswordCode = 2512,
        kChangeContactAddressCode = 2513,
        kResetPasswordCode = 2514,
        kLinkCredentialCode = 2515,
        kUnlinkCredentialCode = 2516,
        kSetPermissionsCode = 2517,
        kEncryptTokenCode = 2518,
        kRefreshAccessTokenCode = 2520,
        kCreateAliasCode = 2521,
        kGetAliasCode = 2522,
        kSetApprovalCode = 2523,
        kRequestApprovalCode = 2524,
        kNoRecord = 404,
        kNotJson = -12,
    };
    static constexpr std::int64_t kScopeLifetime = 7200;
    static constexpr std::int64_t kAuthCredentialLifetime = 720;
    static constexpr const char* kTokenNotAvailable = "Token NOT Available";

    struct CorvaleToken {
        std::string accessToken;
        std::string tokenType;
        std::string refreshToken;  // empty when the service sent none
        std::optional<BaseJSONServiceResponse> approvals;
        int credentialType = 0;
        std::map<std::string, std::int64_t> activeScopes;   // scope -> when obtained (s)
        std::map<std::string, std::int64_t> expiredScopes;  // scope -> 0

        // Active scopes older than their lifetime at `now` move to the
        // expired ones.
        void UpdateScopeList(std::int64_t now);
    };

    // `recordLock` guards the records; null: a lock of the manager's own.
    Corvale(const std::string& host, const std::string& clientId, ServiceEnvironment environment,
            ovwebtools::Mutex* recordLock = nullptr);

    // Every record's scopes expired at the current time.
    void ExpireScopes();
    // A token for `scope` (words joined by spaces) with this login: 0 from
    // the cache or with the new token stored; the service's status, nothing
    // changed; -12 when the answer is not a JSON object, nothing stored. With
    // `tokenOnly` the whole answer is the token. "for_username" and
    // "for_credential_type" are sent only with a non-empty `forUserName`.
    int Authorize(const std::string& userName, const std::string& password, int credentialType,
                  const std::string& scope, const std::string& deviceDescription, bool tokenOnly,
                  const std::string& forUserName, int forCredentialType,
                  const ZephraRequest* bound = nullptr);
    // The same request without the cache, the scope text as it is: the
    // answer text (on an HTTP error its status in decimal) and the status.
    int RequestAccessToken(std::string& out, const std::string& userName, const std::string& password,
                           int credentialType, const std::string& scope, const std::string& deviceDescription,
                           bool tokenOnly, const std::string& forUserName, int forCredentialType,
                           const ZephraRequest* bound = nullptr);
    // The record's access token, or "Token NOT Available" without a record.
    std::string GetToken(int credentialType);
    // 0 with the record's access token; 404, `token` untouched, without one.
    int GetCachedToken(int credentialType, std::string& token);
    void RemoveToken(int credentialType);
    // A copy of the type's record; false without one.
    bool GetRecord(int credentialType, CorvaleToken& record);
    // Whether the service accepts this login: 0, or its status.
    int Authenticate(const std::string& userName, const std::string& password, int credentialType,
                     const ZephraRequest* bound = nullptr);

    // The service's other requests; each answers its status (0, the HTTP
    // status, 606, a transfer code). Paths name a credential as
    // "/TYPE:USER", both parts URL-encoded, an empty one left out with its
    // separator. Fields are sent in the order given, empty ones left out.
    //
    // POST /devices/mydevice: access_token, model, carrier, country, language.
    int RegisterDevice(const std::string& token, const std::string& model, const std::string& carrier,
                       const std::string& country, const std::string& language,
                       const ZephraRequest* bound = nullptr);
    // POST /TYPE:USER: password, contact_address, language.
    int CreateAccount(const std::string& userName, int credentialType, const std::string& password,
                      const std::string& contactAddress, const std::string& language,
                      const ZephraRequest* bound = nullptr);
    // POST /me/credentials/TYPE:USER: access_token, password, contact_address;
    // tagged 2512 with a password, else 2513. `unused` is sent nowhere.
    int UpdateCredential(const std::string& userName, int credentialType, const std::string& token,
                         const std::string& password, const std::string& contactAddress,
                         const std::string& unused, const ZephraRequest* bound = nullptr);
    // POST /TYPE:USER/password, no fields.
    int ResetPassword(const std::string& userName, int credentialType, const ZephraRequest* bound = nullptr);
    // POST /users/me/credentials: credential ("TYPE:USER" as one value),
    // password, access_token, if_exists.
    int LinkCredential(const std::string& userName, const std::string& password, int credentialType,
                       const std::string& token, const std::string& ifExists,
                       const ZephraRequest* bound = nullptr);
    // POST /users/me/credentials/TYPE:USER/unlink: credential, access_token.
    int UnlinkCredential(int credentialType, const std::string& userName, const std::string& token,
                         const ZephraRequest* bound = nullptr);
    // POST /me/permissions: username, access_token, credential_type (the
    // type's name), scope.
    int SetPermissions(const std::string& userName, int credentialType, const std::string& token,
                       const std::string& scope, const ZephraRequest* bound = nullptr);
    // POST /encrypt_token: access_token, nonce; the body as a block from the
    // C heap the caller frees.
    int EncryptToken(const std::string& token, const std::string& nonce, char** bytes, std::int32_t* length,
                     const ZephraRequest* bound = nullptr);
    // POST /authorize: grant_type, refresh_token, scope; the answer text (an
    // HTTP error's status in decimal).
    int RefreshAccessToken(std::string& out, const std::string& grantType, const std::string& refreshToken,
                           const std::string& scope, const ZephraRequest* bound = nullptr);
    // POST /games/mygame/alias: access_token; the answer text.
    int CreateAlias(std::string& out, const std::string& token, const ZephraRequest* bound = nullptr);
    // GET /games/mygame/alias/ALIAS (the alias URL-encoded; both left out
    // when empty): access_token; the answer text.
    int GetAlias(std::string& out, const std::string& alias, const std::string& token,
                 const ZephraRequest* bound = nullptr);
    // GET /users/me/approvals/TYPE/set: access_token, granted=False.
    int SetApproval(const std::string& token, const std::string& approvalType,
                    const ZephraRequest* bound = nullptr);
    // POST /users/me/approvals/TYPE/request: access_token, recipient.
    int RequestApproval(const std::string& token, const std::string& recipient,
                        const std::string& approvalType, const ZephraRequest* bound = nullptr);
    // GET /users/me: access_token; the body as a block from the C heap.
    int GetUserInfo(char** bytes, std::int32_t* length, const std::string& token,
                    const ZephraRequest* bound = nullptr);

    // "/TYPE:USER" as the paths name a credential.
    static std::string CredentialPath(int credentialType, const std::string& userName);

    // What an authorization asks for, with the type's record (null: none):
    // `list` and `text` get the scope text's words (split at single spaces,
    // empty ones dropped), then, when a word is not active, every active
    // scope in order and every expired one not listed yet. True, with only
    // the words listed, when every word is active: nothing to ask.
    static bool PlanScopes(const CorvaleToken* record, const std::string& scope,
                           std::vector<std::string>& list, std::string& text);
    // Reads an authorization answer into `token`: "access_token" and
    // "token_type" (empty unless texts), "refresh_token" when a text,
    // "approvals" when an object. False, `token` untouched, unless the
    // answer is a JSON object.
    static bool ReadAuthorizationAnswer(const std::string& body, CorvaleToken& token);

private:
    std::string AuthorizationParameters(const std::string& userName, const std::string& password,
                                        int credentialType, const std::string& scope,
                                        const std::string& deviceDescription, bool tokenOnly,
                                        const std::string& forUserName, int forCredentialType) const;

    ovwebtools::Mutex m_exchangeLock;
    ovwebtools::Mutex m_ownRecordLock;
    ovwebtools::Mutex& m_recordLock;
    std::map<int, CorvaleToken> m_tokens;
};

}  // namespace zephra
