/*
 * Fills the requests of the concrete operations and turns their answers into manager calls and a
 * final state. Start runs the base Start, builds a request with NewRequest and hands it to one of
 * the client's facades, where a refusal fails the operation at once. The completion stores the
 * answer on a request thread, and a later Update calls Finish on the main thread. Finish checks
 * the answer, gives what it found to the manager or its handlers, and sets kSucceeded or kFailed.
 * The operations hold the manager by reference, so the manager must outlive them.
 */
#include "game/online/session/SyndraOperations.h"

#include <json/value.h>

#include <memory>
#include <utility>
#include <vector>

#include "game/online/social/SyndraCredentials.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Ferrow.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Plinket.h"
#include "webtools/JsonParse.h"

namespace game::sns {

namespace {

constexpr int kLoginOperation = 2501;
constexpr int kLoginEvent = 106282;
constexpr int kLoginSucceeded = 52014;
constexpr int kLoginFailed = 52015;
// Sent with kLoginFailed only; a successful login is tracked with reason 0.
constexpr int kReasonReachable = 117656;
constexpr int kReasonUnreachable = 117655;
constexpr int kPushTransport = 1;
constexpr int kPlayerTransport = 2;
constexpr int kCustomerCareTransport = 3;
constexpr int kPublicVisibility = 1;

}  // namespace

CSNSOperation_Login::CSNSOperation_Login(CSyndraManager& manager, int network, CSyndraManager::Done done,
                                         std::string userId, std::string accessToken)
    : ISNSOperation(CSyndraManager::kLoginKind, manager.Clock()),
      m_manager(manager),
      m_network(network),
      m_userId(std::move(userId)),
      m_accessToken(std::move(accessToken)),
      m_done(std::move(done)) {}

// The callback goes to the manager here and not in the constructor, so a login still waiting in
// the queue has not yet handed over its own. m_done is moved from, so Start can run only once;
// Update ensures that by calling it in kCreated alone.
void CSNSOperation_Login::Start() {
    // Must come before the request is handed out: OnResponse drops an answer that finds any state
    // but kStarted, and FailUnlessQueued changes nothing in another state.
    ISNSOperation::Start();
    const int credentialType = CredentialTypeOfNetwork(m_network);
    m_manager.SetLoginCallback(std::move(m_done));
    m_manager.NotifyLoginStarted();
    zephra::ZephraRequest& request = NewRequest(true);
    request["accountType"] = credentialType;
    request["username"] = m_userId;
    request["password"] = m_accessToken;
    // A result other than 0 means no completion will follow, so the operation fails now and does
    // not sit at the head of its queue until the time-out. An answer that has already moved the
    // state to kResponded is left alone.
    FailUnlessQueued(m_manager.Client()->GetZephraCorvale().Login(&request));
}

void CSNSOperation_Login::Finish() {
    ISNSOperation::Finish();
    zephra::ZephraRequest response = Response();
    // An answer that belongs to another operation code fails the login without a tracking event.
    if (response.GetOperationCode() != kLoginOperation) {
        SetState(kFailed);
        return;
    }
    if (response.GetResponseCode() != 0) {
        SetState(kFailed);
        const SyndraHost& host = m_manager.Host();
        // A host without a reachable function counts as unreachable, so the failure is then
        // tracked with 117655.
        const bool reachable = host.reachable && host.reachable();
        Track(kLoginFailed, reachable ? kReasonReachable : kReasonUnreachable);
        return;
    }
    // The type is read back from the answer's own parameters and not derived from m_network a
    // second time; the push registration queued below uses the same value.
    const int credentialType = response["accountType"].asInt();
    m_manager.SetCredentialType(credentialType);
    m_manager.QueueRegisterPush(credentialType);
    m_manager.GetMessages();
    SetState(kSucceeded);
    Track(kLoginSucceeded, 0);
}

// Sends one event with four values: credential text, outcome, reason and level. Without a track
// function nothing is sent. The credential asked for is the device's, whichever network the login
// used; when there is no client or the lookup fails, the text becomes the single character 0 so
// the event still has its first value.
void CSNSOperation_Login::Track(int outcome, int reason) {
    const SyndraHost& host = m_manager.Host();
    if (!host.track) return;
    std::string credential;
    zephra::Zephra* client = m_manager.Client();
    if (client == nullptr || client->GetCredentialDetails(kDeviceCredentialType, 2, credential) != 0)
        credential.assign(1, '0');
    const int level = host.trackingLevel ? host.trackingLevel() : 0;
    host.track(kLoginEvent, {TrackingValue(credential), outcome, reason, level});
}

// The facade's result is dropped in both branches. PushEndpointOperation sets kResponded itself
// after this call, so Update finishes it at once, and its kSucceeded says only that the call was
// made.
void SendPushEndpoint(CSyndraManager& manager, zephra::ZephraRequest& request, int credentialType,
                      const std::string& pushToken, bool remove) {
    request["accountType"] = credentialType;
    request["transport"] = kPushTransport;
    request["endpoint"] = pushToken;
    zephra::Zephra_Plinket& messaging = manager.Client()->GetZephraPlinket();
    if (remove) {
        messaging.UnregisterEndpoint(&request);
    } else {
        messaging.RegisterEndpoint(&request);
    }
}

CSYNOperation_GetMessages::CSYNOperation_GetMessages(CSyndraManager& manager, int credentialType,
                                                     int transport)
    : ISYNOperation(14, manager.Clock()),
      m_manager(manager),
      m_credentialType(credentialType),
      m_transport(transport) {}

void CSYNOperation_GetMessages::Start() {
    ISNSOperation::Start();
    zephra::ZephraRequest& request = NewRequest(true);
    request["accountType"] = m_credentialType;
    request["transport"] = m_transport;
    // Nothing is deleted before the game kept what the messages give: a lost
    // answer leaves them for the next fetch.
    FailUnlessQueued(m_manager.Client()->GetZephraPlinket().GetMessages(&request));
}

// Works in two passes over the list: the first collects the ids, the second gives the messages to
// the handler of their transport. The transport comes from the answer's parameters. Any transport
// but 2 and 3 ends in kFailed even if a list arrived, and then nothing is queued for deletion.
void CSYNOperation_GetMessages::Finish() {
    ISNSOperation::Finish();
    zephra::ZephraRequest response = Response();
    const int transport = response["transport"].asInt();
    std::vector<zephra::BaseJSONServiceResponse> list;
    // The order matters: the list is asked for only after the code and the state say there is one.
    // Otherwise the vector stays empty and both loops below have nothing to do.
    const bool listed = response.GetResponseCode() == 0 &&
                        response.GetResponseState() == zephra::ZephraRequest::kResponseList &&
                        response.GetResponseList(list) == 0;
    const SyndraMessageHandlers& handlers = m_manager.MessageHandlers();
    std::string ids;
    for (const zephra::BaseJSONServiceResponse& message : list) {
        const Json::Value& id = message.GetJSONMessage()["id"];
        // A message without a text id still reaches its handler in the second pass, but it cannot
        // be named in the delete request.
        if (!id.isString() || id.asString().empty()) continue;
        // The comma goes before every id but the first: the ids 7, none and 9 give "7,9".
        if (!ids.empty()) ids += ',';
        ids += id.asString();
    }
    if (transport == kPlayerTransport && listed) {
        for (const zephra::BaseJSONServiceResponse& message : list)
            if (handlers.playerMessage) handlers.playerMessage(message);
    } else if (transport == kCustomerCareTransport && listed) {
        // Each handler call receives what the previous one returned, starting with false, so the
        // handler can carry one yes-or-no through the whole list.
        bool flag = false;
        for (const zephra::BaseJSONServiceResponse& message : list)
            if (handlers.customerCareMessage) flag = handlers.customerCareMessage(message, flag);
    } else {
        SetState(kFailed);
        return;
    }
    // The handled ones are saved now (the handler saves): they go from the server.
    if (handlers.answerHandled) handlers.answerHandled();
    // An empty list queues no delete request, yet the fetch still succeeds.
    if (!ids.empty()) m_manager.QueueDeleteMessages(m_credentialType, transport, ids);
    SetState(kSucceeded);
}

CSYNOperation_DeleteMessages::CSYNOperation_DeleteMessages(CSyndraManager& manager, int credentialType,
                                                           int transport, std::string ids)
    : ISYNOperation(16, manager.Clock()),
      m_manager(manager),
      m_credentialType(credentialType),
      m_transport(transport),
      m_ids(std::move(ids)) {}

void CSYNOperation_DeleteMessages::Start() {
    ISNSOperation::Start();
    zephra::ZephraRequest& request = NewRequest(true);
    request["accountType"] = m_credentialType;
    request["transport"] = m_transport;
    request["ids"] = m_ids;
    FailUnlessQueued(m_manager.Client()->GetZephraPlinket().DeleteMessages(&request));
}

// The outcome shows in the state only; neither the manager nor a handler is told.
void CSYNOperation_DeleteMessages::Finish() {
    ISNSOperation::Finish();
    SetState(Response().GetResponseCode() == 0 ? kSucceeded : kFailed);
}

CSYNOperation_GetGameNews::CSYNOperation_GetGameNews(CSyndraManager& manager, int credentialType,
                                                     std::uint32_t gameId)
    : ISYNOperation(15, manager.Clock()),
      m_manager(manager),
      m_credentialType(credentialType),
      m_gameId(gameId) {}

void CSYNOperation_GetGameNews::Start() {
    ISNSOperation::Start();
    zephra::ZephraRequest& request = NewRequest(true);
    request["accountType"] = m_credentialType;
    // A default Json::Value is null, so these five parameters are assigned null and not 0 or an
    // empty text.
    for (const char* absent : {"year", "month", "day", "offset", "limit"}) request[absent] = Json::Value();
    request["lang"] = "en";
    // The unsigned type keeps an id above 2147483647 from turning negative.
    request["OGI"] = Json::Value(static_cast<Json::UInt>(m_gameId));
    FailUnlessQueued(m_manager.Client()->GetZephraFerrow().GetFeeds(&request));
}

void CSYNOperation_GetGameNews::Finish() {
    ISNSOperation::Finish();
    // A reference is enough: the state has left kStarted, so OnResponse no longer writes to the
    // stored response.
    const zephra::ZephraRequest& response = Response();
    const char* bytes = nullptr;
    std::int32_t length = 0;
    if (response.GetResponseCode() != 0 ||
        response.GetResponseState() != zephra::ZephraRequest::kResponseBytes ||
        response.GetResponseBytes(bytes, length) != 0) {
        SetState(kFailed);
        return;
    }
    // The length marks the end, so zero bytes inside the document are kept. A null pointer becomes
    // an empty text, because std::string must not be built from null with a length; the handler is
    // then called with that empty text.
    const std::string news =
        bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(length));
    if (m_manager.MessageHandlers().news) m_manager.MessageHandlers().news(news);
    SetState(kSucceeded);
}

