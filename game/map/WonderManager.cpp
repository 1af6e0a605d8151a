/*
 * Keeps the list of wonder templates and answers three questions from the elements on the current
 * map: how much bonus the completed wonders give together, which wonders have their required
 * buildings standing, and whether a finished building deserves the banner. Each is worked out
 * afresh from the map when called, and without a map the calls end early. Sessions reach the
 * manager through a forwarding object that looks it up on each call.
 */
#include "game/map/WonderManager.h"

#include <list>
#include <utility>

#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/Session.h"
#include "game/map/Constructable.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"

namespace game {

namespace {

class WonderManagerNow final : public IWonderManager {
public:
    void ClearWonderTemplates() override { Wonders().ClearWonderTemplates(); }
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> wonder) override {
        Wonders().AddWonderTemplate(std::move(wonder));
    }
    void UpdateTotalBonus() override { Wonders().UpdateTotalBonus(); }
    int GetTotalBonus() const override { return Wonders().GetTotalBonus(); }
    void CheckUnlockedWonders(bool tracking) override { Wonders().CheckUnlockedWonders(tracking); }
    void OnBuildingFinished(int templateId) override { Wonders().OnBuildingFinished(templateId); }

private:
    // The lookup is repeated for each call and its result is not stored, so a reference to the
    // forwarder stays usable when the manager is destroyed and created again.
    static IWonderManager& Wonders() {
        CWonderManager* wonders = CWonderManager::GetInstance();
        return wonders != nullptr ? static_cast<IWonderManager&>(*wonders) : NullWonderManager();
    }
};

constexpr std::uint32_t kWonderCode = MakeEntityTag("WOND");

}  // namespace

CWonderManager::CWonderManager() = default;

CWonderManager::~CWonderManager() = default;

void CWonderManager::AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> wonder) {
    if (wonder != nullptr) m_templates.push_back(std::move(wonder));
}

void CWonderManager::UpdateTotalBonus() {
    // Cleared before the map check, so without a map the total is 0 and not the last map's value.
    m_totalBonus = 0;
    CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return;
    std::vector<CMapElement*> wonders;
    map->GetElementsByTypeCode(kWonderCode, wonders);
    for (const CMapElement* element : wonders) m_totalBonus += FinishedWonderBonus(*element);
    map->SetWonderTotalBonus(m_totalBonus);
}

// Usable for any element: one that is not a constructable with a wonder template and the wonder
// type code yields 0.
int CWonderManager::FinishedWonderBonus(const CMapElement& element) {
    const auto* wonder = dynamic_cast<const CConstructable*>(&element);
    const auto* t = dynamic_cast<const CWonderTemplateEntity*>(element.GetTemplateEntity());
    if (wonder == nullptr || t == nullptr || element.GetTypeCode() != kWonderCode) return 0;
    // Complete means the steps have reached the clicks needed: at 4 of 5 the wonder adds 0, at 5
    // of 5 its whole bonus.
    return wonder->GetBuildClicks() <= wonder->GetConstructionStep() ? t->GetBonus() : 0;
}

void CWonderManager::OnBuildingFinished(int templateId) {
    const CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return;
    for (const auto& wonder : m_templates) {
        for (int required : wonder->m_wonderIntList1) {
            std::list<CMapElement*> finished;
            map->GetElementsByTemplateId(finished, templateId, true);
            // The banner is for the first building of its kind: a second one makes the size 2 and
            // is passed over.
            if (required != templateId || finished.size() != 1) continue;
            IWonderBanner& banner = map->GetSession().wonderBanner;
            if (!banner.RestartShown(*wonder)) banner.Show(*wonder);
            // One banner per finished building. If two wonders require it, the one added first is
            // shown.
            return;
        }
    }
}

void CWonderManager::CheckUnlockedWonders(bool tracking) {
    const CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return;
    for (const auto& wonder : m_templates) {
        // Each id is handled once, which keeps the tracking event from repeating.
        // ClearWonderTemplates does not empty this set, so the ids outlast a reload of the
        // templates.
        if (IsUnlocked(wonder->GetId())) continue;
        // A wonder that requires nothing passes the loop untouched and unlocks on the first check.
        bool standing = true;
        for (int required : wonder->m_wonderIntList1) {
            if (map->FindElementByTemplateId(required) == nullptr) {
                standing = false;
                break;
            }
        }
        if (!standing) continue;
        m_unlocked.insert(wonder->GetId());
        // A call without tracking still records the unlock, so a later call with tracking does not
        // report that wonder.
        if (tracking)
            map->GetSession().mapHost.TrackEvent(kUnlockEvent, wonder->GetTrackingItemId(),
                                                 wonder->GetTrackingItemType());
    }
}

IWonderManager& CurrentWonderManager() {
    static WonderManagerNow wonders;
    return wonders;
}

}  // namespace game
