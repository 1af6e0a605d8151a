#pragma once
// Without the shell's online layer the game keeps the log of the local
// notifications it scheduled itself (in the user folder); the rest of the
// online layer stays null.

#include "game/online/OnlineServices.h"

namespace game {
class GameClock;
}

class OwnLocalNotifications final : public game::NullOnlineServices {
public:
    explicit OwnLocalNotifications(const game::GameClock& clock) : m_clock(clock) {}
    void CreateLocalNotificationManager() override;
    void StartLocalNotifications() override;
    void SaveLocalNotifications() override;
    void RefreshLocalNotifications() override;

private:
    const game::GameClock& m_clock;
};
