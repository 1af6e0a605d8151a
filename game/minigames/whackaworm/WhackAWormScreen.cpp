/*
 * Shows a round of whack-a-worm on the whole screen and ties it to the town. CWhackAWormGui owns
 * the playfield, which runs the worms and calls back for progress, pickups and the won round,
 * while the window draws the HUD, the flowers and the whirl charges around it. A whirl pauses the
 * field and freezes the worms until its flowers have played, then finishes them and takes a
 * charge. GS_WhackAWorm puts the window on the stack, watches for the round's end in UpdateState
 * and then opens the result popup, whose credit callback commits the round.
 */
#include "game/minigames/whackaworm/WhackAWormScreen.h"

#include <cstdio>
#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CWhackAWormEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/actors/ExplorationRewardFx.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/WormRounds.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/FlyingIconOverGuiManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/ProgressBar.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/minigames/whackaworm/WormCompletePopup.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

// Element numbers of the round's layout, used for drawing, for showing and hiding, and for reading
// positions.
constexpr int kBackground = 0;
constexpr int kProgressBox = 2;
constexpr int kNoChargeCover = 7;
constexpr int kNoChargeArt = 9;
constexpr int kChargesArt = 10;
constexpr int kChargeText = 11;
constexpr int kAffordableArt = 12;
constexpr int kNoChargeArt2 = 14;
constexpr int kChargesArt2 = 15;
constexpr int kUseText = 17;
constexpr int kOneText = 18;
constexpr int kWhirlIconBox = 19;
constexpr int kPhoneFieldBox = 22;
constexpr int kBurstBox = 24;
constexpr int kFirstAppleBox = 25;
constexpr int kMenuText = 30;
constexpr int kWaveText = 31;
constexpr int kRubies = 1;
constexpr int kBuyValue = 25543;
// Stretches x alone on wide screens. The background, the apples and the flower burst all use it,
// so they stay in line with each other.
constexpr float kWideStretch = 1.109375f;
constexpr std::uint32_t kVeil = 0x70000000u;
constexpr std::uint32_t kNoMask = 0xFFFFFFFFu;
constexpr const char* kBackgroundSprite = "ui/whack_worms_bg.bsprite";
constexpr const char* kBarSprite = "ui/worms_progress_bar.bsprite";
constexpr const char* kWhirlFxSprite = "iso_map/flower_fx.bsprite";
constexpr const char* kWhirlIconSprite = "icons/magic_whirl_icon.bsprite";
constexpr const char* kWhirlSound = "sfx_explore_flower_power.mpc";
// The animations of the four flower sprites of a whirl, first to fourth.
constexpr int kWhirlAnimations[4] = {3, 1, 0, 2};
// The first of each apple's four frames of the background sprite.
constexpr int kFirstAppleFrame = 2;

// Falls back to the key itself when there is no string manager.
std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

bool IsSixteenNine() {
    const LayoutScreen& screen = LayoutScreen::Current();
    // Cross-multiplied to avoid a division, with a tolerance of 1 for rounded sizes. Anything
    // wider than 16:9 passes too: 1280x720 gives 11520 >= 11519, while 1024x768 gives 9216 against
    // 12287 and fails.
    return screen.width * 9.0f >= screen.height * 16.0f - 1.0f;
}

std::unique_ptr<SpritePlayer> MakePlayer(const char* file) {
    return std::make_unique<SpritePlayer>(kesto::stream::StreamManager::GetMainGroup(), kesto::String(file),
                                          0.0f, 0.0f);
}

// Looked up anew at each use and not kept, since the map may be gone by the time the window is
// destroyed.
CMapCamera* TownCamera() {
    CGameMap* map = CGameMap::GetInstance();
    return map != nullptr ? map->GetCamera() : nullptr;
}

// Layout origin + element position, in layout units.
kesto::core::Vector2f ElementPoint(const GUILayout& layout, int element) {
    return {layout.GetOffsetX() + layout.GetWord(element, kLayoutWordX),
            layout.GetOffsetY() + layout.GetWord(element, kLayoutWordY)};
}

}  // namespace

// What the playfield knows of the building: its template id and a slot for the round's entity. The
// slot is handed out by reference, so the round can fill it, and the entity then lives as long as
// this host holds it.
class CWhackAWormGui::Host : public IWormRoundHost {
public:
    explicit Host(int templateId) : m_templateId(templateId) {}
    int GetTemplateId() const override { return m_templateId; }
    std::shared_ptr<CWhackAWormEntity>& MinigameEntitySlot() override { return m_entity; }

private:
    int m_templateId;
    std::shared_ptr<CWhackAWormEntity> m_entity;
};

