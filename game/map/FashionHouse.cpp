/*
 * Adds to a plain house its count in the session's fairy manager, and decides whether a tap goes
 * to the house, the fairy style window or the minigame launcher. The constructor adds one count,
 * which is given back once, by OnDeleted or by the destructor. Taps are sorted by construction
 * first, then minigame, then house state.
 */
#include "game/map/FashionHouse.h"

#include "datarecords/entities/gen/CFashionHouseEntity.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/FairyManager.h"
#include "game/contracts/Session.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"

namespace game {

namespace {

std::unique_ptr<CMapElement> MakeFashionHouse(const CMapElementEntity& record, CGameMap* map,
                                              const SElementMakeContext& /*context*/) {
    return std::make_unique<CFashionHouse>(record, map);
}

}  // namespace

CFashionHouse::CFashionHouse(const CMapElementEntity& record, CGameMap* map) : CHouse(record, map) {
    GetSession().fairyManager.AddFashionHouse();
}

// A house that goes with its map never sees OnDeleted, so its count is given back here. After
// OnDeleted m_counted is false and nothing is given back twice.
CFashionHouse::~CFashionHouse() {
    if (m_counted) GetSession().fairyManager.ForgetFashionHouse();
}

bool CFashionHouse::Register() {
    return CElementFactory::Register(MakeEntityTag("FFHE"), &MakeFashionHouse);
}

// The cast also gives null when there is no template at all.
const CFashionHouseTemplateEntity* CFashionHouse::GetFashionTemplate() const {
    return dynamic_cast<const CFashionHouseTemplateEntity*>(GetTemplateEntity());
}

void CFashionHouse::OnDeleted() {
    CHouse::OnDeleted();
    GetSession().fairyManager.RemoveFashionHouse();
    m_counted = false;
}

void CFashionHouse::OpenStyleWindow() {
    if (GetMap() != nullptr && GetMap()->GetCamera() != nullptr)
        GetMap()->GetCamera()->ScrollTo(GetPosition(), kCameraScrollMs);
    GetSession().elementScreens.OpenFairyStyleWindow();
}

void CFashionHouse::OpenMinigameLauncher() {
    IElementScreens& screens = GetSession().elementScreens;
    // Asked before the camera moves, so a refused launcher leaves the view where it was.
    if (!screens.CanOpenMinigameLauncher()) return;
    if (GetMap() != nullptr && GetMap()->GetCamera() != nullptr)
        GetMap()->GetCamera()->ScrollTo(GetPosition(), kCameraScrollMs);
    const MinigameLaunch launch = GetMinigameLaunch();
    screens.OpenMinigameLauncher(GetTemplateEntity(), *this, launch.cooldownStart, launch.cooldownMinutes,
                                 launch.minigameId, 0);
}

void CFashionHouse::OnDefaultClick(EEventScheduling stage) {
    // Building, and the collecting stages of a ready house, go as a house's.
    if (IsInConstruction()) {
        CHouse::OnDefaultClick(stage);
        return;
    }
    if (HostsMinigame()) {
        pendingClickState = 3;
        OpenMinigameLauncher();
        return;
    }
    if (GetState() == 0) {
        OpenStyleWindow();
        return;
    }
    if (GetState() != 1) return;
    // In state 1 a kClickEnd with pendingClickState 2 goes on to the house, while the same stage
    // with pendingClickState 1 opens the style window.
    const bool collecting = stage == kClickStart || (stage == kClickActionPoint && pendingClickState == 1) ||
                            (stage == kClickEnd && pendingClickState == 2);
    if (collecting) {
        CHouse::OnDefaultClick(stage);
    } else {
        OpenStyleWindow();
    }
}

}  // namespace game
