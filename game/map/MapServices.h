#pragma once
// What the game's data load and teardown ask of the town map: the wonder
// manager and the worker-fairy manager. The null form stands in until the map
// exists.

namespace game {

class IMapServices {
public:
    virtual ~IMapServices() = default;
    // Makes the wonder manager unless it exists.
    virtual void CreateWonderManager() = 0;
    virtual void DestroyWonderManager() = 0;
    virtual void DestroyWorkerFairyManager() = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullMapServices : public IMapServices {
public:
    void CreateWonderManager() override;
    void DestroyWonderManager() override;
    void DestroyWorkerFairyManager() override;
};

}  // namespace game
