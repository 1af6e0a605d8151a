#pragma once
// The messaging service's manager: a push endpoint per account and
// transport, messages sent to one user, and the fetch of the player's
// messages of a transport. Each call is one request; it blocks until the
// client's tick completed it and returns its status (BaseServiceManager.h).
//
// Transports by number: 0 "c2dm", 1 "apns", 2 "inbox" (players' messages),
// 3 "secured" (customer care), 4 "wns", 5 "mpns", 6 "gcm"; another number,
// or a credential type without a name, answers -22 without sending.
//
// A message travels as one JSON object: its non-empty texts under "from",
// "from_name", "to", "reply_to", "body", "label", "id" and "date", and its
// parameters under "params". A fetched message is one object with the same
// texts and each parameter as a member of its own.

#include <json/value.h>

#include <string>

#include "lib/zephra/source/BaseServiceManager.h"

namespace zephra {

class ZephraRequest;
struct PlinketBaseMessage;

class Plinket : public BaseServiceManager {
public:
    enum : int {
        kRegisterEndpointCode = 3501,
        kUnregisterEndpointCode = 3502,
        kSendMessageCode = 3503,
        kGetMessagesCode = 3505,
        kDeleteMessagesCode = 3506,
        kInvalidArgument = -22,
        kServiceIndex = 2,
    };

    Plinket(const std::string& host, const std::string& clientId, ServiceEnvironment environment);
    ~Plinket() override;

    // The transport's wire name; null outside 0-6.
    static const char* TransportName(int transport);

    int RegisterEndpoint(const std::string& token, int transport, const std::string& endpoint,
                         const ZephraRequest* bound = nullptr);
    int UnregisterEndpoint(const std::string& token, int transport, const ZephraRequest* bound = nullptr);
    // To CREDENTIAL:USER of that type. A non-empty `replaceLabel` replaces the
    // recipient's unread message of that label; `delay` (seconds, sent when
    // positive) holds it back; `payload` travels as compact JSON unless null;
    // a non-empty `messageId` (the sender's own id of this send) lets the
    // service keep a retried send once.
    int SendMessageToUser(const std::string& token, int transport, int credentialType,
                          const std::string& userName, const PlinketBaseMessage& message,
                          const std::string& replaceLabel, int delay, const Json::Value& payload,
                          const std::string& messageId = std::string(), const ZephraRequest* bound = nullptr);
    // The player's messages as a JSON array (the body as a block from the C
    // heap the caller frees); with `remove` the service deletes what it answered.
    int GetMessages(const std::string& token, int transport, bool remove, char** body, int* length,
                    const ZephraRequest* bound = nullptr);
    // Deletes the player's messages of the transport by their ids (as a
    // fetch answered them), once the game kept what they gave.
    int DeleteMessages(const std::string& token, int transport, const std::string& ids,
                       const ZephraRequest* bound = nullptr);

    // The message as it is sent.
    static std::string MessageToJson(const PlinketBaseMessage& message);
    // One fetched message: the texts from members of their names that are
    // texts, every other text member as a parameter; members of other types
    // are skipped. False, `message` untouched, unless `item` is an object.
    static bool ReadMessage(const Json::Value& item, PlinketBaseMessage& message);
};

}  // namespace zephra