// The later initialisers read m_offer, because the parameter has been moved from by then; m_offer
// must therefore stay declared before m_host and m_effectsRandom. A given effects seed makes the
// effects repeatable, otherwise the current time seeds them.
CWhackAWormGui::CWhackAWormGui(Session& session, WormRoundOffer offer, std::function<void()> exit)
    : CGui(kPhoneLayout, true, true, true, 2),
      m_session(session),
      m_offer(std::move(offer)),
      m_exit(std::move(exit)),
      m_host(std::make_unique<Host>(m_offer.hostTemplateId)),
      m_effectsRandom(m_offer.effectsSeed.value_or(kesto::SystemImpl::CurrentTimeMillis())),
      m_uiScale(GUILayout::GetUIScale()) {
    SetOwnership(WindowOwnership::kOwner);
    SetCoversScreen(true);
    // The menu belongs to this window but is an entry of its own on the GUI stack, so each way out
    // of the window has to take it off separately.
    m_menu = std::make_unique<CMinigameMenuGui2>(
        session, std::string(), std::string(), [this](bool paused, bool) { OnMenuPause(paused); },
        [this] { return m_blocked; }, [this] { OnMenuExit(); },
        MinigameMenuTown{[&session]() -> CGui* {
                             GS_Shire* town = FindTownState(session.gameHost.GetStateMachine());
                             return town != nullptr ? town->GetOptionsWindow() : nullptr;
                         },
                         {}});
    // Set directly and not through SetWhirlCount, which would write the unchanged count back.
    m_charges = m_offer.whirlCharges;
    m_chargeText = std::to_string(m_charges);
    auto icons = std::make_unique<CFlyingIconOverGuiManager>(session, this);
    // SetFlyingIcons takes the manager over, so a bare pointer is kept for the calls made here.
    m_icons = icons.get();
    // The effects draw from a stream of their own, so they do not disturb the shared generator
    // that the worms use.
    m_icons->SetRandomStream(&m_effectsRandom);
    SetFlyingIcons(std::move(icons));

    GUILayout* layout = GetLayout();
    // Stands in for the field's box when there is no layout.
    float field[4] = {0.0f, 150.0f, 800.0f, 440.0f};
    if (layout != nullptr) layout->GetElementRect(kPhoneFieldBox, field);
    if (layout != nullptr) {
        for (int i = 0; i < kApples; ++i) m_apples[i] = ElementPoint(*layout, kFirstAppleBox + i);
    }

    WormRoundSetup setup{.screen = *this, .audio = GameWormAudio()};
    setup.track = [&session](int id, const std::vector<std::int64_t>& values) {
        session.popupServices.SendTrackingEvent(id, values);
    };
    setup.host = m_host.get();
    // The last two values are the right and bottom edges of the top left cell, not its width and
    // height.
    setup.cells = WormCells{field[0], field[1], field[0] + field[2] / CWormPlayfield::kColumns,
                            field[1] + field[3] / CWormPlayfield::kRows};
    float bar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (layout != nullptr) layout->GetElementRect(kProgressBox, bar);
    // The HUD area runs from the screen's left edge to the first apple and from the top down to
    // the lower edge of the progress bar.
    const float hudRight =
        layout != nullptr ? m_uiScale * (layout->GetOffsetX() + layout->GetWord(kFirstAppleBox, kLayoutWordX))
                          : 0.0f;
    setup.hud = kesto::core::Rectf(0.0f, 0.0f, hudRight, bar[1] + bar[3]);
    setup.progressPath = kesto::System::GetUserFolder("whackawormdata");
    setup.savedWith = &session.purse;
    const GameClock& clock = session.clock;
    setup.gameTime = [&clock] { return clock.GetGameTime(); };
    setup.startTime = clock.GetGameTime();
    // May give null. The window copes with that, and GS_WhackAWorm::UpdateState then ends the
    // state. Create can already call back into this window, before the bar below exists.
    m_field = CWormPlayfield::Create(setup);

    std::vector<int> totals;
    if (m_field != nullptr) m_field->GetWaveTotals(totals);
    CProgressBar::Options bars;
    bars.file = kBarSprite;
    bars.backgroundAnimation = 0;
    bars.fillAnimation = 3;
    bars.length = 612.0f;
    // Three times the first wave total: a first total of 12 gives 36. Without totals it is 3, so
    // the maximum is not zero for want of them.
    bars.maximum = 3.0f * (totals.empty() ? 1.0f : static_cast<float>(totals.front()));
    bars.animationPeriodMs = 500;
    bars.type = CProgressBar::kTypeCapWhenFull;
    bars.marks = totals;
    bars.markFrame = 6;
    bars.useLayoutScale = true;
    // A maximum that the playfield announced during Create wins over the one worked out above.
    if (m_pendingMaximum > 0.0f) bars.maximum = m_pendingMaximum;
    m_bar = std::make_unique<CProgressBar>(bars);
    m_bar->Load();
    m_bar->SetPosition(bar[0], bar[1]);
    m_bar->StopFadeOut();
    m_bar->SetAlpha(255);
    m_bar->SetTarget(0.0f);
    // The frame is a separate player of the same file, drawn after the bar so that it lies over
    // the filling.
    m_barFrame = MakePlayer(kBarSprite);
    m_barFrame->SetFrame(7);
    m_barFrame->x = bar[0];
    m_barFrame->y = bar[1];

    if (layout != nullptr) {
        const kesto::core::Vector2f burst = ElementPoint(*layout, kBurstBox);
        m_burst = {burst.x * m_uiScale * (IsSixteenNine() ? kWideStretch : 1.0f), burst.y * m_uiScale};
    }
    m_whirlIcon = MakePlayer(kWhirlIconSprite);
    m_whirlIcon->SetFrame(0);
    float icon[4] = {};
    if (layout != nullptr && layout->GetElementRect(kWhirlIconBox, icon))
        m_whirlIcon->FitToRect(kesto::core::Rectf(icon[0], icon[1], icon[0] + icon[2], icon[1] + icon[3]),
                               layout->GetScale());
    // The four flowers share one file and one place; only the animations given by StartWhirlShow
    // differ.
    for (auto& sprite : m_whirlSprites) {
        sprite = MakePlayer(kWhirlFxSprite);
        sprite->x = m_burst.x;
        sprite->y = m_burst.y;
        sprite->SetScale(m_uiScale);
    }
    // One sprite serves all apples: RenderOverlay moves it and changes its frame before each draw.
    m_appleSprite = MakePlayer(kBackgroundSprite);
    m_background = MakePlayer(kBackgroundSprite);

    // The town's view is remembered, and the camera goes to the origin at zoom 1 for the round.
    // Without a camera m_cameraSaved stays false and the destructor restores nothing.
    if (CMapCamera* camera = TownCamera()) {
        m_cameraSaved = true;
        m_cameraPosition = camera->GetPosition();
        m_cameraZoom = camera->GetZoom();
        camera->SetPosition({0.0f, 0.0f});
        camera->SetZoom(1.0f);
    }
}

