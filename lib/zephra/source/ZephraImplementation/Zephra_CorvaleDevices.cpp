// The authentication facade's device, grants, aliases and approvals
// (Zephra_Corvale.h).
#include "lib/zephra/source/Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr const char* kAuthScope = "auth";
constexpr const char* kGrantApprovalScope = "approval_grant";
constexpr const char* kMailApprovalScope = "approval_mail";

}  // namespace

int Zephra_Corvale::RegisterDevice(ZephraRequest* request) {
    int begun = 0;
    // "accountType" is the token step's to check: a request with its own token needs none.
    if (!BeginRequest(request, kRegisterDevice,
                      {{"model", Json::stringValue, false},
                       {"carrier", Json::stringValue, false},
                       {"country", Json::stringValue, false},
                       {"language", Json::stringValue, false}},
                      begun))
        return begun;
    return WithRequestToken(request, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.RegisterDevice(token, OptionalText(request, "model"), OptionalText(request, "carrier"),
                                      OptionalText(request, "country"), OptionalText(request, "language"),
                                      request);
    });
}

int Zephra_Corvale::RegisterDevice(int credentialType, const std::string& model, const std::string& carrier,
                                   const std::string& country, const std::string& language, bool async,
                                   OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    // No login check before queueing: the token step answers -19 in the body.
    if (async)
        return QueueTask(kRegisterDevice,
                         TaskParameters({{"accountType", credentialType},
                                         {"model", model},
                                         {"carrier", carrier},
                                         {"country", country},
                                         {"language", language}}),
                         callback, callerData);
    return WithScopeToken(credentialType, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.RegisterDevice(token, model, carrier, country, language);
    });
}

int Zephra_Corvale::SetPermissions(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kSetPermissions,
                      {{"username", Json::stringValue, true},
                       {"scope", Json::stringValue, true},
                       {"credential_type", Json::intValue, true},
                       {"credentialsToLinkTo", Json::intValue, true}},
                      begun))
        return begun;
    // Read before the token step writes its own scope over the caller's.
    const std::string user = request->GetParameter("username").asString();
    const std::string scope = request->GetParameter("scope").asString();
    const int type = request->GetParameter("credential_type").asInt();
    (*request)["accountType"] = request->GetParameter("credentialsToLinkTo").asInt();
    return WithRequestToken(request, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.SetPermissions(user, type, token, scope, request);
    });
}

int Zephra_Corvale::SetPermissions(const std::string& userName, int credentialType, int credentialsToLinkTo,
                                   const std::string& scopes, bool async, OperationCallback callback,
                                   void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueTask(kSetPermissions,
                         TaskParameters({{"accountType", credentialType},
                                         {"username", userName},
                                         {"credentialsToLinkTo", credentialsToLinkTo},
                                         {"scopes", scopes}}),
                         callback, callerData);
    return WithScopeToken(credentialsToLinkTo, kAuthScope, [&](Corvale& manager, const std::string& token) {
        return manager.SetPermissions(userName, credentialType, token, scopes);
    });
}

int Zephra_Corvale::CreateAlias(ZephraRequest* request) {
    int begun = 0;
    // "alias" is checked although only the token is sent.
    if (!BeginRequest(request, kCreateAlias,
                      {{"accountType", Json::intValue, true}, {"alias", Json::stringValue, true}}, begun))
        return begun;
    return WithRequestToken(request, kAuthScope, [&](Corvale& manager, const std::string& token) {
        std::string answer;
        const int result = manager.CreateAlias(answer, token, request);
        request->SetResponse(answer);
        return result;
    });
}

int Zephra_Corvale::CreateAlias(int credentialType, std::string* answer, bool async,
                                OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async)
        return QueueTask(kCreateAlias, TaskParameters({{"accountType", credentialType}}), callback,
                         callerData, TaskOutputs{.text = answer});
    return WithScopeToken(credentialType, kAuthScope, [&](Corvale& manager, const std::string& token) {
        std::string text;
        const int result = manager.CreateAlias(text, token);
        if (answer != nullptr) *answer = text;
        return result;
    });
}

int Zephra_Corvale::GetAlias(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetAlias,
                      {{"accountType", Json::intValue, true}, {"alias", Json::stringValue, true}}, begun))
        return begun;
    return WithRequestToken(request, kAuthScope, [&](Corvale& manager, const std::string& token) {
        std::string answer;
        const int result =
            manager.GetAlias(answer, request->GetParameter("alias").asString(), token, request);
        request->SetResponse(answer);
        return result;
    });
}

int Zephra_Corvale::GetAlias(int credentialType, std::string* answer, const std::string& alias, bool async,
                             OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async)
        return QueueTask(kGetAlias, TaskParameters({{"alias", alias}, {"accountType", credentialType}}),
                         callback, callerData, TaskOutputs{.text = answer});
    return WithScopeToken(credentialType, kAuthScope, [&](Corvale& manager, const std::string& token) {
        std::string text;
        const int result = manager.GetAlias(text, alias, token);
        if (answer != nullptr) *answer = text;
        return result;
    });
}

int Zephra_Corvale::SetApproval(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kSetApproval,
                      {{"accountType", Json::intValue, true}, {"type", Json::stringValue, true}}, begun))
        return begun;
    return WithRequestToken(request, kGrantApprovalScope, [&](Corvale& manager, const std::string& token) {
        return manager.SetApproval(token, request->GetParameter("type").asString(), request);
    });
}

int Zephra_Corvale::RequestApproval(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kRequestApproval,
                      {{"accountType", Json::intValue, true},
                       {"recipient", Json::stringValue, true},
                       {"type", Json::stringValue, true}},
                      begun))
        return begun;
    return WithRequestToken(request, kMailApprovalScope, [&](Corvale& manager, const std::string& token) {
        return manager.RequestApproval(token, request->GetParameter("recipient").asString(),
                                       request->GetParameter("type").asString(), request);
    });
}

}  // namespace zephra
