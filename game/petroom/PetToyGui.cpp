/*
 * Shows the pet's toys as a scrolling list with an info panel above it, and lets the player use,
 * buy, win or speed up a toy. A press is stored as a kind plus a cell, dragging moves the
 * highlight on and off, and the release carries the action out if the finger is still on the same
 * control. While a toy is selected, the panel takes the touches instead of the list. Buying pays
 * and saves first and then plays the toy through the room's scene object; skipping a cooldown
 * costs rubies and plays nothing. Tutorial gates and a full play gauge can hold an action back.
 */
#include "game/petroom/PetToyGui.h"

#include "game/contracts/MapHost.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneObject.h"
#include "game/pets/PetData.h"

namespace game {

namespace {

using pet_list::kWhite;
using pet_list::Point;
using pet_list::Text;
using Stat = CPetData::Stat;

// Money type of rubies; any other type is drawn and tracked as coins here.
constexpr int kRubies = 1;
// Player level, not pet level, shown as the requirement on a locked pond toy.
constexpr int kPondPlayerLevel = 5;

// Element ids in the window's layout for one list cell, drawn with the cell's vertical offset.
// They must agree with the layout data; names ending in Held are the look under the finger.
constexpr int kCellBackground = 5, kCellBackgroundHeld = 4, kLockCover = 51, kLockedName = 58, kRequires = 75,
              kRequiredLevel = 76, kInfoBackground = 35, kInfoBackgroundHeld = 36, kStatIcon = 8,
              kStatText = 66, kUseText = 71, kPrice = 59, kPriceMark = 38, kPriceMarkAfter = 39,
              kPriceChange = 68, kPriceAmount = 65, kWinButton = 15, kWinButtonHeld = 16, kWinText = 72,
              kSkipText = 61, kRuby = 27, kRubyFull = 28, kCoin = 25, kCoinFull = 26, kCoolMark = 33,
              kCoolMarkAfter = 34, kTimeLeft = 70, kName = 54, kGlowFrame = 97, kGlowClip = 103;
// Element ids for the info panel, drawn with the panel's own offset; the two backdrops are drawn
// without any.
constexpr int kPanelBackdrop = 48, kPanelBackdrop2 = 50, kPanelSprite = 1, kPanelName = 57, kPanelText = 56,
              kPanelClose = 2, kPanelCloseHeld = 3, kPanelRuby = 29, kPanelCoin = 30, kPanelPrice = 64,
              kPanelUseText = 73, kPanelWin = 44, kPanelWinHeld = 45, kPanelWinText = 74;

// Tutorial steps in which a toy may be used or bought: 29 to 32 and from 36 on, so 28 and 33 to 35
// are refused.
bool UseGate(int step) {
    return (step >= 29 && step <= 32) || step >= 36;
}

// Steps in which a cooldown may be skipped. It opens earlier than UseGate and with gaps: 19, 20
// and 22 pass, 21 and 23 to 26 do not, and 33 passes here but not there.
bool SkipGate(int step) {
    return step == 19 || step == 20 || step == 22 || step >= 27;
}

// Normal or held, and the full look while the play gauge is full.
int Look(bool held, bool full, int normal, int pressed, int fullNormal, int fullPressed) {
    // A full gauge outranks the normal look: with the ids 9, 10, 11, 12 a held button gives 10,
    // and 12 once the gauge is full.
    if (full) return held ? fullPressed : fullNormal;
    return held ? pressed : normal;
}

}  // namespace

CPetToyGui::CPetToyGui(IPetRoomScreen& screen, CPetRoomView& room, Session& session)
    : CPetItemListGui(screen, room, session) {}

CPetToyGui::~CPetToyGui() = default;

CPetItem* CPetToyGui::GetItem(int index) const {
    return m_pet.GetToy(index);
}

int CPetToyGui::GetItemCount() const {
    return m_pet.GetToyCount();
}

CPetToy* CPetToyGui::Toy(int index) const {
    return m_pet.GetToy(index);
}

// Measured against the pet's level, not the player's.
bool CPetToyGui::IsLocked(const CPetToy& toy) const {
    return toy.IsLockedAtLevel(m_pet.GetLevel());
}

bool CPetToyGui::IsBuyPress(const CPetToy& toy) const {
    // A required level of -1 marks a pond toy, which is won and not bought, so it never takes a
    // buy press.
    return !toy.GetOwnedFlag() && !IsLocked(toy) && toy.GetRequiredLevel() != -1;
}

bool CPetToyGui::PlayFull() const {
    return m_pet.IsStatFull(Stat::kPlay);
}

void CPetToyGui::Show() {
    CPetItemListGui::Show();
    // Sorted when the window opens and not while it runs, because cells, presses and the selection
    // all refer to a toy by its index.
    m_pet.SortToys();
    // One glow player serves all pond toys; DrawCell fits it to each cell in turn.
    m_glow = std::make_unique<SpritePlayer>(kesto::String(kGlowSprite), 0.0f, 0.0f);
    m_glow->SetAnim(kGlowAnim, true);
}

void CPetToyGui::Update(int elapsedMs) {
    CPetItemListGui::Update(elapsedMs);
    // Advanced once per frame here and not while drawing, so its speed does not depend on how many
    // cells show it.
    if (m_glow != nullptr) m_glow->Update(elapsedMs);
}

TouchReceiver* CPetToyGui::OnTouchPress(int touch, Point pos) {
    // With the panel open the press never reaches the list. A press on an idle part of the panel
    // leaves kNone but is still taken, so nothing underneath reacts.
    if (m_selected >= 0) {
        CPetToy* toy = Toy(m_selected);
        const float dy = m_panelOffsetY;
        m_pressKind = kNone;
        if (!IsPointInCellElement(pet_list::kPanelFrame, dy, pos)) {
            m_pressKind = kOutsidePanel;
        } else if (toy != nullptr) {
            if (IsPointInCellElement(kPanelCloseZone, dy, pos)) {
                m_pressKind = kPanelClose;
            } else if (IsPointInCellElement(kPanelUseZone, dy, pos) && toy->IsUsable()) {
                // Buying and skipping share one zone; the toy's state tells which of them the
                // press means.
                m_pressKind = kPanelUse;
            } else if (IsPointInCellElement(kPanelActionZone, dy, pos) && IsBuyPress(*toy)) {
                m_pressKind = kPanelBuy;
            } else if (IsPointInCellElement(kPanelActionZone, dy, pos) && toy->IsCoolingDown()) {
                m_pressKind = kPanelSkip;
            } else if (IsPointInCellElement(kPanelWinZone, dy, pos)) {
                m_pressKind = kPanelWin;
            }
            // The highlight is what gives the pressed button its held look; the press kind alone
            // does not.
            if (m_pressKind != kNone) m_highlight = m_selected;
        }
        return this;
    }
    // The callback names the control under the finger for cell i. The order matters where zones
    // overlap: the use, buy and skip buttons are tried before the info zone, and the win button of
    // a pond toy comes last.
    return pet_list::PressList(
        *this, *m_list, GetItemCount(), touch, pos,
        [this, pos](int i, float dy) {
            CPetToy& toy = *Toy(i);
            const bool locked = IsLocked(toy);
            if (IsPointInCellElement(kUseZone, dy, pos) && toy.IsUsable()) return kUse;
            if (IsPointInCellElement(kBuyZone, dy, pos) && IsBuyPress(toy)) return kBuy;
            if (IsPointInCellElement(kSkipZone, dy, pos) && toy.IsCoolingDown() && !locked) return kSkip;
            if (IsPointInCellElement(kInfoZone, dy, pos) && !locked) return kInfo;
            if (IsPointInCellElement(kWinZone, dy, pos) && toy.GetRequiredLevel() == -1 && !locked)
                return kWin;
            return kNone;
        },
        true, kOutside, m_pressedCell, m_highlight, m_pressKind);
}

// The press kind stays while the finger moves; only the highlight changes. Sliding off a button
// and back therefore lights it again, and a release there still counts.
void CPetToyGui::OnTouchDrag(int touch, Point pos) {
    CGui::OnTouchDrag(touch, pos);
    int zone = -1;
    if (m_selected >= 0) {
        switch (m_pressKind) {
            case kPanelUse:
                zone = kPanelUseZone;
                break;
            case kPanelBuy:
            case kPanelSkip:
                zone = kPanelActionZone;
                break;
            case kPanelWin:
                zone = kPanelWinZone;
                break;
            case kPanelClose:
                zone = kPanelCloseZone;
                break;
            default:
                break;
        }
        // Kinds without a zone of their own, such as a press outside the panel, keep zone at -1
        // and are never highlighted.
        m_highlight = zone >= 0 && IsPointInCellElement(zone, m_panelOffsetY, pos) ? m_selected : -1;
        return;
    }
    if (m_pressedCell < 0) return;
    switch (m_pressKind) {
        case kUse:
            zone = kUseZone;
            break;
        case kBuy:
            zone = kBuyZone;
            break;
        case kSkip:
            zone = kSkipZone;
            break;
        case kInfo:
            zone = kInfoZone;
            break;
        case kWin:
            zone = kWinZone;
            break;
        default:
            break;
    }
    // The cell's offset is asked for again on each move, so the zone is tested where the cell is
    // now.
    m_highlight = zone >= 0 && IsPointInCellElement(zone, CellY(m_pressedCell), pos) ? m_pressedCell : -1;
}

void CPetToyGui::OnTouchRelease(int touch, Point pos) {
    CGui::OnTouchRelease(touch, pos);
    // Cell, offsets and kind are copied before ResetPress clears the press; the switch below works
    // on the copies alone.
    const int cell = m_pressedCell;
    const float cellY = cell >= 0 ? CellY(cell) : 0.0f;
    const float panelY = m_panelOffsetY;
    const auto inCell = [&](int zone) { return IsPointInCellElement(zone, cellY, pos); };
    const auto inPanel = [&](int zone) { return IsPointInCellElement(zone, panelY, pos); };
    const int kind = m_pressKind;
    ResetPress();
    switch (kind) {
        case kUse:
            // No gauge test here, unlike buying and skipping: PlayToy itself makes the gauge blink
            // when it is full.
            if (TutorialAllows(UseGate) && inCell(kUseZone)) PlayToy(cell);
            break;
        case kBuy:
            if (!TutorialAllows(UseGate)) break;
            // With a full gauge no money is spent on play the pet cannot take. In a cell the
            // refusal comes wherever the finger is lifted, while the panel's buttons test their
            // zone first.
            if (PlayFull()) {
                Refuse(false);
            } else if (inCell(kBuyZone)) {
                Purchase(cell);
            }
            break;
        case kSkip:
            if (!TutorialAllows(SkipGate)) break;
            if (PlayFull()) {
                Refuse(false);
            } else if (inCell(kSkipZone)) {
                Skip(cell);
            }
            break;
        case kWin:
            if (inCell(kWinZone)) OpenPond(cell);
            break;
        case kOutside:
            // A press beside the list closes the whole window, without asking where the finger was
            // lifted. The screen drops its pointer before Close, as in OpenPond.
            m_selected = -1;
            m_screen.ForgetToyWindow();
            Close();
            break;
        case kInfo:
            if (inCell(kInfoZone)) SelectItem(cell);
            break;
        case kPanelClose:
            if (inPanel(kPanelCloseZone)) m_selected = -1;
            break;
        case kPanelBuy:
            if (!inPanel(kPanelActionZone) || !TutorialAllows(UseGate)) break;
            if (PlayFull()) {
                Refuse(false);
            } else {
                Purchase(m_selected);
            }
            break;
        case kPanelUse:
            if (inPanel(kPanelUseZone) && TutorialAllows(UseGate)) PlayToy(m_selected);
            break;
        case kPanelSkip:
            if (!inPanel(kPanelActionZone) || !TutorialAllows(SkipGate)) break;
            if (PlayFull()) {
                Refuse(false);
            } else {
                Skip(m_selected);
            }
            break;
        case kPanelWin:
            if (inPanel(kPanelWinZone)) OpenPond(m_selected);
            break;
        case kOutsidePanel:
            // Closes the panel only if both press and release were outside it, so a finger that
            // slides back in keeps it open.
            if (!inPanel(pet_list::kPanelFrame)) m_selected = -1;
            break;
        default:
            break;
    }
}

void CPetToyGui::OpenPond(int index) {
    CPetToy* toy = Toy(index);
    if (toy == nullptr) return;
    // Id and screen are copied to locals because this window may be gone after Close, and its
    // members with it; from there on just the locals are used.
    const int id = toy->GetId();
    IPetRoomScreen& screen = m_screen;
    // Forgotten as it closes: the stack deletes it.
    screen.ForgetToyWindow();
    Close();
    screen.OpenPond(id);
}

void CPetToyGui::PlayToy(int index) {
    // The scene object ignores the call while the pet is busy, and plays a refusal when the toy
    // cannot be used now.
    m_room.GetSceneObject().Play(index);
    // Tested after the play, so a gauge that this very play has filled blinks as well.
    if (PlayFull()) {
        m_screen.BlinkPlayGauge();
    }
}

// Expects a toy that is for sale and a balance that covers it; both callers check this. Ownership
// is saved before the toy is played, so the toy stays owned even if the pet is busy and ignores
// the play.
void CPetToyGui::Pay(CPetToy& toy, int index) {
    const int price = toy.GetBuyPrice();
    const int type = toy.GetMoneyType();
    {
        // The toy (kept in the pet's record, in the town) and its price: one save.
        const SavedTogether together(m_session.purse);
        m_session.purse.Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = type});
        // The price is reported as coins or as rubies, with 0 for the other: 25 rubies go out as 0
        // and 25.
        pet_list::TrackItemPurchase(m_session, toy, type == kRubies ? 0 : price, type == kRubies ? price : 0,
                                    kPurchaseLocation);
        if (!toy.GetOwnedFlag()) toy.SetOwnedFlag(true);
        m_pet.SaveToyStates();
    }
    m_session.mapHost.SaveGame();
    PlayToy(index);
}

