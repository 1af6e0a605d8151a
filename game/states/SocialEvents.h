#pragma once
// The social-network manager's results on the game's event bus: a login
// finished (200), the identity request that follows a login finished (201),
// a share finished (202), each with its success and network; users' social
// data arrived (207), with the users by id.

#include <map>
#include <string>
#include <utility>

#include "game/core/framework/EventDispatcher.h"
#include "game/online/SocialNetworks.h"

namespace game {

constexpr int kEventSocialLogin = 200;
constexpr int kEventSocialIdentity = 201;
constexpr int kEventSocialShare = 202;
constexpr int kEventSocialUserData = 207;

class SNSRequestStatusEvent : public common::Event {
public:
    SNSRequestStatusEvent(int id, bool succeeded, int onNetwork)
        : m_id(id), success(succeeded), network(onNetwork) {}
    int type() const override { return m_id; }

private:
    int m_id;

public:
    bool success;
    int network;
};

class SNSUserDataStatusEvent : public common::GameEvent<kEventSocialUserData> {
public:
    SNSUserDataStatusEvent(bool succeeded, int onNetwork, std::map<std::string, SocialUserData> byId)
        : success(succeeded), network(onNetwork), users(std::move(byId)) {}

    bool success;
    int network;
    // By user id without its credential type.
    std::map<std::string, SocialUserData> users;
};

}  // namespace game
