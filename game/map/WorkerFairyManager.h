#pragma once
// CWorkerFairyManager: counts the town's fairies, turns the player's blond
// percentage into a number of blond fairies, tells each fairy which style to
// wear and keeps the percentage in the record database
// "blondfairiespercentage" of the user folder (record "percentage", a blob
// of the little-endian 32-bit value). Its counters start at 0 on every load
// and are rebuilt as the town makes its fairies; only the percentage is
// saved. The game's session answers the map's fairy manager with it while it
// exists (CurrentFairyManager). Main thread only.

#include <cstdint>
#include <string>

#include "game/contracts/FairyManager.h"
#include "game/map/Loadable.h"
#include "master_libs/Kesto/core/Singleton.h"

class CWorkerFairyManager : public Singleton<CWorkerFairyManager>,
                            public game::ILoadable,
                            public game::IFairyManager {
public:
    static constexpr const char* kFileName = "blondfairiespercentage";
    static constexpr const char* kRecordKey = "percentage";

    CWorkerFairyManager();
    ~CWorkerFairyManager() override;

    // ILoadable: Load reads the percentage (0 without the file or the
    // record, or with a record of fewer than 4 bytes) and zeroes the counters.
    bool IsLoaded() const override { return m_loaded; }
    void Load() override;
    void Unload() override { m_loaded = false; }
    // Rewrites the whole database with the percentage; false when the file
    // could not be written (the game goes on either way).
    bool Save() const;

    // IFairyManager
    void AddFairies(int n, bool blond) override;
    int GetBlondToAssign() const override { return m_blondToAssign; }
    void OnFairyTurnedBlond() override;
    void OnFairyTurnedNormal() override;
    void OnFairyWentOut(bool blond) override;
    void OnFairyCameHome(bool blond) override;
    bool ShouldNextBeBlond() const override;
    void AddFashionHouse() override { ++m_fashionHouses; }
    // The last fashion house gone: the percentage returns to 0 and is saved.
    void RemoveFashionHouse() override;
    void ForgetFashionHouse() override { --m_fashionHouses; }

    // One more (fewer) blond fairy of the player's choice, the percentage
    // saved. False, and nothing changed or saved, when the blond count would
    // fall below 0 or exceed the fairies.
    bool AddBlondFairies(int n);
    bool RemoveBlondFairies(int n);

    int GetBlondFairyCount() const { return m_blondFairies; }
    int GetNormalFairyCount() const { return m_totalFairies - m_blondFairies; }
    int GetTotalFairies() const { return m_totalFairies; }
    int GetBlondAssigned() const { return m_blondAssigned; }
    int GetPercentage() const { return m_percentage; }
    int GetFashionHouseCount() const { return m_fashionHouses; }

    // The database's path in the user folder.
    static std::string FilePath();

private:
    bool ChangeBlond(int b);

    bool m_loaded = false;
    std::int32_t m_totalFairies = 0;
    std::int32_t m_blondFairies = 0;
    std::int32_t m_blondAssigned = 0;
    std::int32_t m_percentage = 0;
    std::int32_t m_blondToAssign = 0;
    std::int32_t m_normalOut = 0;
    std::int32_t m_blondOut = 0;
    std::int32_t m_fashionHouses = 0;
};

namespace game {

// The fairy manager the game's session answers with: one object for the
// whole run that forwards to the manager while it exists and answers as the
// null form while it does not (each loading makes it anew).
IFairyManager& CurrentFairyManager();

}  // namespace game