void CPetToyGui::Purchase(int index) {
    CPetToy* toy = Toy(index);
    // A toy can stop being for sale between the press and this call, so it is checked here and not
    // only at the press.
    if (toy == nullptr || !toy->IsForSale()) return;
    const int price = toy->GetBuyPrice();
    const int type = toy->GetMoneyType();
    // A balance equal to the price is enough.
    if (m_session.purse.GetMoney(type) >= price) {
        Pay(*toy, index);
        return;
    }
    std::function<void()> later;
    // Only a shortage of coins gets a continuation that completes the purchase; for rubies it
    // stays empty. The lambda holds this window, which can be closed before the player answers, so
    // it is tied to m_alive.
    if (type != kRubies) later = pet_list::WhileAlive(m_alive, [this, index] { CompletePurchase(index); });
    m_screen.ShowNotEnoughMoney(type, price, std::move(later));
}

void CPetToyGui::CompletePurchase(int index) {
    CPetToy* toy = Toy(index);
    // The toy is looked up again, as time has passed since Purchase: it may have been bought
    // meanwhile, and must not be paid for twice.
    if (toy == nullptr || !toy->IsForSale()) return;
    // The balance may have changed since the question: no payment below the price.
    if (m_session.purse.GetMoney(toy->GetMoneyType()) < toy->GetBuyPrice()) return;
    Pay(*toy, index);
}