CWhackAWormGui::~CWhackAWormGui() {
    if (m_cameraSaved) {
        if (CMapCamera* camera = TownCamera()) {
            camera->SetPosition(m_cameraPosition);
            camera->SetZoom(m_cameraZoom);
        }
    }
    // The stack would otherwise keep a pointer to the menu after m_menu is destroyed.
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_menu.get()))
        GUIStack::GetInstance()->RemoveGui(m_menu.get());
    // The playfield's popups leave the stack before the window does.
    m_field.reset();
}

void CWhackAWormGui::Show() {
    CGui::Show();
    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        // Set up at each show, after the base class has shown the window, with the frame taken
        // from the layout.
        m_background->SetFrame(layout->GetElementFrame(kBackground));
        const kesto::core::Vector2f at = ElementPoint(*layout, kBackground);
        if (IsSixteenNine()) {
            m_background->scaleX = m_uiScale * kWideStretch;
            m_background->scaleY = m_uiScale;
            m_background->x = at.x;
            m_background->y = at.y;
        } else {
            m_background->SetScale(m_uiScale);
            m_background->x = at.x * m_uiScale;
            m_background->y = at.y * m_uiScale;
        }
    }
    // Brings the menu back if it was open when the window left the stack, as after
    // GS_WhackAWorm::SuspendState.
    if (m_menuShown && !GUIStack::GetInstance()->Contains(m_menu.get()))
        GUIStack::GetInstance()->AddGui(m_menu.get());
}