CSNSOperation_PutDataToBramholt::CSNSOperation_PutDataToBramholt(CSyndraManager& manager, int credentialType,
                                                                 std::string data, std::string key,
                                                                 std::uint64_t generation)
    : ISNSOperation(10, manager.Clock()),
      m_manager(manager),
      m_credentialType(credentialType),
      m_data(std::move(data)),
      m_key(std::move(key)),
      m_generation(generation) {}

void CSNSOperation_PutDataToBramholt::Start() {
    ISNSOperation::Start();
    zephra::Zephra& client = *m_manager.Client();
    std::string user;
    // A failed lookup may have left something in user, so it is cleared; the credential then ends
    // right after the colon. With the type text "facebook" and the user "ann" it reads
    // "facebook:ann".
    if (client.GetCredentialDetails(m_credentialType, 0, user) != 0) user.clear();
    zephra::ZephraRequest& request = NewRequest(true);
    request["accountType"] = m_credentialType;
    request["key"] = m_key;
    request["data"] = m_data;
    request["credential"] = zephra::BaseServiceManager::CredentialsToString(m_credentialType) + ":" + user;
    request["visibility"] = kPublicVisibility;
    // The text is the request's now.
    m_data.clear();
    // clear alone normally keeps the buffer, and the operation can wait up to 180 game seconds for
    // its answer. m_key is not released, because Finish names it when the put fails.
    m_data.shrink_to_fit();
    FailUnlessQueued(client.GetZephraBramholt().SetData(&request));
}

