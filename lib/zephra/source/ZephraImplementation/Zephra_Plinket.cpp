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

int Zephra_Plinket::Prepare(ZephraRequest* request, std::string& token, Plinket*& manager) {
    // Refused before the start step, so nothing is sent.
    if (Plinket::TransportName(request->GetParameter("transport").asInt()) == nullptr)
        return Store(request, kInvalid);
    const int started = StartService();
    if (started != 0) return Store(request, started);
    const int tokened = GetRequestToken(request, kScope, token);
    if (tokened != 0) return Store(request, tokened);
    manager = GetPlinket();
    return manager != nullptr ? 0 : Store(request, -1);
}

int Zephra_Plinket::RegisterEndpoint(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kRegisterEndpoint,
                           {{"endpoint", Json::stringValue, true}, {"transport", Json::intValue, true}},
                           begun))
        return begun;
    std::string token;
    Plinket* manager = nullptr;
    const int prepared = Prepare(request, token, manager);
    if (prepared != 0) return prepared;
    return Store(request, manager->RegisterEndpoint(token, request->GetParameter("transport").asInt(),
                                                    request->GetParameter("endpoint").asString(), request));
}

int Zephra_Plinket::UnregisterEndpoint(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kUnregisterEndpoint, {{"transport", Json::intValue, true}},
                           begun))
        return begun;
    std::string token;
    Plinket* manager = nullptr;
    const int prepared = Prepare(request, token, manager);
    if (prepared != 0) return prepared;
    return Store(request,
                 manager->UnregisterEndpoint(token, request->GetParameter("transport").asInt(), request));
}

int Zephra_Plinket::SendMessageToUser(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kSendMessageToUser,
                           {{"transport", Json::intValue, true},
                            {"username", Json::stringValue, true},
                            {"credential_type", Json::intValue, true},
                            {"replace_label", Json::stringValue, false},
                            {"delay", Json::intValue, false}},
                           begun))
        return begun;
    const PlinketBaseMessage* message = request->GetMessage();
    const int credentialType = request->GetParameter("credential_type").asInt();
    if (message == nullptr || BaseServiceManager::CredentialsToString(credentialType).empty())
        return Store(request, kInvalid);
    std::string token;
    Plinket* manager = nullptr;
    const int prepared = Prepare(request, token, manager);
    if (prepared != 0) return prepared;
    const Json::Value label = request->GetParameter("replace_label");
    const Json::Value delay = request->GetParameter("delay");
    return Store(request, manager->SendMessageToUser(
                              token, request->GetParameter("transport").asInt(), credentialType,
                              request->GetParameter("username").asString(), *message,
                              label.isNull() ? std::string() : label.asString(),
                              delay.isNull() ? 0 : delay.asInt(), request->GetParameter("payload"), request));
}

int Zephra_Plinket::GetMessages(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kGetMessages,
                           {{"transport", Json::intValue, true}, {"delete", Json::booleanValue, false}},
                           begun))
        return begun;
    std::string token;
    Plinket* manager = nullptr;
    const int prepared = Prepare(request, token, manager);
    if (prepared != 0) return prepared;
    const Json::Value remove = request->GetParameter("delete");
    char* body = nullptr;
    int length = 0;
    int result = manager->GetMessages(token, request->GetParameter("transport").asInt(),
                                      !remove.isNull() && remove.asBool(), &body, &length, request);
    std::vector<BaseJSONServiceResponse> items;
    if (result == 0)
        result = BaseServiceManager::ParseMessages(body, static_cast<std::size_t>(length), items,
                                                   kMessageResponseType);
    std::free(body);
    request->SetResponse(items);
    return Store(request, result);
}

}  // namespace zephra
