#pragma once
// The operations of the online session manager (SyndraOperation.h): the
// account login, push registration and unregistration (fire and forget),
// the message and news fetches, and the put of one of the player's records
// into the cloud storage. Each is made by the manager, reaches the client
// through it and hands what it received to it in Finish, on the main thread.

#include <cstdint>
#include <string>
#include <utility>

#include "game/online/session/SyndraManager.h"
#include "game/online/session/SyndraOperation.h"

namespace game::sns {

// Kind 1: logs the network's account in ("accountType", "username", "password").
class CSNSOperation_Login : public ISNSOperation {
public:
    CSNSOperation_Login(CSyndraManager& manager, int network, CSyndraManager::Done done, std::string userId,
                        std::string accessToken);
    int GetNetwork() const { return m_network; }

protected:
    void Start() override;
    void Finish() override;

private:
    void Track(int outcome, int reason);

    CSyndraManager& m_manager;
    int m_network;
    std::string m_userId;
    std::string m_accessToken;
    CSyndraManager::Done m_done;
};

// Sends the push endpoint request (transport 1, the token) of a credential
// type: registered, or with `remove` removed. The answer is never read.
void SendPushEndpoint(CSyndraManager& manager, zephra::ZephraRequest& request, int credentialType,
                      const std::string& pushToken, bool remove);

// Kinds 3 and 19: the push endpoint registered or removed, fire and forget:
// handed to the client in Start, done in the same update.
template <class Interface, int Kind, bool Remove>
class PushEndpointOperation : public Interface {
public:
    PushEndpointOperation(CSyndraManager& manager, int credentialType, std::string pushToken)
        : Interface(Kind, manager.Clock()),
          m_manager(manager),
          m_credentialType(credentialType),
          m_pushToken(std::move(pushToken)) {}

protected:
    void Start() override {
        ISNSOperation::Start();
        SendPushEndpoint(m_manager, this->NewRequest(false), m_credentialType, m_pushToken, Remove);
        this->SetState(ISNSOperation::kResponded);
    }
    void Finish() override {
        ISNSOperation::Finish();
        this->SetState(ISNSOperation::kSucceeded);
    }

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    std::string m_pushToken;
};

class CSNSOperation_RegisterAPNS : public PushEndpointOperation<ISNSOperation, 3, false> {
public:
    using PushEndpointOperation::PushEndpointOperation;
};

class CSYNOperation_UnregisterAPNS : public PushEndpointOperation<ISYNOperation, 19, true> {
public:
    using PushEndpointOperation::PushEndpointOperation;
};

// Kind 14: the messages of a transport (2 between players, 3 customer care),
// deleted on the server once read, handed to the manager's handlers.
class CSYNOperation_GetMessages : public ISYNOperation {
public:
    CSYNOperation_GetMessages(CSyndraManager& manager, int credentialType, int transport);

protected:
    void Start() override;
    void Finish() override;

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    int m_transport;
};

// Kind 16: the fetched messages the game kept, deleted on the server by
// their ids; a failure leaves them there for the next fetch, whose doubles
// the handled-id record skips.
class CSYNOperation_DeleteMessages : public ISYNOperation {
public:
    CSYNOperation_DeleteMessages(CSyndraManager& manager, int credentialType, int transport, std::string ids);

protected:
    void Start() override;
    void Finish() override;

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    int m_transport;
    std::string m_ids;
};

// Kind 15: the game's news document, handed to the news handler with its exact length.
class CSYNOperation_GetGameNews : public ISYNOperation {
public:
    CSYNOperation_GetGameNews(CSyndraManager& manager, int credentialType, std::uint32_t gameId);

protected:
    void Start() override;
    void Finish() override;

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    std::uint32_t m_gameId;
};

// Kind 10: one record of the player put public under its own credential;
// success clears the record's pending flag unless it changed since the put.
class CSNSOperation_PutDataToBramholt : public ISNSOperation {
public:
    CSNSOperation_PutDataToBramholt(CSyndraManager& manager, int credentialType, std::string data,
                                    std::string key, std::uint64_t generation);

protected:
    void Start() override;
    void Finish() override;

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    std::string m_data;
    std::string m_key;
    std::uint64_t m_generation;
};

// Kind 11: a record of another player (by owner credential) read from the
// cloud storage: "townInfo" goes to the friend-info handler, a text
// "townData" to the friend-town handler; a failure answers the owner's
// friend-town callbacks.
class CSNSOperation_GetDataFromBramholt : public ISNSOperation {
public:
    CSNSOperation_GetDataFromBramholt(CSyndraManager& manager, int credentialType, std::string owner,
                                      std::string key);

protected:
    void Start() override;
    void Finish() override;

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    std::string m_owner;
    std::string m_key;
};

}  // namespace game::sns
