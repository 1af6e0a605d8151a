/*
 * Decides where citizens, dwarfs and fairies go and what happens when they arrive. Each is a small
 * state machine over m_activity and m_timerMs: ChooseTarget picks the next element, OnReachTarget
 * reports the visit and restarts the timer, and CanLeaveTarget holds the worker until enough time
 * has passed. m_lastTypeCode carries the kind of place last visited, so a home learns where its
 * worker has been. Fairies also share a balance of blond looks with the session's fairy manager,
 * which has to be told of each change of look.
 */
#include "game/actors/Residents.h"

#include <vector>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/FairyManager.h"
#include "game/contracts/Session.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/map/MineralSource.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace {

constexpr std::uint32_t kWorkplace = MakeEntityTag("WORK");
constexpr std::uint32_t kHouse = MakeEntityTag("HOUS");
constexpr std::uint32_t kPath = MakeEntityTag("PATH");
constexpr std::uint32_t kDecoration = MakeEntityTag("DECO");
constexpr std::uint32_t kMine = MakeEntityTag("MINE");
constexpr std::uint32_t kPlant = MakeEntityTag("PLAN");

// Animation groups.
constexpr int kStanding = 0;
constexpr int kWalkingGroup = 4;
constexpr int kDwarfCarrying = 10;
constexpr int kFairyWorking = 8;

constexpr float kCitizenRoad = 0.4f;
constexpr float kDwarfRoad = 0.2f;
constexpr float kFairyRoad = 1.0f;

}  // namespace

// --- citizen -----------------------------------------------------------------

std::string CWorkerCitizen::RandomSpriteFile() {
    static const char* const kLooks[] = {
        "population/citizens/citizen_fairy_walk.bsprite", "population/citizens/citizen_bard_WALK.bsprite",
        "population/citizens/citizen_elf_w_WALK.bsprite", "population/citizens/citizen_mage_walk.bsprite"};
    // The low 16 bits become a fraction from 0 to just under 1. Below 0.8 its tenths 0 to 7 are
    // folded onto four looks, 20% each: 0.57 gives 5, and 5 % 4 = 1 picks the second. The last two
    // looks get 10% each.
    const double x = static_cast<double>(kesto::core::RandomWord() & 0xFFFFu) / 65536.0;
    if (x < 0.8) return kLooks[static_cast<int>(x * 10.0) % 4];
    return x < 0.9 ? "population/citizens/citizen_rapunzel_walk.bsprite"
                   : "population/citizens/citizen_fairy_2_walk.bsprite";
}

CWorkerCitizen::CWorkerCitizen(CGameMap& map, const CMapElement* home)
    : CWorkerCitizen(map, home, RandomSpriteFile(), true) {}

// With countsVisits false the walker moves in the same way, but the elements are not told of its
// visits.
CWorkerCitizen::CWorkerCitizen(CGameMap& map, const CMapElement* home, std::string spriteFile,
                               bool countsVisits)
    : CWalkingWorker(map, home, kCitizen, kCitizenRoad, std::move(spriteFile), kSpeed),
      m_countsVisits(countsVisits) {}

const char* CWorkerCitizen::GetPortraitSpriteFile() {
    return "population/citizens/portraits.bsprite";
}

int CWorkerCitizen::GetRandomPortraitFrame() {
    // Three bits of the random word give a frame from 0 to 7.
    return static_cast<int>((kesto::core::RandomWord() >> 2) & 7u);
}

