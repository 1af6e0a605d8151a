/*
 * Turns the saved blond percentage and the running fairy total into a target of blond fairies, and
 * tracks how far the styles already given are from it. Adding fairies rounds the target anew from
 * the percentage; a player's change goes the other way, from a new target back to a percentage,
 * and saves it. Throughout, m_blondToAssign equals m_blondFairies minus m_blondAssigned. A
 * separate pair of counters follows the fairies that are out and decides the next one's style.
 */
#include "game/map/WorkerFairyManager.h"

#include <cmath>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace {

class FairyManagerNow final : public game::IFairyManager {
public:
    void AddFairies(int n, bool blond) override { Fairies().AddFairies(n, blond); }
    int GetBlondToAssign() const override { return Fairies().GetBlondToAssign(); }
    void OnFairyTurnedBlond() override { Fairies().OnFairyTurnedBlond(); }
    void OnFairyTurnedNormal() override { Fairies().OnFairyTurnedNormal(); }
    void OnFairyWentOut(bool blond) override { Fairies().OnFairyWentOut(blond); }
    void OnFairyCameHome(bool blond) override { Fairies().OnFairyCameHome(blond); }
    bool ShouldNextBeBlond() const override { return Fairies().ShouldNextBeBlond(); }
    void AddFashionHouse() override { Fairies().AddFashionHouse(); }
    void RemoveFashionHouse() override { Fairies().RemoveFashionHouse(); }
    void ForgetFashionHouse() override { Fairies().ForgetFashionHouse(); }

private:
    // Looked up on each call and not kept, because the manager may be destroyed and made again
    // while this object lives on. The cast gives both arms of the conditional one type.
    static game::IFairyManager& Fairies() {
        CWorkerFairyManager* fairies = CWorkerFairyManager::GetInstance();
        return fairies != nullptr ? static_cast<game::IFairyManager&>(*fairies) : game::NullFairyManager();
    }
};

// floor(value + 0.5) in double precision, truncated to an int.
std::int32_t RoundHalfUp(double value) {
    return static_cast<std::int32_t>(std::floor(value + 0.5));
}

}  // namespace

CWorkerFairyManager::CWorkerFairyManager() = default;

CWorkerFairyManager::~CWorkerFairyManager() = default;

std::string CWorkerFairyManager::FilePath() {
    return kesto::System::GetUserFolder(kFileName);
}

void CWorkerFairyManager::Load() {
    tamsa::RecordDB db(FilePath());
    game::save::LoadSaveDatabase(db, kRecordKey);
    m_percentage = 0;
    const tamsa::Record& record = db.Get(kRecordKey);
    if (record.GetType() == tamsa::Record::TYPE_BLOB) {
        const tamsa::Record::Blob& bytes = record.GetBlob();
        kesto::stream::ByteReader reader(bytes.data(), bytes.size());
        std::int32_t percentage = 0;
        // Copied only after a full read, so a blob that is too short leaves the 0 set above.
        if (reader.I32(percentage)) m_percentage = percentage;
    }
    m_totalFairies = 0;
    m_blondFairies = 0;
    m_blondAssigned = 0;
    m_blondToAssign = 0;
    m_normalOut = 0;
    m_blondOut = 0;
    m_fashionHouses = 0;
    m_loaded = true;
}

bool CWorkerFairyManager::Save() const {
    std::vector<uint8_t> bytes;
    kesto::stream::ByteWriter writer(bytes);
    writer.I32(m_percentage);
    tamsa::Record record;
    record.SetBlob(bytes.data(), bytes.size());
    tamsa::RecordDB db(FilePath());
    db.Set(kRecordKey, record);
    // RecordDB::Save writes a temporary file and renames it over the old one.
    return db.Save();
}

// The target is recomputed from the whole total, not added up per call, so rounding errors do not
// pile up: at 30 percent, 7 fairies give 2.1, hence 2 blond. m_blondToAssign turns negative when
// more fairies are blond than the target asks for.
void CWorkerFairyManager::AddFairies(int n, bool blond) {
    m_totalFairies += n;
    m_blondFairies = RoundHalfUp(m_percentage * 0.01 * m_totalFairies);
    if (blond) m_blondAssigned += n;
    m_blondToAssign = m_blondFairies - m_blondAssigned;
}

// Moves one fairy from to-assign to assigned; their sum stays the target m_blondFairies.
void CWorkerFairyManager::OnFairyTurnedBlond() {
    --m_blondToAssign;
    ++m_blondAssigned;
}

void CWorkerFairyManager::OnFairyTurnedNormal() {
    ++m_blondToAssign;
    --m_blondAssigned;
}

void CWorkerFairyManager::OnFairyWentOut(bool blond) {
    ++(blond ? m_blondOut : m_normalOut);
}

// Needs the same flag the fairy went out with, or both out counters drift.
void CWorkerFairyManager::OnFairyCameHome(bool blond) {
    --(blond ? m_blondOut : m_normalOut);
}

// Compares the blond share of the fairies now out with the percentage. At 40 percent with 1 blond
// of 3 out, 33 is below 40 and the next is blond; with 2 of 4 out, 50 is not. With none out there
// is no share, so the majority style decides.
bool CWorkerFairyManager::ShouldNextBeBlond() const {
    const std::int32_t out = m_normalOut + m_blondOut;
    if (out == 0) return m_percentage > 50;
    return RoundHalfUp(m_blondOut * 100.0 / out) < m_percentage;
}

void CWorkerFairyManager::RemoveFashionHouse() {
    --m_fashionHouses;
    if (m_fashionHouses != 0) return;
    // The last fashion house left the town; the blond count itself follows
    // at the next AddFairies.
    m_percentage = 0;
    m_blondToAssign = m_blondFairies - m_blondAssigned;
    Save();
}

bool CWorkerFairyManager::AddBlondFairies(int n) {
    return ChangeBlond(m_blondFairies + n);
}

bool CWorkerFairyManager::RemoveBlondFairies(int n) {
    return ChangeBlond(m_blondFairies - n);
}

bool CWorkerFairyManager::ChangeBlond(int b) {
    if (b < 0 || b > m_totalFairies) return false;
    // No fairies (only a change by 0 gets here): no share to divide.
    m_percentage = m_totalFairies > 0 ? RoundHalfUp(b * 100.0 / m_totalFairies) : 0;
    m_blondFairies = b;
    m_blondToAssign = b - m_blondAssigned;
    Save();
    return true;
}

namespace game {

IFairyManager& CurrentFairyManager() {
    static FairyManagerNow fairies;
    return fairies;
}

}  // namespace game
