/*
 * Runs the launcher window from its opening to the start of a minigame. GS_StartMinigame::Open
 * puts the state on the town's sub-states, and resuming or suspending that state puts the window
 * on the GUI stack or takes it off. Update turns the game clock and the charge count into button
 * states, RenderOverlay draws the matching texts, and clicks lead to StartMinigame directly or
 * through AskToPay and a purchase. The minigame id decides how much of the window is in use. A
 * round gets the charge count together with a callback that stores its later changes.
 */
#include "game/minigames/whackaworm/MinigameLauncher.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "datarecords/entities/MinigameTables.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/map/MapElement.h"
#include "game/minigames/whackaworm/WhackAWormScreen.h"
#include "game/player/SaveBlocks.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {

namespace {

// The money kind used for every price, balance and no-money popup here.
constexpr int kRubies = 1;
// These two tell the minigames apart in tracking events; the third marks a whirl purchase.
constexpr int kExplorationValue = 14285;
constexpr int kOtherValue = 23469;
constexpr int kBuyValue = 25544;
// Element numbers of the window's layout, like the bare numbers in the draw calls below. This one
// is the panel whose outside closes the window.
constexpr int kPanel = 36;
constexpr int kWaitArt = 9;
constexpr int kWhirlLimitArt = 20;
constexpr int kChargesArt = 17;
constexpr int kNoChargeArt = 16;
constexpr std::uint32_t kNoMask = 0xFFFFFFFFu;

std::string Text(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

// Sixteen bytes are enough for the longest int: "-2147483648" takes 11 characters and the
// terminator.
std::string Number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

CStartMinigameGui::CStartMinigameGui(Session& session, const CTemplateEntity* buildingTemplate,
                                     CMapElement& element, double cooldownStart, int cooldownMinutes,
                                     int minigameId, std::function<void()> closed)
    : CGui(kLayout, true, false, false, 3),
      m_session(session),
      m_closed(std::move(closed)),
      m_cooldownStart(cooldownStart),
      m_cooldownMinutes(cooldownMinutes),
      m_minigameId(minigameId),
      m_buildingTemplate(buildingTemplate),
      m_element(element) {
    SetOwnership(WindowOwnership::kOwner);
    // Without the table or a matching row m_template stays null. The window still opens then, but
    // has no preview, name or description, and its play-now price reads 0.
    if (const CMinigameManager* table = CMinigameManager::GetInstance())
        m_template = table->GetItemById(minigameId);
    // Has to come before the preview is fitted: it shifts element 35 for whack-a-worm and makes it
    // 150 taller for the pond, and the preview is sized to that element.
    SetupLayout();
    if (m_template != nullptr) {
        m_preview = std::make_unique<SpritePlayer>(
            kesto::stream::StreamManager::GetMainGroup(),
            kesto::String(ToBinarySpritePath(m_template->GetSprite()).c_str()), 0.0f, 0.0f);
        // The animation number is kept as text in the table; atoi gives 0 for a text that does not
        // begin with a number.
        m_preview->SetAnim(std::atoi(m_template->GetAnimation().c_str()), true);
        float rect[4] = {};
        // The layout gives x, y, width and height while Rectf takes two corners, hence the sums:
        // {10, 20, 100, 50} becomes 10, 20, 110, 70.
        if (GetLayout() != nullptr && GetLayout()->GetElementRect(35, rect))
            m_preview->FitToRect(kesto::core::Rectf(rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]),
                                 GetLayout()->GetScale());
    }
    LoadPowerUpCount(&m_charges);
    PlayUiSound("sfx_ui_open_window.mpc");
}

// Defaulted here and not in the header, because the unique_ptr members need the complete
// SpritePlayer type to delete it.
CStartMinigameGui::~CStartMinigameGui() = default;

void CStartMinigameGui::SetupLayout() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // The changes below are relative to the current values, so they start from a reset layout. The
    // touch zones are rebuilt at the end to match the moved elements.
    layout->ResetAndRebuildZones();
    if (m_minigameId == kPond) {
        for (int element : {13, 11, 12, 2}) layout->SetElementShown(element, false);
        layout->SetElementEnabled(kPlayNowButton, 0);
        for (int element : {7, 8, 33}) layout->OffsetElement(element, 0.0f, 50.0f);
        layout->OffsetElement(28, -13.0f, 35.0f);
        layout->SetWord(35, layout_word::kBoxHeight, layout->GetWord(35, layout_word::kBoxHeight) + 150);
    } else if (m_minigameId == kWhackAWorm) {
        // The shop's elements are switched on for this minigame alone. The buy button's state here
        // is only a start, as Update sets it again from the charge count.
        for (int element : {2, 3, 35}) layout->OffsetElement(element, -27.0f, -27.0f);
        layout->OffsetElement(37, -27.0f, 0.0f);
        layout->SetElementEnabled(kBuyButton, 1);
        for (int element : {15, 16, 19, 20}) layout->SetElementShown(element, true);
    }
    layout->RebuildTouchZones();
}