// The price is in rubies whatever the toy itself costs. When they are short, nothing changes and
// no continuation is passed, so the player has to press again.
void CPetToyGui::Skip(int index) {
    CPetToy* toy = Toy(index);
    if (toy == nullptr) return;
    const int price = toy->GetCooldownSkipPrice();
    IPurse& purse = m_session.purse;
    if (purse.GetMoney(kRubies) < price) {
        m_screen.ShowNotEnoughMoney(kRubies, price, nullptr);
        return;
    }
    {
        // The skip and its price: one save.
        const SavedTogether together(purse);
        purse.Apply(
            {.reason = PurseReason::kSpend, .entry = PurseEntry::kMoney, .amount = -price, .id = kRubies});
        // Sent after the payment, so the balance in it is the new one: from 50 rubies and a price
        // of 8 it reports 42 and 8.
        m_session.popupServices.SendTrackingEvent(
            kSkipEvent, {purse.GetMoney(kRubies), price, kSkipCode, GetTrackingLevelValue()});
        // Use count and in-use flag are reset together and saved with the payment, so a toy is not
        // paid for without being released.
        toy->SetUseCount(0);
        toy->SetInUseFlag(false);
        m_pet.SaveToyStates();
    }
    m_session.mapHost.SaveGame();
}

// Expects the glow to be fitted to the cell already. The clip is narrowed for it and then set back
// to the list area; otherwise the icon and texts that follow would be cut to the glow's shape.
void CPetToyGui::DrawGlow(float dy) {
    GUILayout& layout = *GetLayout();
    if (m_glow == nullptr) return;
    pet_list::ClipToCellElement(layout, kGlowClip, dy);
    m_glow->Draw();
    layout.SetClipToElement(pet_list::kListArea);
}

void CPetToyGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // The drawing order is the stacking order: list, backdrops, the room's pass, then the panel on
    // top of them all.
    pet_list::DrawList(*layout, "STR_PETS_UI_TOYS", GetItemCount(), [this](int i) { DrawCell(i); });
    if (m_selected >= 0) {
        layout->RenderSpriteElement(kPanelBackdrop, 0.0f, 0.0f, kWhite);
        layout->RenderSpriteElement(kPanelBackdrop2, 0.0f, 0.0f, kWhite);
    }
    m_room.Render(2);
    if (m_selected >= 0) DrawPanel();
}

void CPetToyGui::DrawCell(int i) {
    GUILayout& layout = *GetLayout();
    CPetToy& toy = *Toy(i);
    const float dy = CellY(i);
    const auto sprite = [&](int element) { layout.RenderSpriteElement(element, 0.0f, dy, kWhite); };
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, 0.0f, dy, false, kWhite);
    };
    // Needs both the highlighted cell and the kind of press, so just the one button under the
    // finger looks held.
    const auto held = [&](int kind) { return m_highlight == i && m_pressKind == kind; };
    SpritePlayer* icon = IconOf(toy);
    const bool pondToy = toy.GetRequiredLevel() == -1;
    float r[4];
    // Fitted before any drawing, since DrawGlow uses the position set here and the player still
    // has that of the previous pond toy.
    if (pondToy && m_glow != nullptr && pet_list::CellRect(layout, kGlowFrame, dy, r))
        m_glow->FitToRect(kesto::core::Rectf(r[0], r[1], r[2], r[3]), layout.GetScale());
    // Pressing changes the background just for toys the player does not own yet.
    sprite(m_highlight == i && !toy.GetOwnedFlag() ? kCellBackgroundHeld : kCellBackground);
    // A locked toy ends here with its cover, name and requirement, and shows no button, meter or
    // time.
    if (IsLocked(toy)) {
        if (pondToy) DrawGlow(dy);
        pet_list::DrawIcon(layout, icon, pet_list::kIconFrame, dy);
        sprite(kLockCover);
        text(Text(toy.GetName().c_str()), kLockedName);
        text(Text("STR_UI_SHOP_REQUIRES"), kRequires);
        // Two levels can be the obstacle. A player at level 3 sees the player level 5 on a pond
        // toy; otherwise the toy's required pet level is shown.
        if (m_session.purse.GetLevel() < kPondPlayerLevel && pondToy) {
            text(pet_list::TextWithNumber("STR_UI_LEVEL", kPondPlayerLevel), kRequiredLevel);
        } else {
            text(pet_list::TextWithNumber("STR_PET_LEVEL", toy.GetRequiredLevel()), kRequiredLevel);
        }
        return;
    }
    const int buy = toy.GetBuyPrice();
    const int amount = toy.GetPriceEntryValue();
    const bool full = PlayFull();
    if (pondToy) DrawGlow(dy);
    pet_list::DrawIcon(layout, icon, pet_list::kIconFrame, dy);
    sprite(held(kInfo) ? kInfoBackgroundHeld : kInfoBackground);
    sprite(kStatIcon);
    text(std::to_string(toy.GetStatAmount()), kStatText);
    // The button follows the toy's state, in the order usable, buyable, cooling down. It has to
    // match what OnTouchPress accepts, or the player would see one action and trigger another.
    if (toy.IsUsable()) {
        sprite(Look(held(kUse), full, 9, 10, 11, 12));
        text(Text("STR_UI_INVENTORY_USE"), kUseText);
    } else if (toy.IsBuyable()) {
        if (pondToy) {
            sprite(held(kWin) ? kWinButtonHeld : kWinButton);
            text(Text("STR_UI_SHOP_WIN"), kWinText);
        } else {
            // When the price to pay differs from the toy's listed value, the change and the listed
            // value are drawn as well, between the two marks.
            if (buy != amount) {
                sprite(kPriceMark);
                text(pet_list::PriceChangeText(buy, amount), kPriceChange);
                text(FormatNumber(amount), kPriceAmount);
                sprite(kPriceMarkAfter);
            }
            sprite(Look(held(kBuy), full, 13, 14, 11, 12));
            text(FormatNumber(buy), kPrice);
            if (toy.GetMoneyType() == kRubies) {
                sprite(full ? kRubyFull : kRuby);
            } else {
                sprite(full ? kCoinFull : kCoin);
            }
        }
    } else if (toy.IsCoolingDown()) {
        sprite(Look(held(kSkip), full, 19, 20, 17, 18));
        text(Text("STR_PETS_SKIP_TOYS"), kSkipText);
        text(std::to_string(toy.GetCooldownSkipPrice()), kPrice);
        sprite(kRuby);
    }
    DrawMeter(toy.GetUseRatio(), dy);
    // The clip is set to the list area again after the meter and once more between the two
    // cooldown marks, so that what follows is cut at the list's edge and not by an earlier
    // element.
    layout.SetClipToElement(pet_list::kListArea);
    if (toy.IsCoolingDown()) {
        sprite(kCoolMark);
        layout.SetClipToElement(pet_list::kListArea);
        sprite(kCoolMarkAfter);
        // Time left is start plus cooldown minus now: a use at 1000 with a cooldown of 600 leaves
        // 150 at game time 1450.
        text(pet_list::Clock(toy.GetUseStamp() + toy.GetCooldown() - m_session.clock.GetGameTime()),
             kTimeLeft);
    }
    text(Text(toy.GetName().c_str()), kName);
}

