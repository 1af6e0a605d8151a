#pragma once
// The authentication service's facade ("auth", manager slot 10, operations
// 2501-2524): the player's logins, one per credential type in the client's
// login map, checked with the service; and the access tokens every service
// needs, cached per credential type by the manager (Corvale.h). The device
// credential (type 16, from the initialisation) is always logged in and is
// what type 16 authorizes with; Logout(16) drops only its token.
//
// Login (2501): the request style replaces the type's login only once the
// service accepted the new one and leaves its token alone; the argument
// style logs the type out at once (login and token gone before anything is
// sent, also when queued), so a failed login leaves it logged out.
// Authorize (2502): the type must be logged in (-19; the argument style
// answers that before queueing, without a callback). Authenticate (2508)
// only asks the service.
//
// The other operations (Zephra_CorvaleAccounts.cpp,
// Zephra_CorvaleDevices.cpp, Zephra_CorvaleTokens.cpp) make one request of
// the service each, most with a token the token steps obtain for their scope
// ("auth", "auth_credentials", "approval_grant", "approval_mail"): accounts
// and credentials, the account records and the two reports made from them
// (AccountRecords.h), the device, grants, aliases, approvals, and tokens
// asked for, refreshed and encrypted outside the cache. Where an operation
// names a login check, the argument style answers -19 for that type before
// queueing.
//
// Every login map and token record read and write takes the client's
// credential lock. Passwords, tokens and encrypted tokens are never logged.

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>

#include "lib/zephra/source/AccountRecords.h"
#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {

class Corvale;

class Zephra_Corvale : public ZephraFacade {
public:
    enum : int {
        kLogin = 2501,
        kAuthorize = 2502,
        kRequestAccessToken = 2503,
        kRequestAccessTokenForCredentials = 2504,
        kGetDistinctAccounts = 2505,
        kGetCredentialConflicts = 2506,
        kGetUserInfo = 2507,
        kAuthenticate = 2508,
        kRegisterDevice = 2509,
        kCreateAccount = 2511,
        kChangePassword = 2512,
        kChangeContactAddress = 2513,
        kResetPassword = 2514,
        kLinkCredential = 2515,
        kUnlinkCredential = 2516,
        kSetPermissions = 2517,
        kEncryptToken = 2518,
        kRefreshAccessToken = 2520,
        kCreateAlias = 2521,
        kGetAlias = 2522,
        kSetApproval = 2523,
        kRequestApproval = 2524,
        kNoManager = -303,
    };
    static constexpr const char* kNotInitializedText = "Zephra not Initialized";

    explicit Zephra_Corvale(Zephra& client);

    // "accountType" int, "username" and "password" strings, all mandatory.
    int Login(ZephraRequest* request);
    int Login(int credentialType, const std::string& userName, const std::string& password, bool async,
              OperationCallback callback, void* callerData);
    // "accountType" int and "scope" string, mandatory; "for_username" string
    // and "for_credential_type" int, optional (the latter 16 when absent).
    int Authorize(ZephraRequest* request);
    int Authorize(const std::string& scope, int credentialType, bool async, OperationCallback callback,
                  void* callerData);
    // "username" and "password" strings and "credential_type" int, mandatory.
    int Authenticate(ZephraRequest* request);
    int Authenticate(const std::string& userName, const std::string& password, int credentialType, bool async,
                     OperationCallback callback, void* callerData);

    // Accounts and credentials. No token: CreateAccount ("username",
    // "password", "contact_address", "language" strings, "credential_type"
    // int), ResetPassword ("username" string, "accountType" int).
    int CreateAccount(ZephraRequest* request);
    int CreateAccount(const std::string& userName, int credentialType, const std::string& password,
                      const std::string& contactAddress, const std::string& language, bool async,
                      OperationCallback callback, void* callerData);
    int ResetPassword(ZephraRequest* request);
    int ResetPassword(const std::string& userName, int credentialType, bool async, OperationCallback callback,
                      void* callerData);
    // "auth_credentials" for "accountType", whose logged-in user name the
    // path names (login check): ChangePassword ("new_password"; a success
    // becomes the type's stored password, so later authorizations send it),
    // ChangeContactAddress ("new_contact_address", "new_contact_address_type",
    // the latter checked and queued but sent nowhere).
    int ChangePassword(ZephraRequest* request);
    int ChangePassword(int credentialType, const std::string& newPassword, bool async,
                       OperationCallback callback, void* callerData);
    int ChangeContactAddress(ZephraRequest* request);
    int ChangeContactAddress(int credentialType, const std::string& newContactAddress,
                             const std::string& newContactAddressType, bool async, OperationCallback callback,
                             void* callerData);
    // "auth" for the account that gains or loses the credential (login
    // check): LinkCredential ("username", "password", "if_exists" strings,
    // "credential_type" and "credentialsToLinkTo" ints),
    // UnlinkCredential ("account_type", "credential_type" ints,
    // "credential_username" string).
    int LinkCredential(ZephraRequest* request);
    int LinkCredential(const std::string& userName, const std::string& password, int credentialType,
                       int credentialsToLinkTo, const std::string& ifExists, bool async,
                       OperationCallback callback, void* callerData);
    int UnlinkCredential(ZephraRequest* request);
    int UnlinkCredential(int accountType, int credentialType, const std::string& credentialUserName,
                         bool async, OperationCallback callback, void* callerData);
    // The record of a credential, parsed into `list` (type 8; -12 when it is
    // not JSON): with the type's cached "auth" token for its logged-in user
    // name, else with a bare token asked for with this login.
    int GetUserInfo(int credentialType, const std::string& userName, const std::string& password,
                    ResponseList* list, bool async, OperationCallback callback, void* callerData);
    // One item: the logged-in credentials (types 0-16), one per account.
    int GetDistinctAccounts(ResponseList* list, bool async, OperationCallback callback, void* callerData);
    // The credential types the account of the logged-in `credentialType1`
    // shares with that of the second login (-19 before queueing when the
    // first is not logged in): -235 with the pairs, 0 without, -234, -233.
    int GetCredentialConflicts(int credentialType1, int credentialType2, const std::string& userName2,
                               const std::string& password2, ResponseList* list, bool async,
                               OperationCallback callback, void* callerData);

