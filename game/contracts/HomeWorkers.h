#pragma once
// What the houses ask of the map actors: the resident walking out of a
// house's door (dwarves, fairies or citizens by the house's worker type).
// The session holds the actors' maker; the null form makes no resident.

namespace game {

class CMapElement;
class CWorker;

class IHomeWorkers {
public:
    virtual ~IHomeWorkers() = default;
    // A new resident of `home` (the caller owns it); null for a worker type
    // without residents.
    virtual CWorker* CreateHomeWorker(int workerType, const CMapElement& home) = 0;
};

// The null form.
IHomeWorkers& NullHomeWorkers();

}  // namespace game
