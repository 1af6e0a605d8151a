#pragma once
// The operations of the online session manager (SyndraOperation.h): the
// account login, push registration and unregistration (fire and forget),
// the message and news fetches, and the put of one of the player's records
// into the cloud storage. Each is made by the manager, reaches the client
// through it and hands what it received to it in Finish, on the main thread.

#include <cstdint>
#include <string>

#include "game/online/layer/SyndraManager.h"
#include "game/online/layer/SyndraOperation.h"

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

// Kinds 3 and 19: the push endpoint of transport 1 registered or removed; no answer is read.
class CSNSOperation_RegisterAPNS : public ISNSOperation {
public:
    CSNSOperation_RegisterAPNS(CSyndraManager& manager, int credentialType, std::string pushToken);

protected:
    void Start() override;
    void Finish() override;

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    std::string m_pushToken;
};

class CSYNOperation_UnregisterAPNS : public ISYNOperation {
public:
    CSYNOperation_UnregisterAPNS(CSyndraManager& manager, int credentialType, std::string pushToken);

protected:
    void Start() override;
    void Finish() override;

private:
    CSyndraManager& m_manager;
    int m_credentialType;
    std::string m_pushToken;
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

}  // namespace game::sns
