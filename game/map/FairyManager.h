#pragma once
// What the town map asks of the fairy manager, which keeps the count of
// the town's fairies and how many of them are blond: a fairy leaving the
// map with its house. The fairy manager registers itself; the null form
// counts nothing.

namespace game {

class IFairyManager {
public:
    virtual ~IFairyManager() = default;
    // `n` fairies (negative: removed) of the blond style or not.
    virtual void AddFairies(int n, bool blond) = 0;
};

// The registered fairy manager, or the null form.
IFairyManager& GetFairyManager();
// `fairies` (not owned) count from now on; null restores the null form.
void SetFairyManager(IFairyManager* fairies);

}  // namespace game
