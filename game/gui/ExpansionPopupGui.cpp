/*
 * Prices the next land expansion once, when the window is built, then shows and charges those two
 * stored prices. A press on the coin or ruby zone checks the balance: enough money leads to
 * PayWithCoins or PayWithRubies, too little opens a money offer kept in m_popupManager. Both
 * payments close the window, run the confirm callback and then enter ReportPurchase, which reads
 * the expansion count, tells the quests and takes the money. That order matters, because the
 * callback is what changes the count. The close zone and the back key run the cancel callback
 * instead.
 */
#include "game/gui/ExpansionPopupGui.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "datarecords/entities/ExpansionPriceManager.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "game/map/ExpansionFx.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr std::uint32_t kDimColour = 0x70000000u;
// These are the money ids, used both for the balance checks and for the purse entries that take
// the payment, so the two must stay in step.
constexpr int kCoins = 0;
constexpr int kRubies = 1;
constexpr int kOfferEvent = 13042;
constexpr int kExpansionOffer = 13454;
constexpr int kPurchaseEvent = 13064;
constexpr int kQuestManyExpansions = 32;
constexpr int kQuestExpansion = 21;

// Without a string manager the result is an empty string, so the overlay still draws, only without
// its captions.
std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

// No player counts as no expansions, so the window then quotes the price of the first one.
int ExpansionCount() {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr ? player->GetRecord().GetExpansionCount() : 0;
}

}  // namespace

CExpansionPopupGui::CExpansionPopupGui(Session& session, CExpansionFx* grid, int areaId, Callback onCancel,
                                       Callback onConfirm, bool opaque)
    : CGui(kLayout, true, opaque, true, kOrder),
      m_session(session),
      m_onCancel(std::move(onCancel)),
      m_onConfirm(std::move(onConfirm)),
      m_expansionFx(grid),
      m_areaId(areaId) {
    // The prices are fixed here; a count that changes while the window is open does not alter
    // them.
    PriceExpansion(ExpansionCount(), m_coinPrice, m_rubyPrice);
    if (const CPlayer* player = CPlayer::GetInstance()) {
        m_lastExpansionTime = player->GetRecord().GetLastExpansionTime();
    }
    if (m_expansionFx != nullptr) m_expansionFx->SetSelected(true);
}

// The body runs before the members are destroyed, so both callbacks are already empty by the time
// m_popupManager goes.
CExpansionPopupGui::~CExpansionPopupGui() {
    m_onCancel = nullptr;
    m_onConfirm = nullptr;
}

CExpansionPopupGui* CExpansionPopupGui::Show(Session& session, CExpansionFx* grid, int areaId,
                                             Callback onCancel, Callback onConfirm, bool opaque) {
    auto* window =
        new CExpansionPopupGui(session, grid, areaId, std::move(onCancel), std::move(onConfirm), opaque);
    GUIStack::GetInstance()->AddGui(window);
    return window;
}

void CExpansionPopupGui::PriceExpansion(int bought, int& coins, int& rubies) {
    const CExpansionPriceEntityManager* table = CExpansionPriceEntityManager::GetInstance();
    if (table != nullptr && !table->GetItems().empty()) {
        // Past the end of the table the last number is used: with 5 entries, a player who has
        // bought 9 looks up number 4.
        const int last = static_cast<int>(table->GetItems().size()) - 1;
        // A table that skips the number falls back to the rule below.
        if (const auto entry = FindExpansionPriceEntry(*table, std::min(bought, last))) {
            coins = entry->GetCoins();
            rubies = entry->GetCash();
            return;
        }
    }
    // The fallback uses the count unclamped, so it keeps rising: 0 bought gives 10 rubies and 1000
    // coins, 3 bought gives (1.5 + 1) x 10 = 25 rubies and 4 x 1000 = 4000 coins.
    rubies = static_cast<int>((bought * 0.5 + 1.0) * 10.0);
    coins = static_cast<int>((bought + 1.0) * 1000.0);
}

void CExpansionPopupGui::Show() {
    CGui::Show();
    PlayUiSound("sfx_ui_open_window.mpc");
}

void CExpansionPopupGui::RenderBackground() {
    DimScreen(kDimColour);
}

// Draws the same price members that the payment methods charge, so the player pays what is shown.
void CExpansionPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    draw(Text("STR_UI_EXPANSION_TITLE"), kTitle);
    draw(FormatNumber(m_coinPrice), kCoinPrice);
    draw(Text("STR_UI_EXPANSION_NORMAL"), kCoinCaption);
    draw(Text("STR_UI_EXPANSION_NOW"), kRubyCaption);
    draw(FormatNumber(m_rubyPrice), kRubyPrice);
}

