#pragma once
// What the game object asks of the pets: their reminder registry
// (CPetLocalPNManager), made at start-up and deleted at shutdown. The game's
// own answer is OwnPetServices; the null form makes nothing.

#include "game/contracts/PetReminders.h"

namespace game {

class IPetServices {
public:
    virtual ~IPetServices() = default;
    // Makes the pet notification manager unless it exists.
    virtual void CreatePetNotificationManager() = 0;
    virtual void DestroyPetNotificationManager() = 0;
};

// Makes and deletes the one CPetLocalPNManager.
class OwnPetServices : public IPetServices {
public:
    void CreatePetNotificationManager() override;
    void DestroyPetNotificationManager() override;
};

// Does nothing.
class NullPetServices : public IPetServices {
public:
    void CreatePetNotificationManager() override;
    void DestroyPetNotificationManager() override;
};

// The registry of the moment, as the session holds it: the calls go to
// CPetLocalPNManager while it exists and answer as the null form otherwise.
IPetReminders& CurrentPetReminders();

}  // namespace game
