#include "lib/zephra/source/Plinket.h"

#include <json/writer.h>

#include <iterator>
#include <utility>

#include "lib/zephra/source/OpCodes.h"
#include "lib/zephra/source/PlinketBaseMessage.h"

namespace zephra {

namespace {

constexpr const char* kTransports[] = {"c2dm", "apns", "inbox", "secured", "wns", "mpns", "gcm"};

// The record's texts by their wire names.
struct TextMember {
    const char* name;
    std::string PlinketBaseMessage::*text;
};
constexpr TextMember kTexts[] = {
    {"from", &PlinketBaseMessage::senderCredential},
    {"from_name", &PlinketBaseMessage::senderName},
    {"to", &PlinketBaseMessage::recipient},
    {"reply_to", &PlinketBaseMessage::replyTo},
    {"body", &PlinketBaseMessage::body},
    {"label", &PlinketBaseMessage::label},
    {"id", &PlinketBaseMessage::messageId},
    {"date", &PlinketBaseMessage::date},
};

bool IsTextName(const std::string& name) {
    for (const TextMember& member : kTexts)
        if (name == member.name) return true;
    return false;
}

std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

}  // namespace

Plinket::Plinket(const std::string& host, const std::string& clientId, ServiceEnvironment environment)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(kServiceIndex), std::move(environment),
                         kMessagingAnswerLimit) {
    SetServiceUrl(host);
}

Plinket::~Plinket() = default;

const char* Plinket::TransportName(int transport) {
    if (transport < 0 || transport >= static_cast<int>(std::size(kTransports))) return nullptr;
    return kTransports[transport];
}

int Plinket::RegisterEndpoint(const std::string& token, int transport, const std::string& endpoint,
                              const ZephraRequest* bound) {
    const char* name = TransportName(transport);
    if (name == nullptr) return kInvalidArgument;
    ServiceRequest* request = NewTokenRequest(kRegisterEndpointCode, ServiceMethod::kPost,
                                              std::string("/users/me/endpoints/") + name, token, bound);
    AppendParam(request->parameters, "&endpoint=", endpoint);
    return SendRequestNoBody(request);
}

int Plinket::UnregisterEndpoint(const std::string& token, int transport, const ZephraRequest* bound) {
    const char* name = TransportName(transport);
    if (name == nullptr) return kInvalidArgument;
    return SendRequestNoBody(NewTokenRequest(kUnregisterEndpointCode, ServiceMethod::kPost,
                                             std::string("/users/me/endpoints/") + name + "/delete", token,
                                             bound));
}

int Plinket::SendMessageToUser(const std::string& token, int transport, int credentialType,
                               const std::string& userName, const PlinketBaseMessage& message,
                               const std::string& replaceLabel, int delay, const Json::Value& payload,
                               const std::string& messageId, const ZephraRequest* bound) {
    const char* name = TransportName(transport);
    const std::string credential = CredentialsToString(credentialType);
    if (name == nullptr || credential.empty()) return kInvalidArgument;
    std::string path = std::string("/messages/") + name;
    AppendParam(path, "/", credential);
    AppendParam(path, ":", userName);
    ServiceRequest* request = NewTokenRequest(kSendMessageCode, ServiceMethod::kPost, path, token, bound);
    AppendParam(request->parameters, "&message=", MessageToJson(message));
    AppendParam(request->parameters, "&replace_label=", replaceLabel);
    AppendIntParam(request->parameters, "&delay=", delay, false);
    if (!payload.isNull()) AppendParam(request->parameters, "&payload=", CompactJson(payload));
    AppendParam(request->parameters, "&message_id=", messageId);
    return SendRequestNoBody(request);
}

int Plinket::GetMessages(const std::string& token, int transport, bool remove, char** body, int* length,
                         const ZephraRequest* bound) {
    const char* name = TransportName(transport);
    if (name == nullptr || body == nullptr || length == nullptr) return kInvalidArgument;
    ServiceRequest* request = NewTokenRequest(kGetMessagesCode, ServiceMethod::kGet,
                                              std::string("/messages/") + name + "/me", token, bound);
    if (remove) request->parameters += "&delete=1";
    return SendRequest(request, body, length);
}

int Plinket::DeleteMessages(const std::string& token, int transport, const std::string& ids,
                            const ZephraRequest* bound) {
    const char* name = TransportName(transport);
    if (name == nullptr || ids.empty()) return kInvalidArgument;
    ServiceRequest* request = NewTokenRequest(kDeleteMessagesCode, ServiceMethod::kPost,
                                              std::string("/messages/") + name + "/me/delete", token, bound);
    AppendParam(request->parameters, "&ids=", ids);
    return SendRequestNoBody(request);
}

std::string Plinket::MessageToJson(const PlinketBaseMessage& message) {
    Json::Value object(Json::objectValue);
    for (const TextMember& member : kTexts) {
        const std::string& text = message.*member.text;
        if (!text.empty()) object[member.name] = text;
    }
    if (!message.parameters.empty()) {
        Json::Value& parameters = object["params"];
        for (const auto& [key, value] : message.parameters) parameters[key] = value;
    }
    return CompactJson(object);
}

bool Plinket::ReadMessage(const Json::Value& item, PlinketBaseMessage& message) {
    if (!item.isObject()) return false;
    PlinketBaseMessage read;
    for (const TextMember& member : kTexts) {
        const Json::Value& value = item[member.name];
        if (value.isString()) read.*member.text = value.asString();
    }
    for (auto it = item.begin(); it != item.end(); ++it) {
        const std::string key = it.name();
        if (!IsTextName(key) && it->isString()) read.parameters[key] = it->asString();
    }
    message = std::move(read);
    return true;
}

}  // namespace zephra