void CWhackAWormGui::OnClose() {
    CGui::OnClose();
    // m_menuShown is left as it is, so the next Show knows that the menu was open.
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_menu.get()))
        GUIStack::GetInstance()->RemoveGui(m_menu.get());
    if (m_field != nullptr) m_field->StopSounds();
    if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->StopMusic(200);
}

TouchReceiver* CWhackAWormGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    TouchReceiver* taken = CGui::OnTouchPress(touch, pos);
    // A press on a button must not hit a worm as well, so icons and field get it only when no zone
    // was pressed. The playfield is also told whether a whirl is running.
    if (GetPressedZone() < 0) {
        m_icons->TouchIcons(pos.x, pos.y);
        if (m_field != nullptr) m_field->HandleTap(pos, m_whirl);
    }
    // The window claims presses that nothing took, so they do not reach what lies under it.
    return taken != nullptr ? taken : this;
}

int CWhackAWormGui::GetAppleFrame(int apple) const {
    const int stage = m_field != nullptr ? m_field->GetAppleStages()[apple] : 0;
    // Each apple has four frames in a row, one for each stage: apple 2 at stage 1 is frame 2 + 4 *
    // 2 + 1 = 11.
    return kFirstAppleFrame + 4 * apple + stage;
}

// Runs at each update, so a purchase, a used charge or a pause shows by the next one. Buying is
// offered only with no charge left and enough rubies; using needs a charge and a field that is not
// paused.
void CWhackAWormGui::UpdateControls() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const bool none = m_charges < 1;
    const bool affordable = m_session.purse.GetMoney(kRubies) >= m_offer.whirlPrice;
    layout->SetElementShown(kNoChargeArt, none);
    layout->SetElementShown(kChargesArt, !none);
    layout->SetElementShown(kAffordableArt, none && affordable);
    layout->SetElementShown(kNoChargeArt2, none);
    layout->SetElementShown(kChargesArt2, !none);
    layout->SetElementEnabled(kBuyButton, none && affordable ? 1 : 0);
    const bool paused = m_field != nullptr && m_field->GetState() == CWormPlayfield::kPaused;
    layout->SetElementEnabled(kUseButton, !none && !paused ? 1 : 0);
}

void CWhackAWormGui::Update(int elapsedMs) {
    // Repeated at each update, so a camera move made elsewhere does not last through the round.
    if (CMapCamera* camera = TownCamera()) {
        camera->SetPosition({0.0f, 0.0f});
        camera->SetZoom(1.0f);
    }
    CGui::Update(elapsedMs);
    m_background->Update(elapsedMs);
    if (m_field != nullptr) m_field->Update(elapsedMs);
    // What is still in the air counts before the round's rewards are shown.
    if (IsRoundOver()) m_icons->CollectAll();
    UpdateControls();
    // The open menu or the resume question also holds the bar, the flowers and the burst, so a
    // whirl stops midway and goes on afterwards. The playfield was updated above and minds its own
    // pause.
    if (GUIStack::GetInstance()->Contains(m_menu.get()) || m_blocked) return;
    m_whirlIcon->Update(elapsedMs);
    m_barFrame->Update(elapsedMs);
    m_bar->Update(elapsedMs);
    UpdateFlowerBurst(elapsedMs);
    if (!m_whirl && !m_celebration) return;
    bool allOver = true;
    for (auto& sprite : m_whirlSprites) {
        sprite->Update(elapsedMs);
        // The flowers are each updated even after one is found still playing; the show ends only
        // when all four are over.
        allOver = allOver && sprite->IsAnimOver();
    }
    if (!allOver) return;
    if (m_whirl && !m_celebration) {
        // The field is unpaused before the frozen worms are finished. The charge is taken here, at
        // the end of the show, and not when the whirl starts. The celebration of a won round skips
        // this branch and costs nothing.
        SetPaused(false);
        if (m_field != nullptr) m_field->FinishFrozenWorms(-1);
        m_whirl = false;
        SetWhirlCount(m_charges - 1);
        m_chargeUsed = true;
    }
    m_celebration = false;
    for (auto& sprite : m_whirlSprites) sprite->SetFrame(0);
}