void CSNSOperation_PutDataToBramholt::Finish() {
    ISNSOperation::Finish();
    zephra::ZephraRequest response = Response();
    // Only an answer that reads (the service's JSON object) is a stored record.
    std::string text;
    // GetResponseText runs only when the code is 0, and the JSON check below only when a text was
    // obtained.
    bool read = response.GetResponseCode() == 0 && response.GetResponseText(text) == 0;
    if (read) {
        Json::Value answer;
        read = ovwebtools::ReadJson(text, answer) && answer.isObject();
    }
    if (!read) {
        // The reason is the code as text, such as "404", or the fixed phrase when the code was 0
        // but the body was no JSON object.
        m_manager.OnPutFailed(m_key, response.GetResponseCode() == 0
                                         ? "an answer that does not read"
                                         : std::to_string(response.GetResponseCode()));
        SetState(kFailed);
        return;
    }
    // The key is taken from the answer here, while the failure above reports m_key. The generation
    // is the one given at construction, so the manager can compare it with the record's present
    // one.
    m_manager.OnPutSucceeded(response["key"].asString(), m_generation);
    SetState(kSucceeded);
}

CSNSOperation_GetDataFromBramholt::CSNSOperation_GetDataFromBramholt(CSyndraManager& manager,
                                                                     int credentialType, std::string owner,
                                                                     std::string key)
    : ISNSOperation(11, manager.Clock()),
      m_manager(manager),
      m_credentialType(credentialType),
      m_owner(std::move(owner)),
      m_key(std::move(key)) {}

