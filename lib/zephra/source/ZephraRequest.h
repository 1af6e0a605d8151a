#pragma once
// The request handle of the online client. A caller fills named JSON
// parameters, optionally marks the request asynchronous with a callback, and
// hands it to a service operation, which runs it at once or queues a copy for
// the worker pool. Every copy of a handle shares one record (parameters,
// response, flags, id, priority) under a reference count; the callbacks and
// the response-list destination belong to each handle and are copied with it.
// Parameters and response are not locked: the caller fills the request before
// handing it over and reads the response after its callback has fired.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/OperationCallback.h"

namespace zephra {

class BaseJSONServiceResponse;
struct PlinketBaseMessage;
struct ZephraRequestData;

class ZephraRequest {
public:
    // The completion of the request style: called with a copy of the request.
    using RequestCallback = std::function<void(ZephraRequest)>;

    enum ResponseState : std::int32_t {
        kNoResponse = 0,
        kResponseList = 1,
        kResponseBytes = 2,
        kResponseText = 3,
        kResponseInteger = 4,
    };
    enum : int {
        kNotRun = -1000,  // the response code until the request has run
        kInvalidParameter = -22,
        kNoSuchResponse = -300,
        kNoCallback = -301,
        kCancelled = 606,
    };

    // A new record: response code -1000, valid, synchronous, priority 50, and
    // the next request id of the process (the first is 1).
    ZephraRequest();
    ZephraRequest(const ZephraRequest& other);
    ZephraRequest& operator=(const ZephraRequest& other);
    // The last handle of a record frees it with all it owns.
    ~ZephraRequest();

    // Parameters. Both accessors add an absent name as null.
    Json::Value& operator[](const std::string& name);
    Json::Value GetParameter(const char* name);
    // 0 when the parameter is non-null and of exactly this JSON type (1 int,
    // 2 unsigned, 4 string, 5 boolean, 6 array, ...); otherwise -22: the
    // request turns invalid for good and its response code becomes -22.
    int ValidateMandatoryParam(const std::string& name, int jsonType);
    // As above, but an absent or null parameter passes too.
    int ValidateOptionalParam(const std::string& name, int jsonType);
    bool IsValid() const;
    // Extra query fields the service appends as "&" key "=" value.
    void SetAdditionalParameters(const std::map<std::string, std::string>& fields);
    void GetAdditionalParameters(std::map<std::string, std::string>& fields) const;
    // Stores a copy of the message, replacing any earlier one.
    void SetMessage(const PlinketBaseMessage& message);
    // The stored message, or null.
    PlinketBaseMessage* GetMessage() const;
    // A token the caller already holds: operations that need one use it as
    // it is instead of authorizing. Empty unless set.
    std::string GetAccessToken() const;
    void SetAccessToken(const std::string& token);

    // Marks the request asynchronous with this handle's callback and the
    // record's caller data; the null form clears both of this handle's callbacks.
    void SetRunAsynchronous(RequestCallback callback, void* callerData);
    void SetRunAsynchronous(OperationCallback callback, void* callerData);
    void SetRunAsynchronous(std::nullptr_t, void* callerData);
    void SetAsynchronous(bool asynchronous);
    bool IsAsynchronous() const;
    void* GetCallerData() const;
    void SetOperationCode(std::int32_t operationCode);
    std::int32_t GetOperationCode() const;
    std::int64_t GetRequestId() const;
    // "<id>_<address>": the same for every copy of one request, different
    // between requests.
    std::string GetRequestIdString() const;
    // The queue priority: higher starts first (50 unless set).
    std::int32_t GetPriority() const;
    void SetPriority(std::int32_t priority);
    // A cancelled request is not run; its completion reports 606. Every copy
    // sees the flag.
    bool IsCancelled() const;
    void Cancel();
    // Fires this handle's completion: the operation callback if set (with an
    // empty text; the cancelled flag is not looked at), otherwise a set
    // cancelled flag becomes response code 606 and the request callback gets
    // a copy of the request. -301 when there is no callback, else 0.
    int TriggerCallback();

    // Response.
    void SetResponseCode(std::int32_t code);
    std::int32_t GetResponseCode() const;
    // Raw bytes, copied; not zero-terminated.
    void SetResponse(const void* bytes, const std::int32_t& length);
    void SetResponse(const std::string& text);
    // Also copied to this handle's list destination, when set.
    void SetResponse(const std::vector<BaseJSONServiceResponse>& list);
    void SetResponse(std::int32_t value);
    void SetResponseListDestination(std::vector<BaseJSONServiceResponse>* destination);
    std::int32_t GetResponseState() const;
    // A text or byte response as text (all bytes); -300 for any other.
    int GetResponseText(std::string& text) const;
    // The record's bytes (valid while the record lives); -300 unless bytes.
    int GetResponseBytes(const char*& bytes, std::int32_t& length) const;
    int GetResponseList(std::vector<BaseJSONServiceResponse>& list) const;
    std::int32_t GetIntegerResponse() const;

    // Starts the process's request ids again from 1.
    static void ResetRequestIdsForTests();

private:
    void Release();

    ZephraRequestData* m_data;
    RequestCallback m_requestCallback;
    OperationCallback m_operationCallback = nullptr;
    std::vector<BaseJSONServiceResponse>* m_listDestination = nullptr;
};

}  // namespace zephra
