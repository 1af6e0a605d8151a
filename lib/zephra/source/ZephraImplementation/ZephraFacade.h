#pragma once
// What every service facade shares. The game calls facades, never service
// managers. Each operation exists in two styles over one synchronous body:
//
// - request style: one ZephraRequest whose named JSON parameters are the
//   arguments. The client must be initialised (-21, stored on the request);
//   every parameter is checked (-22 when a mandatory one is absent, null or of
//   another JSON type, or an optional one is of another type); an
//   asynchronous request is queued as a copy on the pool (0), whose worker
//   runs the same operation again; otherwise the body runs and stores result
//   code and response on the request.
// - argument style: explicit arguments and output pointers, then an async
//   flag, a callback and caller data. -21 before initialisation and -19 for a
//   credential type not logged in (operations that need a token) come at
//   once, without a callback; an async call queues an AsyncRequestImpl (0)
//   and calls back (operation code, an empty text, result, caller data) once
//   it ran or was cancelled (606). The caller's output objects must outlive
//   the callback. A synchronous call makes no callback.
//
// Every body starts with the start step (the manager exists: located and
// made at the first operation, reused afterwards wherever the locator moves
// the service; -1 when it cannot be located), then, for operations that
// need one, the token step with the operation's scope. A body blocks until
// the client's tick completed its request: never call one synchronously on
// the tick's thread.
//
// Locks: the client's start lock of the service, then the facade lock
// (start step); the facade lock alone (cancel-all, and the client's tick and
// cancel-all for this service index). Callbacks of cancelled queued
// operations run on the cancelling thread with no facade lock held.

#include <json/value.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/OperationCallback.h"
#include "webtools/Mutex.h"

namespace zephra {

class BaseJSONServiceResponse;
class Zephra;
class ZephraRequest;
struct AsyncRequestImpl;

class ZephraFacade {
public:
    struct Service {
        int index;           // the client's manager slot
        const char* key;     // the locator's key
        int locateCode;      // the locate of `key`, cancelled while there is no manager
        int operationGroup;  // the pool's group of its operations
    };
    // The facades' services. The locator's facade has none of its own: its
    // manager (slot 11) comes with the initialisation, its group is 3000.
    static constexpr Service kAuthService{10, "auth", 3006, 2500};
    static constexpr Service kStorageService{1, "storage", 3007, 1000};
    static constexpr Service kMessageService{2, "message", 3008, 3500};
    static constexpr Service kFeedsService{3, "feeds", 3009, 1500};
    static constexpr Service kSocialService{5, "social", 3011, 4000};
    static constexpr Service kAssetService{6, "asset", 3012, 4500};
    static constexpr Service kConfigService{12, "config", 3016, 6500};

    // One parameter of a request-style operation: its name, the JSON type
    // it must have (Json::intValue, Json::stringValue, ...), mandatory or not.
    struct Parameter {
        const char* name;
        int type;
        bool mandatory;
    };

    ZephraFacade(Zephra& client, const Service& service);
    virtual ~ZephraFacade() = default;
    ZephraFacade(const ZephraFacade&) = delete;
    ZephraFacade& operator=(const ZephraFacade&) = delete;

    ovwebtools::Mutex& GetLock() { return m_lock; }
    const Service& GetService() const { return m_service; }

    // The manager exists: 0, -1 (not located, no manager) or -21.
    int StartService();
    // The access token for the request's "accountType" and `scope`: the
    // request's own token when it carries one (no authorization); else
    // "accountType" is checked (-22) and must be logged in (-19, nothing
    // sent), "scope" is set on the request, the type is authorized (its code
    // on failure) and the token read (-19 when gone meanwhile). 0 with
    // `token` set. -21 before initialisation (stored).
    int GetRequestToken(ZephraRequest* request, const std::string& scope, std::string& token);
    // Start step, then the authorization of the request's "accountType" for
    // its "scope".
    int AuthorizeScopeRequest(ZephraRequest* request);
    // -21, -19 (not logged in: nothing sent), the start step's code, or the
    // authorization's; read the token afterwards with GetAuthorizedToken.
    int AuthorizeScope(int credentialType, const std::string& scope);
    // The token the last authorization of the type left: 0 with `token`
    // set, -21, or -19 when there is none (never an error text as a token).
    int GetAuthorizedToken(int credentialType, std::string& token);
    // AuthorizeScope, then GetAuthorizedToken: the argument style's token step.
    int GetScopeToken(int credentialType, const std::string& scope, std::string& token);
    // The request style's first steps, the same for every operation: -21
    // (stored) before initialisation, every parameter checked (-22 stored
    // when one fails), an asynchronous request queued as a copy with
    // `operationCode`. True when the body is to run now; false with the code
    // to return in `result`.
    static bool BeginRequestStyle(Zephra& client, ZephraRequest* request, int operationCode,
                                  std::initializer_list<Parameter> parameters, int& result);
    static bool BeginRequestStyle(Zephra& client, ZephraRequest* request, int operationCode,
                                  const std::vector<Parameter>& parameters, int& result);

    // Mode 1: the service's queued operations in the pool and its manager's
    // queued requests answer 606; both modes abort its running requests.
    // Before the manager exists only the pending locate of the service is
    // cancelled. 0, or -21 before initialisation.
    int CancelAllRequests(int mode);

protected:
    // The service's manager for the located address.
    virtual std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) = 0;
    // The manager, or null; takes the facade lock.
    BaseServiceManager* GetManager();
    // BeginRequestStyle, then the start step (its failure stored).
    bool BeginRequest(ZephraRequest* request, int operationCode, std::initializer_list<Parameter> parameters,
                      int& result);
    // The caller's output objects a queued operation writes.
    struct TaskOutputs {
        std::vector<BaseJSONServiceResponse>* list = nullptr;
        std::string* text = nullptr;
        char** bytes = nullptr;
        std::int32_t* length = nullptr;
    };
    // Queues an argument-style operation: its arguments under the request
    // style's names, and the caller's body and length outputs when it reads.
    int QueueTask(int operationCode, Json::Value parameters, OperationCallback callback, void* callerData,
                  char** body = nullptr, std::int32_t* length = nullptr);
    int QueueTask(int operationCode, Json::Value parameters, OperationCallback callback, void* callerData,
                  const TaskOutputs& outputs);
    // Queues a task made by the operation (other outputs, the caller's
    // bytes); the pool owns `task` from here.
    int QueueTask(AsyncRequestImpl* task);
    // A queued operation's parameters: one member per argument.
    static Json::Value TaskParameters(std::initializer_list<std::pair<const char*, Json::Value>> members);
    // The result stored on the request, and returned.
    static int Store(ZephraRequest* request, int result);
    // A body from the C heap as the request's bytes (freed), and `status`
    // as its result.
    static int StoreBody(ZephraRequest* request, char* bytes, std::int32_t length, int status);
    // A request parameter checked already: its value, or `absent` (an empty
    // text) when it is absent or null.
    static int OptionalInt(ZephraRequest* request, const char* name, int absent);
    static unsigned int OptionalUnsigned(ZephraRequest* request, const char* name, unsigned int absent);
    static bool OptionalBool(ZephraRequest* request, const char* name, bool absent);
    static std::string OptionalText(ZephraRequest* request, const char* name);

    Zephra& m_client;

private:
    const Service m_service;
    ovwebtools::Mutex m_lock;
};

}  // namespace zephra