void CSNSOperation_GetDataFromBramholt::Start() {
    ISNSOperation::Start();
    zephra::ZephraRequest& request = NewRequest(true);
    request["accountType"] = m_credentialType;
    request["key"] = m_key;
    // The owner's full credential text is sent as it was given, unlike the put, which builds the
    // text from the player's own credential type and user.
    request["credential"] = m_owner;
    FailUnlessQueued(m_manager.Client()->GetZephraBramholt().GetData(&request));
}

void CSNSOperation_GetDataFromBramholt::Finish() {
    ISNSOperation::Finish();
    zephra::ZephraRequest response = Response();
    // Only a response code other than 0 reaches the owner's error callback. An answer with another
    // key, or town data that is not text, calls no handler and still ends in kSucceeded.
    if (response.GetResponseCode() != 0) {
        const CSyndraManager::Callbacks& callbacks = m_manager.FriendTownCallbacks()[m_owner];
        if (callbacks.onError) callbacks.onError(std::string());
        SetState(kFailed);
        return;
    }
    // The reaction follows the key the request carried.
    const std::string key = response["key"].asString();
    const SyndraFriendHandlers& handlers = m_manager.FriendHandlers();
    // Town info is passed on whatever the response state is; town data must also have arrived as
    // text.
    if (key == CSyndraManager::kTownInfoKey) {
        if (handlers.info) handlers.info(response);
    } else if (key == CSyndraManager::kTownDataKey &&
               response.GetResponseState() == zephra::ZephraRequest::kResponseText) {
        if (handlers.town) handlers.town(response);
    }
    SetState(kSucceeded);
}

}  // namespace game::sns