    // Devices, grants, aliases, approvals, each with a token for "auth"
    // unless said. RegisterDevice: "model", "carrier", "country", "language"
    // optional strings (an absent or null one is not sent). SetPermissions:
    // the credential "credential_type":"username" gets "scope", with the
    // token of "credentialsToLinkTo" (login check on "credential_type").
    // CreateAlias ("accountType", "alias" checked, not sent) and GetAlias
    // ("accountType", "alias"): the answer text. SetApproval ("accountType",
    // "type"; "approval_grant", "granted" always "False"), RequestApproval
    // ("accountType", "recipient", "type"; "approval_mail"): request style only.
    int RegisterDevice(ZephraRequest* request);
    int RegisterDevice(int credentialType, const std::string& model, const std::string& carrier,
                       const std::string& country, const std::string& language, bool async,
                       OperationCallback callback, void* callerData);
    int SetPermissions(ZephraRequest* request);
    int SetPermissions(const std::string& userName, int credentialType, int credentialsToLinkTo,
                       const std::string& scopes, bool async, OperationCallback callback, void* callerData);
    int CreateAlias(ZephraRequest* request);
    int CreateAlias(int credentialType, std::string* answer, bool async, OperationCallback callback,
                    void* callerData);
    int GetAlias(ZephraRequest* request);
    int GetAlias(int credentialType, std::string* answer, const std::string& alias, bool async,
                 OperationCallback callback, void* callerData);
    int SetApproval(ZephraRequest* request);
    int RequestApproval(ZephraRequest* request);

    // Tokens outside the cache, which they neither read nor change.
    // RequestAccessToken: the bare token for the scope text as it is, with
    // the type's login (the request style takes Authorize's parameters);
    // RequestAccessTokenForCredentials: with the login given (-22 when the
    // user name, password or scope is empty; no login needed).
    // RefreshAccessToken ("refresh_token", optional "scope"): the answer
    // text; the grant sent is always "refresh_token". EncryptToken
    // ("access_token", optional "nonce"; queued as "token" and "nonce"): the
    // answer's bytes, a block from the C heap the caller frees (-22 without
    // both outputs). No login check but RequestAccessToken's.
    int RequestAccessToken(ZephraRequest* request);
    int RequestAccessToken(std::string* token, const std::string& scope, int credentialType, bool async,
                           OperationCallback callback, void* callerData);
    int RequestAccessTokenForCredentials(std::string* token, const std::string& scope, int credentialType,
                                         const std::string& userName, const std::string& password, bool async,
                                         OperationCallback callback, void* callerData);
    int RefreshAccessToken(ZephraRequest* request);
    int RefreshAccessToken(std::string* answer, const std::string& grantType, const std::string& refreshToken,
                           const std::string& scope, bool async, OperationCallback callback,
                           void* callerData);
    int EncryptToken(ZephraRequest* request);
    int EncryptToken(const std::string& token, const std::string& nonce, char** bytes, int* length,
                     bool async, OperationCallback callback, void* callerData);

    // Direct, on the caller's thread. The token text, for callers that print
    // it: "Zephra not Initialized" before initialisation, "Token NOT
    // Available" without manager or record. Token steps use GetCachedToken.
    std::string GetCorvaleToken(int credentialType);
    // 0 with the token; -21; -303 before the manager exists; 404 without a
    // record (`token` untouched).
    int GetCachedToken(int credentialType, std::string& token);
    // Always for type 16; otherwise whether the login map holds the type.
    bool HasLoginCredentials(int credentialType);
    // The type's login and token record go; nothing is sent.
    void Logout(int credentialType);

    // The manager, or null.
    Corvale* GetCorvale();

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;

private:
    using ManagerCall = std::function<int(Corvale& manager, const std::string& token)>;

    // The type's login and the manager's authorization with it.
    int AuthorizeType(int credentialType, const std::string& scope, const std::string& forUserName,
                      int forCredentialType, const ZephraRequest* bound);
    // The request style's authorization steps under `operationCode` (checks,
    // queueing, start step, login check), then the login and the for user
    // of the request. False with the code to return (stored) in `result`.
    bool BeginAuthorization(ZephraRequest* request, int operationCode, Zephra::LoginCredentials_struct& login,
                            std::string& forUserName, int& forCredentialType, int& result);
    // The bodies once the checks passed: `call` with the manager and the
    // token, the request style's for `scope` (the result stored), the
    // argument style's for the type and `scope`; WithManager without token,
    // after the start step.
    int WithRequestToken(ZephraRequest* request, const char* scope, const ManagerCall& call);
    int WithScopeToken(int credentialType, const char* scope, const ManagerCall& call);
    int WithManager(const ManagerCall& call);
    // The token GetUserInfo reads a record with.
    int UserInfoToken(int credentialType, const std::string& userName, const std::string& password,
                      std::string& token);
    // The bodies of ChangePassword and ChangeContactAddress once checked:
    // the request style's, the argument style's.
    int SendCredentialUpdate(ZephraRequest* request, const std::string& password,
                             const std::string& contactAddress, const std::string& contactAddressType);
    int SendCredentialUpdate(int credentialType, const std::string& password,
                             const std::string& contactAddress, const std::string& contactAddressType);
};

}  // namespace zephra
