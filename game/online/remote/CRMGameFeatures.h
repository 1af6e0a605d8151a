#pragma once
// The remote configuration's game features: a synchroniser runs the cloner
// (takes the live tables), the mapper and the merger, one step per call of
// Update, on the main thread. The mapper takes the player's level and
// experience and the configuration service's current configuration on the
// main thread, then parses it and computes the changes on "[Mapper
// Thread]" (CRMFeatureMapper.h); once that thread has ended (joined and
// freed on the next step) the synchroniser writes the whole list into the
// tables in that same main-thread step. The merger has nothing to merge and
// reports done at its start, so synchronisers queued behind it run.
//
// Operation states: 0 not started, 1 running, 3 done, 2 and 4 failed.
// Synchroniser states: 0 new, 1 running, 2 finished, 3 failed.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "game/online/remote/CRMFeatureMapper.h"

namespace ovwebtools {
class Thread;
}

namespace game::sns {

// What the remote-configuration run asks of the game.
struct RemoteConfigHost {
    // Appends the configuration service's current configuration; false when
    // it has none cached (unset: never).
    std::function<bool(std::string& text)> currentConfig;
    // The player's level and experience (0 and 0 without a player).
    std::function<void(std::uint32_t& level, std::uint32_t& xp)> player;
    // The live tables (unset: the game's singletons).
    std::function<FeatureTables()> tables;
    std::function<void(const std::string& line)> log;
};

// The tables the game's singletons hold now (null pointers for the absent).
FeatureTables GameFeatureTables();

class ICRMClonnerDTO {
public:
    explicit ICRMClonnerDTO(FeatureTables tables) : m_tables(tables) {}
    const std::vector<CMarketElement*>* GetMarketElements() const { return m_tables.marketElements; }
    std::map<int, std::shared_ptr<CExpansionPriceEntity>>* GetExpansionPrices() const {
        return m_tables.expansionPrices;
    }
    std::map<int, std::shared_ptr<CLevelUpInfoEntity>>* GetLevelProgression() const {
        return m_tables.levelProgression;
    }
    const FeatureTables& Tables() const { return m_tables; }

private:
    FeatureTables m_tables;
};

class ICRMOperation {
public:
    enum Kind : int { kCloner = 1, kMapper = 2, kMerger = 3 };
    enum State : int { kNotStarted = 0, kRunning = 1, kFailed = 2, kDone = 3, kFailedToMap = 4 };

    explicit ICRMOperation(int kind) : m_kind(kind) {}
    virtual ~ICRMOperation() = default;
    ICRMOperation(const ICRMOperation&) = delete;
    ICRMOperation& operator=(const ICRMOperation&) = delete;

    virtual void Start() = 0;
    // Polled once per synchroniser step while running.
    virtual void Update() = 0;
    int GetKind() const { return m_kind; }
    int GetState() const { return m_state.load(std::memory_order_acquire); }

protected:
    void SetState(int state) { m_state.store(state, std::memory_order_release); }

private:
    const int m_kind;
    std::atomic<int> m_state{kNotStarted};
};

class CRMOperation_Clonner : public ICRMOperation, public ICRMClonnerDTO {
public:
    explicit CRMOperation_Clonner(FeatureTables tables) : ICRMOperation(kCloner), ICRMClonnerDTO(tables) {}
    void Start() override { SetState(kDone); }
    void Update() override {}
};

class CRMOperation_Mapper : public ICRMOperation {
public:
    explicit CRMOperation_Mapper(const RemoteConfigHost& host);
    ~CRMOperation_Mapper() override;

    void SetTables(std::shared_ptr<ICRMClonnerDTO> tables) { m_tables = std::move(tables); }
    void Start() override;
    // Joins the ended thread, then applies its changes in one step.
    void Update() override;

    std::uint32_t GetPlayerLevel() const { return m_level; }
    std::uint32_t GetPlayerXp() const { return m_xp; }
    const FeatureMapping& Mapping() const { return m_mapping; }

private:
    static void Run(void* self, void*);
    void Log(const std::string& line) const;

    const RemoteConfigHost& m_host;
    std::shared_ptr<ICRMClonnerDTO> m_tables;
    std::unique_ptr<ovwebtools::Thread> m_thread;
    std::string m_config;
    std::uint32_t m_level = 0;
    std::uint32_t m_xp = 0;
    // Written by the thread before it ends; read after the join.
    FeatureTablesView m_view;
    FeatureMapping m_mapping;
    std::atomic<bool> m_ended{false};
};

class CRMOperation_Merger : public ICRMOperation {
public:
    CRMOperation_Merger() : ICRMOperation(kMerger) {}
    void Start() override { SetState(kDone); }
    void Update() override {}
};

class CRMGameFeatureSynchronizer {
public:
    enum State : int { kNew = 0, kRunning = 1, kFinished = 2, kFailed = 3 };

    // `host` outlives the synchroniser.
    explicit CRMGameFeatureSynchronizer(const RemoteConfigHost& host) : m_host(host) {}

    void Start();
    void Update();
    int GetState() const { return m_state; }
    std::size_t OperationCount() const { return m_operations.size(); }
    const std::shared_ptr<ICRMClonnerDTO>& GetTables() const { return m_tables; }

private:
    const RemoteConfigHost& m_host;
    std::deque<std::shared_ptr<ICRMOperation>> m_operations;
    std::shared_ptr<ICRMClonnerDTO> m_tables;
    int m_state = kNew;
};

}  // namespace game::sns