void CStartMinigameGui::LoadPowerUpCount(int* count) {
    // Read into a local first, so that a failed load cannot leave a half-read value in the
    // caller's count.
    std::int32_t stored = 0;
    if (save::ReadIntBlockFile(save::kWhirlChargesRecord,
                               kesto::System::GetUserFolder(save::kWhirlChargesRecord),
                               stored) == save::BlockRead::kLoaded)
        *count = stored;
}

// Writes the file at once and on its own. This is the path for a running round; BuyPowerUp saves
// the count together with the purse instead.
void CStartMinigameGui::SavePowerUpCount(int count) {
    save::WriteIntBlockFile(save::kWhirlChargesRecord,
                            kesto::System::GetUserFolder(save::kWhirlChargesRecord), count);
}

bool CStartMinigameGui::IsFreePlayAvailable() const {
    // The cooldown must be exceeded, not just reached: with 5 minutes, second 300 still waits and
    // second 301 is free. Widening before the multiplication keeps large minute counts from
    // overflowing an int.
    return static_cast<std::int64_t>(m_cooldownMinutes) * 60 < m_elapsed;
}

int CStartMinigameGui::GetPlayNowPrice() const {
    return m_template != nullptr ? m_template->GetInt1() : 0;
}

std::string CStartMinigameGui::GetTimerText() const {
    std::string text;
    // Held at 0 once the cooldown has run out, so no negative time is shown. With 5 minutes and 42
    // seconds elapsed, 300 - 42 = 258 seconds are left.
    const std::int64_t left =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(m_cooldownMinutes) * 60 - m_elapsed);
    FormatDuration(static_cast<std::int32_t>(left), text, ":", false, true);
    return text;
}

// A press outside the panel is only remembered and claimed for this window; the closing waits for
// the release. The panel's edges count as inside.
TouchReceiver* CStartMinigameGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    float panel[4] = {};
    GUILayout* layout = GetLayout();
    if (layout != nullptr && layout->GetElementRect(kPanel, panel) &&
        (pos.x < panel[0] || pos.y < panel[1] || pos.x > panel[0] + panel[2] ||
         pos.y > panel[1] + panel[3])) {
        m_tappedOutside = true;
        return this;
    }
    return CGui::OnTouchPress(touch, pos);
}

void CStartMinigameGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    // Where the finger is lifted does not matter: once the press began outside, the release closes
    // the window, even over a button.
    if (m_tappedOutside) {
        m_tappedOutside = false;
        CloseWindow();
        return;
    }
    CGui::OnTouchRelease(touch, pos);
}

void CStartMinigameGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_preview != nullptr) m_preview->Update(elapsedMs);
    // Whole seconds since the cooldown began; a start in the future counts as none.
    m_elapsed = static_cast<std::int64_t>(
        std::max(0.0, static_cast<double>(m_session.clock.GetGameTime()) - m_cooldownStart));
    GUILayout* layout = GetLayout();
    // The pond has no timer and no shop, so its buttons keep the state SetupLayout gave them.
    if (m_minigameId == kPond || layout == nullptr) return;
    const bool free = IsFreePlayAvailable();
    layout->SetElementEnabled(kPlayButton, free ? 1 : 0);
    layout->SetElementShown(kWaitArt, !free);
    if (m_minigameId != kWhackAWorm) return;
    // The shop stops at kMostCharges: with 98 charges one more can be bought, with 99 the buy
    // button goes off.
    const bool full = m_charges >= kMostCharges;
    layout->SetElementShown(kWhirlLimitArt, !full);
    layout->SetElementEnabled(kBuyButton, full ? 0 : 1);
}

// Draws from back to front and leaves early by minigame: the pond ends after the play text,
// exploration after the play-now price, and whack-a-worm goes on to the whirl shop.
void CStartMinigameGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->RenderSpriteElement(6, 0.0f, 0.0f, kNoMask);
    if (m_preview != nullptr) m_preview->Draw();
    if (m_template != nullptr) {
        layout->DrawText(Text(m_template->GetString1()), 31, 0.0f, 0.0f, false, kNoMask);
        layout->DrawWrappedText(Text(m_template->GetString2()), 26, 0.0f, 0.0f);
    }
    layout->DrawText(Text("STR_UI_MINIGAMES_PLAY"), 28, 0.0f, 0.0f, false, kNoMask);
    if (m_minigameId == kPond) return;
    layout->RenderSpriteElement(3, 0.0f, 0.0f, kNoMask);
    layout->DrawText(GetTimerText(), 27, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Text("STR_UI_MINIGAMES_PLAY_NOW"), 29, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Number(GetPlayNowPrice()), 30, 0.0f, 0.0f, false, kNoMask);
    if (m_minigameId != kWhackAWorm) return;
    layout->DrawText(Text("STR_SPELL_MAGIC_WHIRL"), 23, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Number(m_whirlPrice), 24, 0.0f, 0.0f, false, kNoMask);
    layout->SetElementShown(kChargesArt, m_charges >= 1);
    layout->SetElementShown(kNoChargeArt, m_charges < 1);
    layout->RenderSpriteElement(22, 0.0f, 0.0f, kNoMask);
    layout->DrawText(Number(m_charges), 18, 0.0f, 0.0f, false, kNoMask);
    // Made at the first draw that gets this far, so windows of the other minigames never load the
    // icon.
    if (m_whirlIcon == nullptr) {
        m_whirlIcon =
            std::make_unique<SpritePlayer>(kesto::stream::StreamManager::GetMainGroup(),
                                           kesto::String("icons/magic_whirl_icon.bsprite"), 0.0f, 0.0f);
        m_whirlIcon->SetFrame(0);
        float rect[4] = {};
        if (layout->GetElementRect(25, rect))
            m_whirlIcon->FitToRect(kesto::core::Rectf(rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]),
                                   layout->GetScale());
    }
    m_whirlIcon->Draw();
}

