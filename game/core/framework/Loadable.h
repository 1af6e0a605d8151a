#pragma once
// CLoadable: a resource whose data exists only between Load and Unload (the
// town map, the world grid, progress bars); the loading state loads such
// resources one per update. Load may run again after Unload.

namespace game {

class CLoadable {
public:
    virtual ~CLoadable() = default;
    virtual bool IsLoaded() const = 0;
    virtual void Load() = 0;
    virtual void Unload() = 0;
};

}  // namespace game