void CWhackAWormGui::UpdateFlowerBurst(int elapsedMs) {
    // Only the burst's own draws: the worms finished after the whirl draw from the shared generator.
    const kesto::core::RandomStreamScope burstDraws(&m_effectsRandom);
    if (m_flowerBurst != nullptr) {
        m_flowerBurst->Update(elapsedMs);
        if (m_flowerBurst->IsFinished()) {
            m_flowerBurst->OnFinished();
            m_flowerBurst.reset();
        }
    }
    // A finished burst is replaced at once while the flowers still play, so it repeats until the
    // show ends. The last one is then updated to its end, but RenderOverlay no longer draws it.
    if ((m_whirl || m_celebration) && m_flowerBurst == nullptr)
        m_flowerBurst = std::make_unique<CExplorationRewardFx>(m_burst.x, m_burst.y, m_celebration);
}

void CWhackAWormGui::RenderBackground() {
    m_background->Draw();
}

// Draws the buy button and what belongs to it a second time, on top of the veil, so that they stay
// bright on a paused field. The caller has already ruled out a null layout.
void CWhackAWormGui::DrawBuyControls() {
    GUILayout* layout = GetLayout();
    layout->RenderSpriteElement(kNoChargeCover, 0.0f, 0.0f, kNoMask);
    layout->RenderButtonSprites(kBuyButton, 0.0f, 0.0f, kNoMask);
    m_whirlIcon->Draw();
    layout->RenderSpriteElement(kNoChargeArt, 0.0f, 0.0f, kNoMask);
    layout->RenderSpriteElement(kNoChargeArt2, 0.0f, 0.0f, kNoMask);
    layout->DrawText("1", kOneText, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(m_chargeText, kChargeText, 0.0f, 0.0f, false, kNoMask);
}

// The order is the depth: field, bar, frame, apples, flowers, then texts, and the veil over all of
// them.
void CWhackAWormGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (m_field != nullptr) m_field->Render();
    m_whirlIcon->Draw();
    m_bar->Render();
    m_barFrame->Draw();
    if (m_field != nullptr) {
        const float stretch = IsSixteenNine() ? kWideStretch : 1.0f;
        for (int i = 0; i < kApples; ++i) {
            m_appleSprite->scaleX = stretch * m_uiScale;
            m_appleSprite->scaleY = m_uiScale;
            // The positions are in layout units. Both axes are scaled, and x also gets the wide
            // stretch, as the background does.
            m_appleSprite->x = stretch * m_uiScale * m_apples[i].x;
            m_appleSprite->y = m_uiScale * m_apples[i].y;
            m_appleSprite->SetFrame(GetAppleFrame(i));
            m_appleSprite->Draw();
        }
    }
    if (m_whirl || m_celebration) {
        if (m_flowerBurst != nullptr) m_flowerBurst->Draw(m_burst.x, m_burst.y, 1.0f, 0);
        for (auto& sprite : m_whirlSprites) sprite->Draw();
    }
    if (layout == nullptr) return;
    layout->DrawText(Text("STR_UI_MENU_MENU"), kMenuText, 0.0f, 0.0f, false, kNoMask);
    if (m_charges < 1)
        layout->DrawText("1", kOneText, 0.0f, 0.0f, false, kNoMask);
    else
        layout->DrawText(Text("STR_UI_INVENTORY_USE"), kUseText, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(m_chargeText, kChargeText, 0.0f, 0.0f, false, kNoMask);
    if (m_field == nullptr) return;
    // The wave message is shown only while the countdown to the wave runs.
    if (m_field->GetWaveIntroCountdown() > 0)
        layout->DrawText(Text(m_field->GetMessageKey().c_str()), kWaveText, 0.0f, 0.0f, false, kNoMask);
    // A whirl and a celebration are left out, since the veil would cover their flowers. What
    // remains is a pause by the menu or by the resume question.
    if (m_field->GetState() == CWormPlayfield::kPaused && !m_whirl && !m_celebration) {
        DimScreen(kVeil);
        if (m_charges < 1) DrawBuyControls();
        // Repeated at each draw while the veil is up, so music that starts during the pause is
        // silenced too.
        SoundMgr* sounds = SoundMgr::GetInstance();
        if (sounds != nullptr && !sounds->GetMusicList().empty())
            sounds->PauseGroups(SoundMgr::kMusicMask, 0.0f);
    }
}

void CWhackAWormGui::OnButtonClicked(int element) {
    if (element == kMenuButton) {
        ShowMenu(!m_menuShown);
    } else if (element == kBuyButton) {
        // The button is enabled from the balance of the last update, so the balance is tested
        // again here. With too few rubies the offer's popup is shown, if it has one.
        if (m_session.purse.GetMoney(kRubies) < m_offer.whirlPrice) {
            if (m_offer.noRubies) m_offer.noRubies();
            return;
        }
        // The charge is added only after the purse has taken the price; a refusal changes nothing.
        if (!m_session.purse.Apply(
                {PurseReason::kBuy, PurseEntry::kMoney, -m_offer.whirlPrice, kRubies, false}))
            return;
        SetWhirlCount(m_charges + 1);
        m_session.popupServices.SendTrackingEvent(
            kBuyEvent, {m_session.purse.GetMoney(kRubies), 0, 0, 23459, 23462, kBuyValue, m_offer.whirlPrice,
                        GetTrackingLevelValue()});
    } else if (element == kUseButton) {
        if (m_charges > 0 && m_field != nullptr && m_field->GetState() != CWormPlayfield::kPaused)
            SetWhirlActive(true, false);
    }
}

void CWhackAWormGui::SetProgress(float value, bool isMaximum) {
    // The playfield sets its maximum while it is made, before the bar is.
    if (m_bar == nullptr) {
        // Only a maximum is kept for later. A plain value is dropped, as the new bar starts at 0
        // anyway.
        if (isMaximum) m_pendingMaximum = value;
        return;
    }
    if (isMaximum)
        m_bar->SetMaxValue(value);
    else
        m_bar->SetTarget(value);
}

void CWhackAWormGui::OnHoleClosed(CWormTile&) {
    // Each hole that the playfield reports as closed costs a charge, whichever tile it is.
    SetWhirlCount(m_charges - 1);
}

void CWhackAWormGui::StartWhirlShow() {
    // Played once and not looped, because Update waits for the end of all four animations.
    for (int i = 0; i < 4; ++i) m_whirlSprites[i]->SetAnim(kWhirlAnimations[i], false);
}

// `useCharge` counts only when switching off. Switching on is quietly refused without a field or a
// charge, during a pause and during a wave's countdown.
void CWhackAWormGui::SetWhirlActive(bool active, bool useCharge) {
    if (!active) {
        m_whirl = false;
        if (useCharge) {
            SetWhirlCount(m_charges - 1);
            m_chargeUsed = true;
        }
        return;
    }
    if (m_field == nullptr || m_field->GetState() == CWormPlayfield::kPaused || m_charges < 1 ||
        m_field->GetWaveIntroCountdown() > 0)
        return;
    m_whirl = true;
    // Comes before the whirl's sound is started: SetPaused pauses the sound effects, and a sound
    // started earlier would be paused with them. A whirl sound still playing is stopped first, so
    // two do not overlap.
    SetPaused(true);
    if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->StopSound(m_whirlSound, 0.0f);
    m_whirlSound = PlayUiSound(kWhirlSound);
    StartWhirlShow();
    m_field->FreezeWorms(-1);
}

void CWhackAWormGui::OnRoundWon() {
    // Uses the same flowers as a whirl, but this flag makes Update skip the step that takes a
    // charge. Icons still flying are collected right away.
    m_celebration = true;
    m_icons->CollectAll();
    PlayUiSound(kWhirlSound);
    StartWhirlShow();
}

void CWhackAWormGui::SpawnRewardPickup(int amount, int kind, kesto::core::Vector2f position,
                                       Collected collected, const kesto::core::Rectf& hud) {
    // Counted in hundredths: 100 of them are one unit of the icons.
    m_icons->AddIcons(amount, kind, position, std::move(collected), 100, hud);
    // The event reports whole units with the rest dropped: 250 hundredths count as 2. The amount
    // goes into the slot of its kind, and the slots of the other kinds stay 0.
    const int whole = amount / 100;
    m_session.popupServices.SendTrackingEvent(
        kPickupEvent, {kind == kWormPickupCoins ? whole : 0, kind == kWormPickupEnergy ? whole : 0, 0, 0,
                       16879, kind == kWormPickupXp ? whole : 0, GetTrackingLevelValue()});
}

void CWhackAWormGui::SpawnWhirlPickup(kesto::core::Vector2f position, kesto::Pellis::Sprite* sprite,
                                      const kesto::core::Rectf& hud) {
    // The charge is added when the icon is collected, not when it appears. CollectAll at the end
    // of the round or on leaving picks up those still flying.
    m_icons->AddSpriteIcon(
        position, sprite, 0, -1, [this](int, int) { OnWhirlPickedUp(); }, hud);
    m_session.popupServices.SendTrackingEvent(kPickupEvent,
                                              {0, 0, 23459, 23462, 16879, 0, GetTrackingLevelValue()});
}

void CWhackAWormGui::OnWhirlPickedUp() {
    SetWhirlCount(m_charges + 1);
    // Beside the purse's credit lines, so a run can count the charges it won.
    kesto::LogFormat(kesto::LogLevel::kInfo, "credit worm round: magic whirl, amount 1");
    PlayUiSound("sfx_rewards_collect_special_items.mpc");
}

// Each change of the count after construction goes through here, so the stored count and the drawn
// text cannot fall behind m_charges.
void CWhackAWormGui::SetWhirlCount(int count) {
    m_charges = count;
    if (m_offer.keepCharges) m_offer.keepCharges(count);
    m_chargeText = std::to_string(count);
}

bool CWhackAWormGui::IsRoundOver() const {
    // The comparison relies on the order of the playfield's states: kFinished and whatever follows
    // it count as over.
    return m_field != nullptr && m_field->GetState() >= CWormPlayfield::kFinished;
}

void CWhackAWormGui::ShowResultPopupAgain() {
    if (m_field != nullptr) m_field->ShowResultPopup();
}

void CWhackAWormGui::SetPaused(bool paused) {
    // While the resume question is open, pausing and resuming are ignored. Callers therefore set
    // the block after pausing and lift it before resuming.
    if (m_blocked) return;
    if (m_field != nullptr) m_field->SetPaused(paused);
    SoundMgr* sounds = SoundMgr::GetInstance();
    if (sounds == nullptr) return;
    if (paused) {
        // The music fades over 0.2 while the effects stop at once.
        sounds->PauseGroups(SoundMgr::kMusicMask, 0.2f);
        sounds->PauseGroups(SoundMgr::kSoundEffectMask, 0.0f);
    } else {
        sounds->ResumeGroups(SoundMgr::kMusicMask, 0.2f);
        sounds->ResumeGroups(SoundMgr::kSoundEffectMask, 0.0f);
    }
}

void CWhackAWormGui::ShowMenu(bool show) {
    GUIStack* stack = GUIStack::GetInstance();
    // Acts only when the stack differs from what is asked, so a repeated call neither adds the
    // menu twice nor pauses again.
    if (show != stack->Contains(m_menu.get())) {
        if (show) {
            stack->AddGui(m_menu.get());
            SetPaused(true);
        } else {
            stack->RemoveGui(m_menu.get());
            SetPaused(false);
        }
    }
    m_menuShown = show;
}

void CWhackAWormGui::OnMenuPause(bool paused) {
    if (m_blocked) return;
    SetPaused(paused);
    if (paused) return;
    // Resuming from within the menu also takes it off the stack, with the same result as
    // ShowMenu(false).
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(m_menu.get())) stack->RemoveGui(m_menu.get());
    m_menuShown = false;
}

