#pragma once
// The social-network manager's results on the game's event bus, each with its
// success and network: a login finished (200), the player's name after it
// (201), a wall post (202), the player's user id (203), the friends who play
// (204) or the others (205), friends' names (209), a game request (210);
// users' social data arrived (207), with the users by id.

#include <map>
#include <string>
#include <utility>

#include "game/core/framework/EventDispatcher.h"
#include "game/onlinecore/SocialNetworks.h"

namespace game {

constexpr int kEventSocialLogin = 200;
constexpr int kEventSocialIdentity = 201;
constexpr int kEventSocialShare = 202;
constexpr int kEventSocialUserId = 203;
constexpr int kEventSocialFriendsPlaying = 204;
constexpr int kEventSocialFriendsOthers = 205;
constexpr int kEventSocialUserData = 207;
constexpr int kEventSocialUserNames = 209;
constexpr int kEventSocialGameRequest = 210;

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