// The balance test only chooses between the two popups. The purse decides again in Apply once the
// player says yes, so `confirmed` has to cope with a refusal. `shortPrice` goes only to the
// no-money popup.
void CStartMinigameGui::AskToPay(int price, int shortPrice, CPopupGui::Callback confirmed) {
    if (m_session.purse.GetMoney(kRubies) < price) {
        CPopupGui::ShowNoMoneyPopup(
            m_session, kRubies, [this] { CloseWindow(); }, {}, true, shortPrice, false);
        return;
    }
    char question[256];
    // Prices below 2 use the text that has no number in it.
    if (price < 2) {
        std::snprintf(question, sizeof question, "%s", Text("STR_POPUP_CONFIRM_RUBY").c_str());
    } else {
        // The text is the game's own table entry with one number in it.
        const std::string format = Text("STR_POPUP_CONFIRM_RUBIES");
        const std::size_t at = format.find("%d");
        // The number is put in by hand, so the table's text never acts as a format and other
        // percent signs print as they are. With a price of 5, "Pay %d now" becomes "Pay 5 now".
        // The joined string is a temporary that lives until the call ends, and a text over 255
        // bytes is cut.
        std::snprintf(question, sizeof question, "%s",
                      at == std::string::npos
                          ? format.c_str()
                          : (format.substr(0, at) + Number(price) + format.substr(at + 2)).c_str());
    }
    // Yes (the second button) pays; no, the corner and the back key close.
    CPopupGui::ShowPopup(CPopupGui::kQuestion, question, &m_popups, {}, std::move(confirmed), false, false, 4,
                         std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
}

void CStartMinigameGui::OnButtonClicked(int element) {
    if (element == kCloseButton) {
        CloseWindow();
    } else if (element == kPlayButton) {
        // The free play restarts the cooldown; the paid one gets to StartMinigame through
        // PayAndPlay and leaves it running.
        StartMinigame(true);
    } else if (element == kPlayNowButton) {
        AskToPay(GetPlayNowPrice(), GetPlayNowPrice(), [this] { PayAndPlay(); });
    } else if (element == kBuyButton) {
        AskToPay(m_whirlPrice, 1, [this] { BuyPowerUp(); });
    }
}

void CStartMinigameGui::CloseWindow() {
    PlayUiSound("sfx_ui_close_window.mpc");
    // This ends the state that owns the window, but deferred, so the members can still be used by
    // Close() and by what StartMinigame does after closing.
    if (m_closed) m_closed();
    Close();
}

void CStartMinigameGui::PayAndPlay() {
    // Read once, so the amount paid and the amount reported agree. The minigame starts only if the
    // purse accepts the payment.
    const int price = GetPlayNowPrice();
    if (!m_session.purse.Apply({PurseReason::kSpend, PurseEntry::kMoney, -price, kRubies, false})) return;
    m_session.popupServices.SendTrackingEvent(
        kPlayNowEvent,
        {m_session.purse.GetMoney(kRubies), m_minigameId == kExploration ? kExplorationValue : kOtherValue,
         price, GetTrackingLevelValue()});
    StartMinigame(false);
}

void CStartMinigameGui::BuyPowerUp() {
    IPurse& purse = m_session.purse;
    // The charge and its price: one save, the charges file in the purse's
    // set (written alone after the price, a kill between lost the charge).
    purse.AddSavedPart(this, [this](std::vector<kesto::stream::FileContent>& files) {
        // Runs when the purse saves, not when it is registered, so it encodes the m_charges of
        // that moment, with the new charge included.
        kesto::stream::FileContent file{kesto::System::GetUserFolder(save::kWhirlChargesRecord), {}};
        if (!save::EncodeIntBlock(save::kWhirlChargesRecord, m_charges, file.bytes)) return false;
        files.push_back(std::move(file));
        return true;
    });
    {
        // The inner block matters: `together` has to end after ++m_charges and before
        // RemoveSavedPart, so that the joint save sees the new count while the part is still
        // registered. If the payment is refused, the count stays as it was.
        const SavedTogether together(purse);
        if (purse.Apply({PurseReason::kBuy, PurseEntry::kMoney, -m_whirlPrice, kRubies, false})) {
            m_session.popupServices.SendTrackingEvent(
                kBuyEvent, {purse.GetMoney(kRubies), 0, 0, 23459, 23462, kBuyValue, m_whirlPrice,
                            GetTrackingLevelValue()});
            ++m_charges;
        }
    }
    // Only the purchase's save: a round writes the charges it uses itself.
    purse.RemoveSavedPart(this);
}

void CStartMinigameGui::StartMinigame(bool restartCooldown) {
    // For other ids, the pond's among them, a click does nothing and the window stays open.
    if (m_minigameId != kExploration && m_minigameId != kWhackAWorm) return;
    m_session.mapEffects.SetHidden(true);
    // A plain reference to the session, so the callback below can capture it instead of this
    // window.
    Session& session = m_session;
    if (m_minigameId == kExploration) {
        session.popupServices.SendTrackingEvent(kStartEvent, {kExplorationValue, GetTrackingLevelValue()});
        CloseWindow();
        LoadingRequest request;
        request.mapName = "minigamecenter";
        request.mode = 5;
        request.resetMarketAndWorld = false;
        request.stopSounds = true;
        request.stopMusic = true;
        // The loading state is made only when there is a machine to push it on.
        GameStateMachine* machine = session.gameHost.GetStateMachine();
        if (GameState* loading =
                machine != nullptr ? session.loadingStateFactory.MakeLoadingState(request) : nullptr)
            machine->PushState(loading);
    } else {
        session.popupServices.SendTrackingEvent(kStartEvent, {kOtherValue, GetTrackingLevelValue()});
        CloseWindow();
        WormRoundOffer offer;
        offer.hostTemplateId = m_element.GetTemplateId();
        // The session outlives the round; the launcher's window does not.
        offer.noRubies = [&session] {
            CPopupGui::ShowNoMoneyPopup(session, kRubies, {}, {}, true, 1, false);
        };
        offer.whirlPrice = m_whirlPrice;
        offer.whirlCharges = m_charges;
        // Captures nothing, so it still works when the window is gone. The round calls it at each
        // change of its count.
        offer.keepCharges = [](int count) { SavePowerUpCount(count); };
        if (auto* town = dynamic_cast<CompositeGameState*>(CurrentStateOf(session.gameHost)))
            town->PushSubState(new GS_WhackAWorm(session, std::move(offer)), true, 0, false);
    }
    if (restartCooldown) m_element.ResetTimeStampsToNow();
}

GS_StartMinigame::GS_StartMinigame(Session& session, const CTemplateEntity* buildingTemplate,
                                   CMapElement& element, double cooldownStart, int cooldownMinutes,
                                   int minigameId)
    : m_element(element) {
    // Set for the whole life of the state and not just while it is resumed, so a suspended
    // launcher still blocks a second one.
    s_open = true;
    m_window = std::make_unique<CStartMinigameGui>(session, buildingTemplate, element, cooldownStart,
                                                   cooldownMinutes, minigameId, [this] { PopState(true); });
}

GS_StartMinigame::~GS_StartMinigame() {
    m_element.SetHighlightMode(0);
    // The stack was given a bare pointer, so the window has to leave it before m_window is
    // destroyed.
    SuspendState();
    s_open = false;
}

bool GS_StartMinigame::CanOpen() {
    return !s_open;
}

bool GS_StartMinigame::Open(Session& session, const CTemplateEntity* buildingTemplate, CMapElement& element,
                            double cooldownStart, int cooldownMinutes, int minigameId) {
    auto* town = dynamic_cast<CompositeGameState*>(CurrentStateOf(session.gameHost));
    // Both tests come before the state is made, so a refused opening leaves nothing to undo.
    if (town == nullptr || !CanOpen()) return false;
    town->PushSubState(
        new GS_StartMinigame(session, buildingTemplate, element, cooldownStart, cooldownMinutes, minigameId),
        true, 0, false);
    return true;
}

void GS_StartMinigame::ResumeState() {
    GUIStack* stack = GUIStack::GetInstance();
    // A window that was already asked to close is not put back; it would otherwise reappear while
    // its state waits to end.
    if (!stack->Contains(m_window.get()) && !m_window->IsCloseRequested()) stack->AddGui(m_window.get());
    m_element.SetHighlightMode(1);
}

void GS_StartMinigame::SuspendState() {
    // Also reached from the destructor, when the stack may already be gone.
    if (!GUIStack::HasInstance()) return;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(m_window.get())) stack->RemoveGui(m_window.get());
}

}  // namespace game