CMapElement* CWorkerCitizen::ChooseTarget() {
    CMapElement* workplace = GetMap().FindWorkTarget(*this, kWorkplace, false);
    CMapElement* house = GetMap().FindWorkTarget(*this, kHouse, false);
    CMapElement* path = GetMap().FindWorkTarget(*this, kPath, false);
    CMapElement* decoration = GetMap().FindWorkTarget(*this, kDecoration, false);
    CMapElement* home = GetHome();
    const CMapElement* current = GetTarget();
    SetAnimBase(kWalkingGroup);
    struct Candidate {
        CMapElement* element;
        int activity;
    };
    std::vector<Candidate> list;
    // A range test over the enumeration, so it depends on the order in which the activities are
    // declared. Home is offered only to a citizen who is already out.
    const bool out = m_activity >= kToWorkplace && m_activity <= kToPathOrDecoration;
    if (out && home != nullptr) list.push_back({home, kGoingHome});
    // The current target is left out so that the citizen does not choose the place where it
    // already stands; the house search also leaves out its own home.
    if (workplace != nullptr && workplace != current) list.push_back({workplace, kToWorkplace});
    if (house != nullptr && house != home && house != current) list.push_back({house, kToHouse});
    if (path != nullptr && path != current) list.push_back({path, kToPathOrDecoration});
    if (decoration != nullptr && decoration != current) list.push_back({decoration, kToPathOrDecoration});
    // With nowhere to go the activity stays as it was, though the walking animation has already
    // been set.
    if (list.empty()) return nullptr;
    // Every entry has the same chance whatever its kind: with home, a workplace and a path listed,
    // each is picked one time in three.
    const Candidate& pick = list[static_cast<std::size_t>(RandomRange(0, static_cast<int>(list.size())))];
    m_activity = pick.activity;
    return pick.element;
}

void CWorkerCitizen::OnReachTarget(CMapElement& element) {
    switch (m_activity) {
        case kToWorkplace:
            // Stored before the report, so a workplace or house is told its own type. Going home
            // reports first and stores after, so the home receives the type of the place visited
            // before.
            m_lastTypeCode = element.GetTypeCode();
            if (m_countsVisits) element.OnCitizenVisit(m_lastTypeCode);
            m_visible = false;
            m_timerMs = 0;
            break;
        case kToHouse:
            m_timerMs = 0;
            m_lastTypeCode = element.GetTypeCode();
            if (m_countsVisits) element.OnCitizenVisit(m_lastTypeCode);
            // Separates standing at the door from walking there; UpdateActivity waits for this
            // state.
            m_activity = kInHouse;
            break;
        case kToPathOrDecoration:
            m_timerMs = 0;
            m_lastTypeCode = element.GetTypeCode();
            break;
        case kGoingHome:
            m_visible = false;
            if (m_countsVisits) element.OnWorkerVisit(m_lastTypeCode);
            m_lastTypeCode = element.GetTypeCode();
            m_activity = kAtHome;
            m_timerMs = 0;
            // Back home, the citizen must be called out again: CanBeCalledOut demands that this
            // flag is clear.
            m_readyToLeave = false;
            break;
        default:
            // Other activities have no arrival, and returning here also skips the change to the
            // standing animation.
            return;
    }
    SetAnimBase(kStanding);
}

void CWorkerCitizen::UpdateActivity(int elapsedMs) {
    m_timerMs += elapsedMs;
    // After two seconds at the house the citizen goes out of sight. The timer is not restarted, so
    // the 7000 ms in CanLeaveTarget still count from the arrival, which leaves about five seconds
    // unseen.
    if (m_activity == kInHouse && m_timerMs >= 2000) {
        m_activity = kLeavingHouse;
        m_visible = false;
        m_lastDirection = CPathWalker::kRowsIncreasing;
        SetAnimBase(kWalkingGroup);
    }
}

// Stays in milliseconds since the arrival, because OnReachTarget sets the timer to zero: ten
// seconds at a workplace, seven at a house, five elsewhere.
bool CWorkerCitizen::CanLeaveTarget() {
    switch (m_activity) {
        case kAtHome:
        case kToPathOrDecoration:
        case kGoingHome:
            return m_timerMs >= 5000;
        case kToWorkplace:
            return m_timerMs >= 10000;
        case kToHouse:
        case kInHouse:
        case kLeavingHouse:
            return m_timerMs >= 7000;
        default:
            return false;
    }
}

bool CWorkerCitizen::CanBeCalledOut() {
    return m_timerMs >= 5000 && !m_readyToLeave && m_activity == kAtHome;
}

void CWorkerCitizen::ResetActivity() {
    m_activity = kAtHome;
    m_timerMs = 0;
}

// --- dwarf -------------------------------------------------------------------

CWorkerDwarf::CWorkerDwarf(CGameMap& map, const CMapElement* home)
    : CWalkingWorker(map, home, kDwarf, kDwarfRoad, kSprite, kSpeed) {}

