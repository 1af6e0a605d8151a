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
// Every login map and token record read and write takes the client's
// credential lock. Passwords and tokens are never logged.

#include <json/value.h>

#include <memory>
#include <string>

#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {

class Corvale;

class Zephra_Corvale : public ZephraFacade {
public:
    enum : int {
        kLogin = 2501,
        kAuthorize = 2502,
        kAuthenticate = 2508,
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
    // The type's login and the manager's authorization with it.
    int AuthorizeType(int credentialType, const std::string& scope, const std::string& forUserName,
                      int forCredentialType, const ZephraRequest* bound);
};

}  // namespace zephra
