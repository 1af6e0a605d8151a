#pragma once
// The service locator's facade (manager slot 11, made by the client's
// initialisation; operations 3001-3003): the address of a named service,
// located for a credential type or not, and the server's time. It has no
// start or token step. Results and failures are the manager's (Quorrel.h):
// -3 for an empty key, -4 before the bootstrap answer (3001 leaves the time
// untouched then), request statuses; -21 before initialisation, -22 for
// request parameters of the wrong JSON type.
//
// A queued 3002 or 3003 calls back with the locate code of its key (3006 to
// 3018, 0 for an unknown key), not its own, so the callback knows which
// service it located; the address is in the caller's text. The client's
// re-location of its managers relies on that.

#include <cstdint>
#include <string>

#include "lib/zephra/source/OperationCallback.h"
#include "webtools/Mutex.h"

namespace zephra {

class Quorrel;
class Zephra;
class ZephraRequest;

class Zephra_Quorrel {
public:
    enum : int {
        kServerTime = 3001,
        kServiceUrl = 3002,
        kServiceUrlForAccount = 3003,
        kOperationGroup = 3000,
    };

    explicit Zephra_Quorrel(Zephra& client);
    Zephra_Quorrel(const Zephra_Quorrel&) = delete;
    Zephra_Quorrel& operator=(const Zephra_Quorrel&) = delete;

    // Also the client's lock of service index 11.
    ovwebtools::Mutex& GetLock() { return m_lock; }

    // No parameters; the time as the integer response (0 when not read).
    int GetServerTime(ZephraRequest* request);
    int GetServerTime(std::int32_t* time, bool async, OperationCallback callback, void* callerData);
    // "serviceName" string, mandatory; "accountType" signed integer,
    // optional (located for that credential type when given); the address
    // as the text response (empty when none).
    int GetServiceUrl(ZephraRequest* request);
    int GetServiceUrl(const std::string& serviceKey, std::string* address, bool async,
                      OperationCallback callback, void* callerData);
    int GetServiceUrlForAccount(int credentialType, const std::string& serviceKey, std::string* address,
                                bool async, OperationCallback callback, void* callerData);
    // Goes on while the client initialises (the bootstrap request is the
    // locator's); -21 when it is neither initialised nor initialising.
    int CancelAllRequests(int mode);

private:
    Quorrel* GetQuorrel();
    // 3002 or 3003 in the argument style.
    int Locate(int operationCode, int credentialType, const std::string& serviceKey, std::string* address,
               bool async, OperationCallback callback, void* callerData);

    Zephra& m_client;
    ovwebtools::Mutex m_lock;
};

}  // namespace zephra
