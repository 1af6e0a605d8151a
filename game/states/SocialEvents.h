#pragma once
// The social-network manager's results on the game's event bus: a login
// finished (200), the identity request that follows a login finished (201),
// a share finished (202), each with its success and network.

#include "game/core/framework/EventDispatcher.h"

namespace game {

constexpr int kEventSocialLogin = 200;
constexpr int kEventSocialIdentity = 201;
constexpr int kEventSocialShare = 202;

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

}  // namespace game