void CWhackAWormGui::OnMenuExit() {
    // Comes first, so pickups still in the air are credited before the round is left.
    m_icons->CollectAll();
    if (m_exit) m_exit();
    Close();
}

GS_WhackAWorm::GS_WhackAWorm(Session& session, WormRoundOffer offer)
    : MinigameGameState(session.townHost), m_session(session) {
    m_window = std::make_unique<CWhackAWormGui>(session, std::move(offer), [this] { PopState(true); });
}

GS_WhackAWorm::~GS_WhackAWorm() {
    // Both windows leave the stack before they are destroyed. The popup goes before the round's
    // window, because its credit callback reaches into that window.
    TakeWindowsOff();
    m_complete.reset();
    m_window.reset();
}

void GS_WhackAWorm::TakeWindowsOff() {
    if (!GUIStack::HasInstance()) return;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(m_window.get())) stack->RemoveGui(m_window.get());
    if (m_complete != nullptr && stack->Contains(m_complete.get())) stack->RemoveGui(m_complete.get());
}

void GS_WhackAWorm::ResumeState() {
    // The round's window is the whole screen: nothing of the town over it.
    m_bars.Hide(m_session);
    GUIStack* stack = GUIStack::GetInstance();
    // A window without a playfield is never put on the stack; UpdateState ends the state instead.
    // The result popup is added second, so it lies over the round.
    if (m_window->GetPlayfield() != nullptr && !stack->Contains(m_window.get()))
        stack->AddGui(m_window.get());
    if (m_complete != nullptr && !stack->Contains(m_complete.get())) stack->AddGui(m_complete.get());
}

