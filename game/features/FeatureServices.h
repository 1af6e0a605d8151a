#pragma once
// What the game object asks of the game features: the local-notification
// options and their planning, the periodic-thread manager and its step count,
// and the layouts of the feature windows for the screen class. The null form
// does nothing and has every option off; GameFeatureServices keeps the game
// options, runs the periodic-thread manager, picks the minigame menus' layout
// and keeps the null answers for the rest.

#include <cstdint>

#include "game/features/GameOptions.h"
#include "game/features/PushNotificationsMgr.h"

namespace game {

class IFeatureServices {
public:
    virtual ~IFeatureServices() = default;
    // Reads the notification options ("gameoptions", "notificationOptions").
    virtual void LoadNotificationOptions() = 0;
    // The game options (GameOptions): option 0-4 on; on only for value 1.
    virtual bool IsOptionEnabled(int index) const = 0;
    virtual void SetOptionEnabled(int index, int value) = 0;
    // Makes the periodic-thread manager unless it exists.
    virtual void CreatePembThreadManager() = 0;
    virtual void DestroyPembThreadManager() = 0;
    // The periodic-thread manager counts one update step of `elapsedMs`.
    virtual void CountPeriodicStep(std::uint32_t elapsedMs) = 0;
    // The push-notification manager plans the player's notifications.
    virtual void PlanPushNotifications() = 0;
    // The social-network selection bubble and the other feature windows pick
    // their layout numbers for a tablet or a phone.
    virtual void SetScreenLayouts(bool tablet) = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullFeatureServices : public IFeatureServices {
public:
    void LoadNotificationOptions() override;
    bool IsOptionEnabled(int index) const override;
    void SetOptionEnabled(int index, int value) override;
    void CreatePembThreadManager() override;
    void DestroyPembThreadManager() override;
    void CountPeriodicStep(std::uint32_t elapsedMs) override;
    void PlanPushNotifications() override;
    void SetScreenLayouts(bool tablet) override;
};

// The game options over the store the game gives; the notification plan of
// PushNotificationsMgr over the host the game gives; the periodic-thread
// manager (CPembThreadManager) made, stepped and deleted; the minigame menus'
// layout (SetMinigameMenuLayout).
class GameFeatureServices : public NullFeatureServices {
public:
    explicit GameFeatureServices(GameOptions::Store optionsStore = {}) : m_options(std::move(optionsStore)) {}
    void LoadNotificationOptions() override { m_options.Load(); }
    bool IsOptionEnabled(int index) const override { return m_options.IsEnabled(index); }
    void SetOptionEnabled(int index, int value) override { m_options.SetEnabled(index, value); }
    // While PushNotificationsMgr exists.
    void PlanPushNotifications() override;
    void SetNotificationHost(NotificationHost host) { m_host = std::move(host); }
    void CreatePembThreadManager() override;
    void DestroyPembThreadManager() override;
    void CountPeriodicStep(std::uint32_t elapsedMs) override;
    void SetScreenLayouts(bool tablet) override;

private:
    GameOptions m_options;
    NotificationHost m_host;
};

}  // namespace game