void CExpansionPopupGui::OnButtonClicked(int element) {
    if (element == kCloseZone) {
        PlayUiSound("sfx_ui_close_window.mpc");
        Close();
        if (m_onCancel) m_onCancel();
    } else if (element == kCoinZone) {
        // A time of -1 turns the coin zone off, with no sound or offer. The field also keeps that
        // value when there was no player at construction. The ruby zone does not look at it.
        if (m_lastExpansionTime == -1) return;
        CPlayer* player = CPlayer::GetInstance();
        if (player != nullptr && player->HasEnoughMoney(m_coinPrice, kCoins)) {
            PayWithCoins();
            return;
        }
        const int price = m_coinPrice;
        // Accepting this offer goes straight on to buy the expansion, while accepting the ruby
        // offer below only closes this window.
        OpenMoneyOffer(
            [this, price](Callback yes, Callback no) {
                return CPopupGui::ShowInsufficientCoinsPopup(m_session, std::move(yes), std::move(no), true,
                                                             price, true, nullptr);
            },
            [this] {
                PayWithCoins();
                Close();
            });
    } else if (element == kRubyZone) {
        const CPlayer* player = CPlayer::GetInstance();
        // A balance equal to the price is enough: at a price of 25, 25 rubies buy and 24 open the
        // offer.
        if (player == nullptr || player->GetMoney(kRubies) < m_rubyPrice) {
            const int price = m_rubyPrice;
            OpenMoneyOffer(
                [this, price](Callback yes, Callback no) {
                    return CPopupGui::ShowNoMoneyPopup(m_session, kRubies, std::move(yes), std::move(no),
                                                       true, price, true);
                },
                [this] { Close(); });
            return;
        }
        PayWithRubies();
    }
}

bool CExpansionPopupGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) {
        Close();
        if (m_onCancel) m_onCancel();
    }
    return true;
}

// It checks no balance itself, so it must be reached only after HasEnoughMoney or an accepted
// offer. A missing player stops it before any event, callback or charge.
void CExpansionPopupGui::PayWithCoins() {
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    m_session.popupServices.SendTrackingEvent(kOfferEvent, {kExpansionOffer, GetTrackingLevelValue()});
    // Only a coin purchase stamps this time; PayWithRubies leaves it alone.
    player->GetRecord().SetLastExpansionTime(static_cast<int>(m_session.clock.GetGameTime()));
    Close();
    if (m_onConfirm) m_onConfirm();
    // This still reads the session and the price through the window, so neither Close nor the
    // owner's callback may destroy it on the spot.
    ReportPurchase(m_coinPrice, 0);
}

void CExpansionPopupGui::PayWithRubies() {
    m_session.popupServices.SendTrackingEvent(kOfferEvent, {kExpansionOffer, GetTrackingLevelValue()});
    Close();
    if (m_onConfirm) m_onConfirm();
    ReportPurchase(0, m_rubyPrice);
}

void CExpansionPopupGui::ReportPurchase(int coinsPaid, int rubiesPaid) {
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    // Read after the confirm callback, so land added there is included. The extra quest event
    // therefore starts when this count reaches 175.
    const int count = player->GetRecord().GetExpansionCount();
    IQuestEvents& quests = m_session.questEvents;
    if (count > kQuestCountThreshold) quests.NotifyEvent(kQuestManyExpansions, -1, 1);
    quests.NotifyEvent(kQuestExpansion, 0, 1);
    // Purse amounts are signed: a price of 4000 is applied as -4000. The callers pass 0 for the
    // money not used, which makes no entry.
    if (coinsPaid > 0)
        player->Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -coinsPaid, .id = kCoins});
    if (rubiesPaid > 0)
        player->Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -rubiesPaid, .id = kRubies});
    // The ruby balance sent here is read after the purse entries, so it is what remains once the
    // price is paid.
    m_session.popupServices.SendTrackingEvent(
        kPurchaseEvent, {player->GetMoney(kRubies), coinsPaid, count, rubiesPaid, GetTrackingLevelValue()});
}

void CExpansionPopupGui::OpenMoneyOffer(const std::function<CGui*(Callback, Callback)>& open,
                                        Callback onAccept) {
    OpenListedPopup(m_popupManager, open, std::move(onAccept));
}

}  // namespace game
