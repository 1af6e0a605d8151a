#pragma once
// What the game's data load and teardown ask of the game features: the
// local-notification options and the periodic-thread manager. The null form
// stands in until the features exist.

namespace game {

class IFeatureServices {
public:
    virtual ~IFeatureServices() = default;
    // Reads the notification options ("gameoptions", "notificationOptions").
    virtual void LoadNotificationOptions() = 0;
    // Makes the periodic-thread manager unless it exists.
    virtual void CreatePembThreadManager() = 0;
    virtual void DestroyPembThreadManager() = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullFeatureServices : public IFeatureServices {
public:
    void LoadNotificationOptions() override;
    void CreatePembThreadManager() override;
    void DestroyPembThreadManager() override;
};

}  // namespace game
