#pragma once
// The authentication service's manager: the password grant ("/authorize")
// behind every access token, with the token cache that authorizations go
// through, and the credential check ("/TYPE:USER/authenticate").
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
        kAuthenticateCode = 2508,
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
