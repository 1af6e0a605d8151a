#include "lib/zephra/source/ZephraImplementation/Zephra_Plinket.h"

#include <json/value.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/Plinket.h"
#include "lib/zephra/source/PlinketBaseMessage.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr int kInvalid = Plinket::kInvalidArgument;

}  // namespace

Zephra_Plinket::Zephra_Plinket(Zephra& client) : ZephraFacade(client, kMessageService) {}

std::unique_ptr<BaseServiceManager> Zephra_Plinket::MakeManager(const std::string& address) {
    return std::make_unique<Plinket>(address, m_client.GetClientId(), m_client.GetEnvironment());
}

Plinket* Zephra_Plinket::GetPlinket() {
    return static_cast<Plinket*>(GetManager());
}

bool Zephra_Plinket::Begin(ZephraRequest* request, int operationCode,
                           std::initializer_list<Parameter> parameters, std::string& token, Plinket*& manager,
                           int& result) {
    if (!BeginRequestStyle(m_client, request, operationCode, parameters, result)) return false;
    // Refused before the start step, so nothing is sent.
    bool valid = Plinket::TransportName(request->GetParameter("transport").asInt()) != nullptr;
    if (operationCode == kSendMessageToUser)
        valid = valid && request->GetMessage() != nullptr &&
                !BaseServiceManager::CredentialsToString(request->GetParameter("credential_type").asInt())
                     .empty();
    result = valid ? StartService() : kInvalid;
    if (result == 0) result = GetRequestToken(request, kScope, token);
    manager = GetPlinket();
    if (result == 0 && manager == nullptr) result = -1;
    if (result == 0) return true;
    Store(request, result);
    return false;
}

int Zephra_Plinket::RegisterEndpoint(ZephraRequest* request) {
    std::string token;
    Plinket* manager = nullptr;
    int result = 0;
    if (!Begin(request, kRegisterEndpoint,
               {{"endpoint", Json::stringValue, true}, {"transport", Json::intValue, true}}, token, manager,
               result))
        return result;
    return Store(request, manager->RegisterEndpoint(token, request->GetParameter("transport").asInt(),
                                                    request->GetParameter("endpoint").asString(), request));
}

int Zephra_Plinket::UnregisterEndpoint(ZephraRequest* request) {
    std::string token;
    Plinket* manager = nullptr;
    int result = 0;
    if (!Begin(request, kUnregisterEndpoint, {{"transport", Json::intValue, true}}, token, manager, result))
        return result;
    return Store(request,
                 manager->UnregisterEndpoint(token, request->GetParameter("transport").asInt(), request));
}

int Zephra_Plinket::SendMessageToUser(ZephraRequest* request) {
    std::string token;
    Plinket* manager = nullptr;
    int result = 0;
    if (!Begin(request, kSendMessageToUser,
               {{"transport", Json::intValue, true},
                {"username", Json::stringValue, true},
                {"credential_type", Json::intValue, true},
                {"replace_label", Json::stringValue, false},
                {"delay", Json::intValue, false},
                {"message_id", Json::stringValue, false}},
               token, manager, result))
        return result;
    const Json::Value label = request->GetParameter("replace_label");
    const Json::Value delay = request->GetParameter("delay");
    const Json::Value id = request->GetParameter("message_id");
    return Store(request,
                 manager->SendMessageToUser(
                     token, request->GetParameter("transport").asInt(),
                     request->GetParameter("credential_type").asInt(),
                     request->GetParameter("username").asString(), *request->GetMessage(),
                     label.isNull() ? std::string() : label.asString(), delay.isNull() ? 0 : delay.asInt(),
                     request->GetParameter("payload"), id.isNull() ? std::string() : id.asString(), request));
}

int Zephra_Plinket::GetMessages(ZephraRequest* request) {
    std::string token;
    Plinket* manager = nullptr;
    int result = 0;
    if (!Begin(request, kGetMessages,
               {{"transport", Json::intValue, true}, {"delete", Json::booleanValue, false}}, token, manager,
               result))
        return result;
    const Json::Value remove = request->GetParameter("delete");
    char* body = nullptr;
    int length = 0;
    result = manager->GetMessages(token, request->GetParameter("transport").asInt(),
                                  !remove.isNull() && remove.asBool(), &body, &length, request);
    std::vector<BaseJSONServiceResponse> items;
    if (result == 0)
        result = BaseServiceManager::ParseMessages(body, static_cast<std::size_t>(length), items,
                                                   kMessageResponseType);
    std::free(body);
    request->SetResponse(items);
    return Store(request, result);
}

int Zephra_Plinket::DeleteMessages(ZephraRequest* request) {
    std::string token;
    Plinket* manager = nullptr;
    int result = 0;
    if (!Begin(request, kDeleteMessages,
               {{"transport", Json::intValue, true}, {"ids", Json::stringValue, true}}, token, manager,
               result))
        return result;
    return Store(request, manager->DeleteMessages(token, request->GetParameter("transport").asInt(),
                                                  request->GetParameter("ids").asString(), request));
}

}  // namespace zephra