void CPetToyGui::DrawPanel() {
    GUILayout& layout = *GetLayout();
    CPetToy* toy = Toy(m_selected);
    // The selection is only an index, so it may point to no toy; the panel is then left out while
    // the backdrops are still drawn.
    if (toy == nullptr) return;
    const float dy = m_panelOffsetY;
    const auto sprite = [&](int element) { layout.RenderSpriteElement(element, 0.0f, dy, kWhite); };
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, 0.0f, dy, false, kWhite);
    };
    // Any highlight will do here, since one toy at most is open in the panel.
    const auto held = [&](int kind) { return m_highlight >= 0 && m_pressKind == kind; };
    const bool full = PlayFull();
    sprite(kPanelSprite);
    text(Text(toy->GetName().c_str()), kPanelName);
    layout.DrawWrappedText(Text(toy->GetDescription().c_str()), kPanelText, 0.0f, dy);
    sprite(held(kPanelClose) ? kPanelCloseHeld : kPanelClose);
    pet_list::DrawIcon(layout, IconOf(*toy), pet_list::kPanelIcon, dy);
    // Cooling down is asked before buying, as both use the same place and the same button sprites;
    // a locked toy gets no button at all.
    if (toy->IsUsable()) {
        sprite(Look(held(kPanelUse), full, 41, 43, 42, 46));
        text(Text("STR_UI_INVENTORY_USE"), kPanelUseText);
    } else if (toy->IsCoolingDown()) {
        sprite(Look(held(kPanelSkip), full, 21, 23, 42, 46));
        sprite(kPanelRuby);
        text(std::to_string(toy->GetCooldownSkipPrice()), kPanelPrice);
    } else if (!IsLocked(*toy)) {
        if (toy->GetRequiredLevel() == -1) {
            sprite(held(kPanelWin) ? kPanelWinHeld : kPanelWin);
            text(Text("STR_UI_SHOP_WIN"), kPanelWinText);
        } else {
            sprite(Look(held(kPanelBuy), full, 21, 23, 42, 46));
            sprite(toy->GetMoneyType() == kRubies ? kPanelRuby : kPanelCoin);
            text(FormatNumber(toy->GetBuyPrice()), kPanelPrice);
        }
    }
}

}  // namespace game
