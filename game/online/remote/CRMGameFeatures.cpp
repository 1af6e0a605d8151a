/*
 * Runs the steps that bring the remote configuration into the game's tables, one after another
 * from a queue that Update advances by one step per call. The mapping step copies its inputs, does
 * the slow parsing on a worker thread and writes the tables from Update, on the thread that calls
 * it. Tables found by the first operation are handed to the mapper just before it starts, so the
 * queue's order matters. A failed operation drops the ones behind it.
 */
#include "game/online/remote/CRMGameFeatures.h"

#include <utility>

#include "datarecords/entities/ExpansionPriceManager.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "game/market/Market.h"
#include "webtools/Thread.h"

namespace game::sns {

// Gathers pointers to the live tables, not copies. A manager that does not exist leaves its
// pointer null, which ViewFeatureTables reads as an empty table.
FeatureTables GameFeatureTables() {
    FeatureTables tables;
    if (CMarket* market = CMarket::GetInstance()) tables.marketElements = &market->GetActiveElements();
    if (CExpansionPriceEntityManager* prices = CExpansionPriceEntityManager::GetInstance())
        tables.expansionPrices = &prices->GetTable();
    if (CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance())
        tables.levelProgression = &levels->GetTable();
    return tables;
}

CRMOperation_Mapper::CRMOperation_Mapper(const RemoteConfigHost& host)
    : ICRMOperation(kMapper), m_host(host) {}

CRMOperation_Mapper::~CRMOperation_Mapper() {
    // The thread reads only this operation's copies; it ends on its own.
    if (m_thread != nullptr) m_thread->Join();
}

void CRMOperation_Mapper::Log(const std::string& line) const {
    if (m_host.log) m_host.log("remote configuration: " + line);
}

// Fills the level, experience, configuration and view before the thread starts. From then until
// m_ended is set they belong to the worker and must not be changed.
void CRMOperation_Mapper::Start() {
    SetState(kRunning);
    if (m_host.player) m_host.player(m_level, m_xp);
    if (!m_host.currentConfig || !m_host.currentConfig(m_config)) {
        Log("no configuration to map");
        SetState(kFailedToMap);
        return;
    }
    m_view = ViewFeatureTables(m_tables != nullptr ? m_tables->Tables() : FeatureTables());
    m_thread =
        std::make_unique<ovwebtools::Thread>(&CRMOperation_Mapper::Run, this, nullptr, "[Mapper Thread]");
    m_thread->Start(2);
    if (m_thread->GetState() == ovwebtools::Thread::kFailed) {
        // Dropping the thread object keeps Update and the destructor from joining a thread that
        // never ran.
        m_thread.reset();
        Log("the mapper thread did not start");
        SetState(kFailedToMap);
    }
}

void CRMOperation_Mapper::Run(void* self, void*) {
    auto* mapper = static_cast<CRMOperation_Mapper*>(self);
    mapper->m_mapping = MapGameFeatures(mapper->m_config, mapper->m_view, mapper->m_level, mapper->m_xp);
    // Must stay the last statement: the release store, paired with the acquire load in Update,
    // makes the finished m_mapping visible to the thread that reads it.
    mapper->m_ended.store(true, std::memory_order_release);
}

void CRMOperation_Mapper::Update() {
    // Returns at once while the worker is busy, so polling does not block the caller. After the
    // reset below, the null thread makes further calls do nothing.
    if (m_thread == nullptr || !m_ended.load(std::memory_order_acquire)) return;
    m_thread->Join();
    m_thread.reset();
    // The worker only collects its lines; they are logged here, so the host's log function is
    // called on the updating thread.
    for (const std::string& line : m_mapping.log) Log(line);
    if (!m_mapping.ok) {
        SetState(kFailedToMap);
        return;
    }
    // The tables are fetched again, because they may have changed since Start took the view.
    if (!ApplyFeatureChanges(m_tables != nullptr ? m_tables->Tables() : FeatureTables(), m_view,
                             m_mapping.changes)) {
        Log("the tables changed while the configuration was mapped; nothing applied");
        SetState(kFailedToMap);
        return;
    }
    SetState(kDone);
}

void CRMGameFeatureSynchronizer::Start() {
    // A second call during a run is ignored. After a finished or failed run the queue is empty, so
    // a new run can start.
    if (m_state == kRunning) return;
    m_state = kRunning;
    m_operations.push_back(
        std::make_shared<CRMOperation_Clonner>(m_host.tables ? m_host.tables() : GameFeatureTables()));
    m_operations.push_back(std::make_shared<CRMOperation_Mapper>(m_host));
    m_operations.push_back(std::make_shared<CRMOperation_Merger>());
}

void CRMGameFeatureSynchronizer::Update() {
    if (m_operations.empty()) return;
    // This copy of the pointer keeps the operation alive when pop_front or clear removes it from
    // the queue below.
    const std::shared_ptr<ICRMOperation> head = m_operations.front();
    switch (head->GetState()) {
        case ICRMOperation::kNotStarted:
            // Done now and not at creation, because m_tables is set only when the cloner has
            // finished.
            if (head->GetKind() == ICRMOperation::kMapper)
                static_cast<CRMOperation_Mapper&>(*head).SetTables(m_tables);
            head->Start();
            break;
        case ICRMOperation::kRunning:
            head->Update();
            break;
        // Removal takes a call of its own: an operation that completes inside Start leaves the
        // queue on the next Update.
        case ICRMOperation::kDone:
            if (head->GetKind() == ICRMOperation::kCloner)
                m_tables = std::static_pointer_cast<CRMOperation_Clonner>(head);
            m_operations.pop_front();
            if (m_operations.empty()) m_state = kFinished;
            break;
        default:
            m_operations.clear();
            m_state = kFailed;
            break;
    }
}

}  // namespace game::sns
