#pragma once
// ILoadable: what the town map loads and releases together (its terrain,
// workers and elements): whether the object's resources are in, and loading
// and releasing them.

namespace game {

class ILoadable {
public:
    virtual ~ILoadable() = default;
    virtual bool IsLoaded() const = 0;
    virtual void Load() = 0;
    virtual void Unload() = 0;
};

}  // namespace game
