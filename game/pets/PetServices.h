#pragma once
// What the game object asks of the pets: their notification manager, made at
// start-up and deleted at shutdown. The null form stands in until the pets
// exist.

namespace game {

class IPetServices {
public:
    virtual ~IPetServices() = default;
    // Makes the pet notification manager unless it exists.
    virtual void CreatePetNotificationManager() = 0;
    virtual void DestroyPetNotificationManager() = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullPetServices : public IPetServices {
public:
    void CreatePetNotificationManager() override;
    void DestroyPetNotificationManager() override;
};

}  // namespace game