CMapElement* CWorkerDwarf::ChooseTarget() {
    // The activity changes on arrival, not on departure. kFromMine therefore covers both the stay
    // in the mine and the walk home, and kResting both the rest and the walk to the mine.
    if (m_activity == kFromMine) {
        SetAnimBase(kDwarfCarrying);
        return GetHome();
    }
    if (m_activity != kResting) return nullptr;
    CMapElement* mine = GetMap().FindWorkTarget(*this, kMine, true);
    // Restarted even when no mine is found, so the dwarf then waits another five seconds before it
    // may leave.
    m_timerMs = 0;
    // The mineral source is told as soon as it is chosen, before the dwarf sets out. The cast
    // gives null for no mine or another kind of element, and the call is then skipped.
    if (auto* source = dynamic_cast<CMineralSource*>(mine)) source->OnDwarfDelivery();
    SetAnimBase(kWalkingGroup);
    return mine;
}

void CWorkerDwarf::OnReachTarget(CMapElement& element) {
    if (m_activity == kFromMine) {
        m_visible = false;
        // The home is told the type of the mine, so the report has to come before m_lastTypeCode
        // is overwritten.
        element.OnWorkerVisit(m_lastTypeCode);
        m_lastTypeCode = element.GetTypeCode();
        m_activity = kResting;
        m_timerMs = 0;
        m_readyToLeave = false;
    } else if (m_activity == kResting) {
        m_lastTypeCode = element.GetTypeCode();
        // Here the type is stored first, so the mine receives its own type.
        element.OnWorkerVisit(m_lastTypeCode);
        m_visible = false;
        m_activity = kFromMine;
        m_timerMs = 0;
    }
    SetAnimBase(kStanding);
}

bool CWorkerDwarf::CanLeaveTarget() {
    if (m_activity == kFromMine) return m_timerMs >= 10000;
    if (m_activity == kResting) return m_timerMs >= 5000;
    return false;
}

bool CWorkerDwarf::CanBeCalledOut() {
    return m_timerMs >= 5000 && !m_readyToLeave && m_activity == kResting;
}

void CWorkerDwarf::ResetActivity() {
    m_activity = kResting;
    m_timerMs = 0;
}

// --- fairy -------------------------------------------------------------------

CWorkerFairy::CWorkerFairy(CGameMap& map, const CMapElement* home)
    : CWalkingWorker(map, home, kFairy, kFairyRoad, kPlainSprite, kSpeed) {
    IFairyManager& fairies = GetMap().GetSession().fairyManager;
    // A balance of 1 or more means blond looks are waiting to be given out. The fairy takes one
    // and reports it, which RefreshLook does as well for later changes.
    m_blond = fairies.GetBlondToAssign() >= 1;
    if (m_blond) {
        ChangeSprite(kBlondSprite);
        fairies.OnFairyTurnedBlond();
    }
}

CMapElement* CWorkerFairy::ChooseTarget() {
    CMapElement* plant = GetMap().FindWorkTarget(*this, kPlant, true);
    CMapElement* result = plant;
    // Without a plant, a fairy at home gets null and stays, and one that is out turns back home. A
    // plant that is found leaves the activity unchanged until the arrival.
    if (plant == nullptr) {
        m_timerMs = 0;
        m_pulse = false;
        if (m_activity != kAtHome) {
            CMapElement* home = GetHome();
            if (home != nullptr) {
                m_activity = kGoingHome;
                result = home;
            } else {
                // Neither plant nor home: the fairy gives up.
                m_visible = false;
                SetAnimBase(kStanding);
                // Without a target to return, the state is switched by hand and the old target let
                // go.
                m_state = kLeaving;
                AbandonTarget();
            }
        }
    }
    SetAnimBase(kWalkingGroup);
    return result;
}

void CWorkerFairy::OnReachTarget(CMapElement& element) {
    if (m_activity == kGoingHome) {
        m_visible = false;
        element.OnWorkerVisit(m_lastTypeCode);
        m_lastTypeCode = element.GetTypeCode();
        m_timerMs = 0;
        m_readyToLeave = false;
        m_activity = kAtHome;
        // The manager must hear the look she came home with, so this comes before RefreshLook,
        // which may change it.
        GetSession().fairyManager.OnFairyCameHome(m_blond);
        RefreshLook();
    } else if (m_activity == kAtHome || m_activity == kAtPlant) {
        m_lastTypeCode = element.GetTypeCode();
        element.OnWorkerVisit(m_lastTypeCode);
        // Unlike a dwarf in a mine, the fairy stays in sight while she works.
        m_visible = true;
        m_activity = kAtPlant;
        m_timerMs = 0;
        SetAnimBase(kFairyWorking);
    }
}