void GS_WhackAWorm::SuspendState() {
    m_bars.Restore(m_session);
    if (!GUIStack::HasInstance()) return;
    // The menu is opened on suspending, so the player comes back to a paused round. Once the
    // result popup exists there is nothing left to pause.
    if (m_complete == nullptr && m_window->GetPlayfield() != nullptr) m_window->ShowMenu(true);
    TakeWindowsOff();
}

void GS_WhackAWorm::UpdateState() {
    if (m_window->GetPlayfield() == nullptr) {
        PopState(true);
        return;
    }
    // OnResumeAnswered only sets this flag, so the result popup opens from an update and not
    // inside the question's own callback.
    if (m_resumeResult) {
        m_resumeResult = false;
        m_window->ShowResultPopupAgain();
    }
    // The test of m_complete makes everything below happen once for each round.
    if (!m_window->IsRoundOver() || m_complete != nullptr) return;
    if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->StopMusic(200);
    CWormPlayfield& field = *m_window->GetPlayfield();
    field.StopSounds();
    m_complete = std::make_unique<CWhackAWormCompleteGui>(m_session, field.GetBundle(), field.GetMessageKey(),
                                                          field.GetResult(), [this] { PopState(true); });
    // Set before the popup goes on the stack, so the callback is in place when the popup credits
    // the rewards. The playfield is committed only then.
    m_complete->SetOnCredited([this] {
        if (CWormPlayfield* playfield = m_window->GetPlayfield()) playfield->CommitRound();
    });
    GUIStack::GetInstance()->AddGui(m_complete.get());
    const TTaskTemplateManager* tasks = TTaskTemplateManager::GetInstance();
    // The object to report comes from the task's template; without that template no quest event is
    // sent.
    const std::shared_ptr<CTaskTemplateEntity> task =
        tasks != nullptr ? tasks->GetItemById(kQuestTaskTemplate) : nullptr;
    if (task != nullptr) m_session.questEvents.NotifyEvent(kQuestEventKind, task->GetTargetObjectId(), 1);
}

