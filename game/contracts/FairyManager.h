#pragma once
// What the town map, its fairy workers and its fashion houses ask of the
// fairy manager, which keeps the count of the town's fairies and how many
// of them wear the blond style: fairies joining and leaving, which style a
// fairy takes, who goes out next, and the fashion houses on the map. The
// session holds the game's answer (CurrentFairyManager,
// map/WorkerFairyManager.h); the null form counts nothing, asks no fairy to
// change and sends no blond fairy out.

namespace game {

class IFairyManager {
public:
    virtual ~IFairyManager() = default;
    // `n` fairies (negative: removed) of the blond style or not.
    virtual void AddFairies(int n, bool blond) = 0;
    // Positive: that many more fairies should turn blond; negative: that
    // many blond fairies should turn normal.
    virtual int GetBlondToAssign() const { return 0; }
    virtual void OnFairyTurnedBlond() {}
    virtual void OnFairyTurnedNormal() {}
    virtual void OnFairyWentOut(bool /*blond*/) {}
    virtual void OnFairyCameHome(bool /*blond*/) {}
    // Whether the next fairy to go out should be a blond one.
    virtual bool ShouldNextBeBlond() const { return false; }
    virtual void AddFashionHouse() {}
    // A fashion house deleted from the town.
    virtual void RemoveFashionHouse() {}
    // A fashion house gone with its town map (a reload, another town): one
    // fewer counted, nothing the player did.
    virtual void ForgetFashionHouse() {}
};

// The null form.
IFairyManager& NullFairyManager();

}  // namespace game