void CWorkerFairy::UpdateActivity(int elapsedMs) {
    m_pulse = false;
    m_timerMs += elapsedMs;
    // Every two seconds the timer starts again and m_pulse is true for that one update.
    // CanLeaveTarget accepts the pulse because the timer it would otherwise test has just become
    // zero.
    if ((m_activity == kAtPlant || m_activity == kGoingHome) && m_timerMs >= 2000) {
        m_timerMs = 0;
        m_pulse = true;
    }
    // Looks change while she is hidden at home, so no fairy switches colour in view.
    if (m_activity == kAtHome && !m_visible) RefreshLook();
}

bool CWorkerFairy::CanLeaveTarget() {
    if (m_activity == kAtPlant || m_activity == kGoingHome) {
        const CMapElement* target = GetTarget();
        // Time alone does not free her: she stays as long as the target is growing, and without a
        // target the answer is no.
        return (m_timerMs >= 2000 || m_pulse) && target != nullptr && !target->IsGrowing();
    }
    if (m_activity == kAtHome) {
        // At home she also waits for her turn: she may go only if her look is the one the manager
        // wants next.
        return m_timerMs >= 5000 && m_blond == GetSession().fairyManager.ShouldNextBeBlond();
    }
    return false;
}

bool CWorkerFairy::CanBeCalledOut() {
    return m_timerMs >= 5000 && !m_readyToLeave && m_activity == kAtHome;
}

void CWorkerFairy::ResetActivity() {
    m_activity = kAtHome;
    m_timerMs = 0;
}

void CWorkerFairy::OnElementRemoved(int event, CMapElement* element) {
    if (event != kElementRemoved || element == nullptr) return;
    const int id = element->GetEntity().GetElementId();
    if (m_homeId != 0 && id == m_homeId) {
        // An uncounted fairy merely forgets the lost home. Others leave with it, but only while
        // standing at home or at a plant.
        if (m_uncounted) {
            m_homeId = 0;
        } else if ((m_activity == kAtHome || m_activity == kAtPlant) && m_state == kAtTarget) {
            Leave();
        }
    }
    // The removed element was her destination, so a new one is chosen at once.
    if (m_targetId != 0 && id == m_targetId) GoTo(ChooseTarget());
}

void CWorkerFairy::Leave() {
    CMapElement* target = GetTarget();
    if (target == nullptr) return;
    m_visible = false;
    SetAnimBase(kStanding);
    // The target is told of the loss and its count of workers lowered; without a target nothing
    // changes, not even her visibility.
    target->OnWorkerKilled();
    LowerTargetCount(target);
}

void CWorkerFairy::RefreshLook() {
    IFairyManager& fairies = GetSession().fairyManager;
    // The sign gives the direction: above zero a plain fairy turns blond, below zero a blond one
    // turns plain, and at zero nobody changes. A fairy already in the wanted look leaves the
    // balance to others.
    const int n = fairies.GetBlondToAssign();
    if (n > 0 && !m_blond) {
        m_blond = true;
        ChangeSprite(kBlondSprite);
        fairies.OnFairyTurnedBlond();
    } else if (n < 0 && m_blond) {
        m_blond = false;
        ChangeSprite(kPlainSprite);
        fairies.OnFairyTurnedNormal();
    }
}

// --- homes -------------------------------------------------------------------

std::unique_ptr<CWalkingWorker> CreateForHome(CGameMap& map, const CMapElement& home, int workerType) {
    switch (workerType) {
        case 0:
        case 1:
        case 5:
            return std::make_unique<CWorkerDwarf>(map, &home);
        case 2:
        case 3:
        case 4:
            // Registered before the fairy is built, because her constructor already asks the
            // manager whether to be blond.
            map.GetSession().fairyManager.AddFairies(1, false);
            return std::make_unique<CWorkerFairy>(map, &home);
        case 6:
            return std::make_unique<CWorkerCitizen>(map, &home);
        default:
            // Other worker types have no walker, so callers must expect null.
            return nullptr;
    }
}

}  // namespace game
