#pragma once
// The messaging service's facade ("message", manager slot 2, scope
// "message"), request style only, queued when asynchronous. Every operation
// takes "accountType" (signed int) for its token and "transport" (signed
// int, 0-6, Plinket.h).
//
// RegisterEndpoint (3501): "endpoint" string. UnregisterEndpoint (3502).
// SendMessageToUser (3503): the message set on the request (SetMessage),
// to "credential_type" (signed int) ":" "username" (string); optional
// "replace_label" (string), "delay" (signed int, seconds), "payload" (any
// JSON) and "message_id" (string: the sender's id of the send, so that a
// retry is kept once). GetMessages (3505): optional "delete" (boolean: the service removes
// what it answered); the answer as a list, one item of type
// kMessageResponseType per message (-12 when it is not JSON).
// DeleteMessages (3506): "ids" (string: the fetched messages' ids,
// comma-separated), deleted once the game kept what they gave.
//
// A missing or mistyped parameter, a transport outside 0-6, a credential type
// without a name or a send without a message answer -22 without sending.

#include <initializer_list>
#include <memory>
#include <string>

#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {

class Plinket;

class Zephra_Plinket : public ZephraFacade {
public:
    enum : int {
        kRegisterEndpoint = 3501,
        kUnregisterEndpoint = 3502,
        kSendMessageToUser = 3503,
        kGetMessages = 3505,
        kDeleteMessages = 3506,
        kMessageResponseType = 2,
    };
    static constexpr const char* kScope = "message";

    explicit Zephra_Plinket(Zephra& client);

    int RegisterEndpoint(ZephraRequest* request);
    int UnregisterEndpoint(ZephraRequest* request);
    int SendMessageToUser(ZephraRequest* request);
    int GetMessages(ZephraRequest* request);
    int DeleteMessages(ZephraRequest* request);

    // The manager, or null.
    Plinket* GetPlinket();

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;

private:
    // The request style's first steps, then the transport's range (and for
    // a send its message and credential type), the start and the token
    // steps. True when the call is to be made, with `token` and `manager`;
    // false with the code to return (stored) in `result`.
    bool Begin(ZephraRequest* request, int operationCode, std::initializer_list<Parameter> parameters,
               std::string& token, Plinket*& manager, int& result);
};

}  // namespace zephra
