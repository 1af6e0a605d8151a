#pragma once
// What the houses ask of the map actors: the resident walking out of a
// house's door (dwarves, fairies or citizens by the house's worker type).
// The actors register their maker; the null form makes no resident.

#include <memory>

namespace game {

class CMapElement;
class CWorker;

class IHomeWorkers {
public:
    virtual ~IHomeWorkers() = default;
    // Null for a worker type without residents.
    virtual std::unique_ptr<CWorker> CreateHomeWorker(int workerType, const CMapElement& home) = 0;
};

IHomeWorkers& GetHomeWorkers();
// `workers` (not owned) make the residents from now on; null restores the null form.
void SetHomeWorkers(IHomeWorkers* workers);

}  // namespace game