void GS_WhackAWorm::SetPaused(bool paused, bool askToResume) {
    m_window->SetPaused(paused);
    // An open menu already holds the round, so no question is put on top of it.
    if (!paused || !askToResume || GUIStack::GetInstance()->Contains(&m_window->GetMenu())) return;
    // Comes after the pause above, since a blocked window ignores SetPaused. Until the question is
    // answered nothing else can resume the round.
    m_window->SetBlocked(true);
    CPopupGui* popup = CPopupGui::ShowPopup(
        CPopupGui::kMessage, "STR_UI_MINIGAMES_RESUME_ASK", &m_popups, [this] { OnResumeAnswered(); }, {},
        false, false, 3, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
    // ShowPopup was given a text key, not the text itself; this marks it as one.
    if (popup != nullptr) popup->SetTextIsKey(true);
}

void GS_WhackAWorm::OnResumeAnswered() {
    // The block has to go first, or the next call would be ignored and the round would stay
    // paused.
    m_window->SetBlocked(false);
    m_window->SetPaused(false);
    if (m_window->IsResultPopupPending()) m_resumeResult = true;
}

namespace {

// A count that cannot be loaded gives 1, the same as in the launcher's window.
int LoadWhirlCharges() {
    std::int32_t charges = 1;
    std::int32_t stored = 0;
    if (save::ReadIntBlockFile(save::kWhirlChargesRecord,
                               kesto::System::GetUserFolder(save::kWhirlChargesRecord),
                               stored) == save::BlockRead::kLoaded)
        charges = stored;
    return charges;
}

// Makes a round without the launcher's window. The offer has no noRubies callback, so a purchase
// without enough rubies just does nothing, and each change of the count is written to the same
// file the launcher uses.
class GameWormRounds : public IWormRounds {
public:
    GameState* MakeRound(Session& session, int hostTemplateId) override {
        WormRoundOffer offer;
        offer.hostTemplateId = hostTemplateId;
        offer.whirlCharges = LoadWhirlCharges();
        offer.keepCharges = [](int count) {
            save::WriteIntBlockFile(save::kWhirlChargesRecord,
                                    kesto::System::GetUserFolder(save::kWhirlChargesRecord), count);
        };
        return new GS_WhackAWorm(session, std::move(offer));
    }
};

}  // namespace

IWormRounds& WhackAWormRounds() {
    // Made at the first call and shared by all callers; it holds no data of its own.
    static GameWormRounds rounds;
    return rounds;
}

}  // namespace game
