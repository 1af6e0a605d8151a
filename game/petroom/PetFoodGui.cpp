/*
 * Lists the pet's foods in the pet room and lets the player feed one or pay rubies to end its
 * cooldown. The foods come from m_pet by row index, and the press state, selection and panel
 * offset are kept from OnTouchPress to OnTouchRelease, which starts the action. Feeding goes
 * through the room's scene object, while SkipCooldown changes the purse and the food itself and
 * then saves. Both actions must first pass the tutorial gate; looking at a food's panel or closing
 * the window need not.
 */
#include "game/petroom/PetFoodGui.h"

#include "game/contracts/MapHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/LevelRecord.h"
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

constexpr int kRubies = 1;
constexpr int kTutorialArrowStep = 19;

// Elements of a cell and of the panel.
constexpr int kCellBackground = 5, kCellBackgroundHeld = 4, kLockCover = 51, kLockedName = 58, kRequires = 75,
              kRequiredLevel = 76, kInfoBackground = 35, kInfoBackgroundHeld = 36, kStatIcon = 8,
              kStatText = 66, kUseText = 71, kSkipText = 61, kSkipRuby = 27, kSkipRubyFull = 28,
              kSkipPrice = 59, kTimeLeft = 70, kCoolMark = 33, kCoolMarkAfter = 34, kStockFrame = 37,
              kStockText = 60, kName = 54;
constexpr int kUseButton[2][3] = {{11, 13, 9}, {12, 14, 10}};  // normal / held: full, no stock, stock
constexpr int kCoolBackground[2][2] = {{19, 17}, {20, 18}};    // normal / held: not full, full
constexpr int kPanelBackdrop = 48, kPanelBackdrop2 = 50, kPanelSprite = 1, kPanelName = 57, kPanelText = 56,
              kPanelClose = 2, kPanelCloseHeld = 3, kPanelRuby = 29, kPanelPrice = 64, kPanelActionText = 73;

// The tutorial steps at which foods may be used: 21 and 23 to 26 are shut, and from 27 on it stays
// open.
bool FoodGate(int step) {
    return step == 19 || step == 20 || step == 22 || step >= 27;
}

}  // namespace

CPetFoodGui::CPetFoodGui(IPetRoomScreen& screen, CPetRoomView& room, Session& session)
    : CPetItemListGui(screen, room, session) {}

// Returns the same object as Food, but as the base type, so that the code of CPetItemListGui can
// work with foods as plain items.
CPetItem* CPetFoodGui::GetItem(int index) const {
    return m_pet.GetFood(index);
}

int CPetFoodGui::GetItemCount() const {
    return m_pet.GetFoodCount();
}

CPetFood* CPetFoodGui::Food(int index) const {
    return m_pet.GetFood(index);
}

// Measured against the pet's level, not the player's.
bool CPetFoodGui::IsLocked(const CPetFood& food) const {
    return food.IsLockedAtLevel(m_pet.GetLevel());
}

bool CPetFoodGui::GatePasses() const {
    return TutorialAllows(FoodGate);
}

void CPetFoodGui::Show() {
    CPetItemListGui::Show();
    // Sorting changes which food a row index means, so an index kept from before this call must
    // not be used after it.
    m_pet.SortFoods();
}

TouchReceiver* CPetFoodGui::OnTouchPress(int touch, Point pos) {
    if (m_selected >= 0) {
        CPetFood* food = Food(m_selected);
        const float dy = m_panelOffsetY;
        if (IsPointInCellElement(pet_list::kPanelFrame, dy, pos)) {
            if (IsPointInCellElement(kPanelCloseZone, dy, pos)) {
                // Tested before the action zone, so closing wins where the two might overlap.
                m_pressKind = kPanelClose;
            } else if (food != nullptr && IsPointInCellElement(kPanelActionZone, dy, pos) &&
                       food->IsReady() && !IsLocked(*food)) {
                // Use and skip share one zone; the food's state at the moment of the press picks
                // the kind, and the release keeps to it.
                m_pressKind = kPanelUse;
            } else if (food != nullptr && IsPointInCellElement(kPanelActionZone, dy, pos) &&
                       food->IsCoolingDown()) {
                m_pressKind = kPanelSkip;
            } else {
                m_pressKind = kNone;
            }
        } else {
            m_pressKind = kOutsidePanel;
        }
        // Only the panel's buttons light up. A press beside them or outside the panel leaves the
        // highlight alone, though the click still sounds.
        if (m_pressKind == kPanelClose || m_pressKind == kPanelUse || m_pressKind == kPanelSkip)
            m_highlight = m_selected;
        PlayUiSound(kClickSound);
        return this;
    }
    return pet_list::PressList(
        *this, *m_list, GetItemCount(), touch, pos,
        [this, pos](int i, float dy) {
            CPetFood& food = *Food(i);
            // A locked food gives neither use nor info here, so its panel cannot be opened from
            // the list.
            if (IsPointInCellElement(kUseZone, dy, pos) && food.IsReady() && !IsLocked(food)) return kUse;
            if (IsPointInCellElement(kUseZone, dy, pos) && food.IsCoolingDown()) return kSkip;
            if (IsPointInCellElement(kInfoZone, dy, pos) && !IsLocked(food)) return kInfo;
            return kNone;
        },
        true, kOutside, m_pressedCell, m_highlight, m_pressKind);
}

void CPetFoodGui::OnTouchDrag(int touch, Point pos) {
    CGui::OnTouchDrag(touch, pos);
    if (m_selected >= 0) {
        int zone = -1;
        if (m_pressKind == kPanelUse || m_pressKind == kPanelSkip) zone = kPanelActionZone;
        if (m_pressKind == kPanelClose) zone = kPanelCloseZone;
        m_highlight = zone >= 0 && IsPointInCellElement(zone, m_panelOffsetY, pos) ? m_selected : -1;
        return;
    }
    if (m_pressedCell < 0) return;
    // Use and skip share the use zone, so only info needs a zone of its own.
    const int zone = m_pressKind == kInfo ? kInfoZone : kUseZone;
    m_highlight = IsPointInCellElement(zone, CellY(m_pressedCell), pos) ? m_pressedCell : -1;
}

void CPetFoodGui::OnTouchRelease(int touch, Point pos) {
    CGui::OnTouchRelease(touch, pos);
    const int cell = m_pressedCell;
    const float cellY = cell >= 0 ? CellY(cell) : 0.0f;
    const float panelY = m_panelOffsetY;
    switch (m_pressKind) {
        case kUse:
            if (IsPointInCellElement(kUseZone, cellY, pos) && GatePasses()) {
                // A food whose saved value is 1 or more is not fed, and the touch then ends
                // without effect.
                if (CPetFood* food = Food(cell); food != nullptr && food->GetSavedValue() < 1) FeedFood(cell);
            }
            break;
        case kSkip:
            if (IsPointInCellElement(kUseZone, cellY, pos) && GatePasses()) SkipCooldown(cell);
            break;
        case kInfo:
            if (IsPointInCellElement(kInfoZone, cellY, pos)) SelectItem(cell);
            break;
        case kPanelUse:
            // If the finger has left the button or the gate refuses, the panel stays open. Once
            // both tests pass it closes, even when the saved value keeps the food from being fed.
            if (IsPointInCellElement(kPanelActionZone, panelY, pos) && GatePasses()) {
                const int item = m_selected;
                if (CPetFood* food = Food(item); food != nullptr && food->GetSavedValue() < 1) FeedFood(item);
                m_selected = -1;
            }
            break;
        case kPanelSkip:
            if (IsPointInCellElement(kPanelActionZone, panelY, pos) && GatePasses()) {
                // The selection is cleared only afterwards, because it is the index being passed.
                SkipCooldown(m_selected);
                m_selected = -1;
            }
            break;
        case kOutsidePanel:
            // The release must be outside the frame as well, so sliding back onto the panel keeps
            // it open.
            if (!IsPointInCellElement(pet_list::kPanelFrame, panelY, pos)) m_selected = -1;
            break;
        case kPanelClose:
            if (IsPointInCellElement(kPanelCloseZone, panelY, pos)) m_selected = -1;
            break;
        case kOutside:
            m_selected = -1;
            // The screen is told to forget the window before Close, so that it does not hold on to
            // one that is going away.
            m_screen.ForgetFoodWindow();
            Close();
            break;
        default:
            break;
    }
    // Runs for every kind of press, and only after the action, so m_pressKind and the pressed cell
    // can still be read while the action runs.
    ResetPress();
}

void CPetFoodGui::FeedFood(int index) {
    m_room.GetSceneObject().Feed(index);
    // Read after Feed has returned, so the blink follows from the state that call leaves behind.
    if (m_pet.IsStatFull(Stat::kFood)) {
        m_screen.BlinkFoodGauge();
    }
}

void CPetFoodGui::SkipCooldown(int index) {
    CPetFood* food = Food(index);
    if (food == nullptr) return;
    // Comes before the price is looked at, so no rubies are spent, and no money popup appears, for
    // a pet that cannot take more food.
    if (m_pet.IsStatFull(Stat::kFood)) {
        Refuse(true);
        return;
    }
    const int price = food->GetCooldownSkipPrice();
    IPurse& purse = m_session.purse;
    // A balance equal to the price is enough: 5 rubies pay a price of 5.
    if (purse.GetMoney(kRubies) < price) {
        m_screen.ShowNotEnoughMoney(kRubies, price, nullptr);
        return;
    }
    {
        // The skip and its price: one save.
        const SavedTogether together(purse);
        purse.Apply(
            {.reason = PurseReason::kSpend, .entry = PurseEntry::kMoney, .amount = -price, .id = kRubies});
        // Sent after the payment, so the first value is what remains: with 12 rubies and a price
        // of 5 the event carries 7 and 5.
        m_session.popupServices.SendTrackingEvent(
            kSkipEvent, {purse.GetMoney(kRubies), price, kSkipCode, GetTrackingLevelValue()});
        // The use count and the flag are reset together, and SaveFoodStates follows inside the
        // same block so that the new state is stored with the payment.
        food->SetUseCount(0);
        food->SetInUseFlag(false);
        m_pet.SaveFoodStates();
    }
    // Stands outside the block on purpose: `together` has to be destroyed before the whole game is
    // saved.
    m_session.mapHost.SaveGame();
}

void CPetFoodGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    pet_list::DrawList(*layout, "STR_PETS_UI_FOOD", GetItemCount(), [this](int i) { DrawCell(i); });
    if (m_selected >= 0) {
        // Drawn before the room's layer 2, so that layer stays above the backdrop but below the
        // panel drawn after it.
        layout->RenderSpriteElement(kPanelBackdrop, 0.0f, 0.0f, kWhite);
        layout->RenderSpriteElement(kPanelBackdrop2, 0.0f, 0.0f, kWhite);
    }
    m_room.Render(2);
    if (m_selected >= 0) DrawPanel();
    if (m_pet.IsTutorialPet() && m_session.townPlayer.GetPetTutorialStep() == kTutorialArrowStep) {
        float r[4];
        // Points at the left edge of the first cell, halfway down: a top of 60 and a bottom of 140
        // give 100. Without a cell rectangle the arrow is not set.
        if (GetFirstCellRect(r)) m_room.SetArrow(3, r[0], (r[1] + r[3]) / 2.0f, 2);
    }
}

void CPetFoodGui::DrawCell(int i) {
    GUILayout& layout = *GetLayout();
    CPetFood* food = Food(i);
    const float dy = CellY(i);
    const auto sprite = [&](int element) { layout.RenderSpriteElement(element, 0.0f, dy, kWhite); };
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, 0.0f, dy, false, kWhite);
    };
    // Asked for by the food itself and not by row number, since Show may have reordered the rows.
    SpritePlayer* icon = IconOf(*food);
    sprite(m_highlight == i && m_pressKind == kUse ? kCellBackgroundHeld : kCellBackground);
    // The early return leaves out stock, meter and buttons, as a locked food offers none of them.
    if (IsLocked(*food)) {
        sprite(kLockCover);
        text(Text(food->GetName().c_str()), kLockedName);
        pet_list::DrawIcon(layout, icon, pet_list::kIconFrame, dy);
        text(Text("STR_UI_SHOP_REQUIRES"), kRequires);
        text(pet_list::TextWithNumber("STR_PET_LEVEL", food->GetRequiredLevel()), kRequiredLevel);
        return;
    }
    pet_list::DrawIcon(layout, icon, pet_list::kIconFrame, dy);
    sprite(m_highlight == i && m_pressKind == kInfo ? kInfoBackgroundHeld : kInfoBackground);
    const bool full = m_pet.IsStatFull(Stat::kFood);
    const int stock = m_session.purse.GetPetFoodCount(food->GetId());
    if (food->IsReady()) {
        sprite(kStatIcon);
        text(std::to_string(food->GetStatAmount()), kStatText);
        const int held = m_highlight == i && m_pressKind == kUse ? 1 : 0;
        // A full gauge wins over the stock. Held, not full and with no stock gives
        // kUseButton[1][1], sprite 14.
        sprite(kUseButton[held][full ? 0 : stock < 1 ? 1 : 2]);
        // With no stock only the label and sprite differ; the press is still kUse and goes through
        // FeedFood.
        text(Text(stock < 1 ? "STR_PET_GET_FOOD" : "STR_UI_INVENTORY_USE"), kUseText);
        DrawMeter(food->GetUseRatio(), dy);
    } else {
        const int held = m_highlight == i && m_pressKind == kSkip ? 1 : 0;
        sprite(kCoolBackground[held][full ? 1 : 0]);
        sprite(kStatIcon);
        text(std::to_string(food->GetStatAmount()), kStatText);
        text(Text("STR_PETS_SKIP_FOOD"), kSkipText);
        sprite(full ? kSkipRubyFull : kSkipRuby);
        text(std::to_string(food->GetCooldownSkipPrice()), kSkipPrice);
        DrawMeter(food->GetUseRatio(), dy);
        sprite(kCoolMark);
        layout.SetClipToElement(pet_list::kListArea);
        sprite(kCoolMarkAfter);
        // Seconds left: a cooldown of 3600 stamped at 5000 shows 2600 when the clock reads 6000.
        text(pet_list::Clock(food->GetCooldown() + food->GetUseStamp() - m_session.clock.GetGameTime()),
             kTimeLeft);
    }
    sprite(kStockFrame);
    text(std::to_string(stock), kStockText);
    layout.SetClipToElement(pet_list::kListArea);
    text(Text(food->GetName().c_str()), kName);
}

void CPetFoodGui::DrawPanel() {
    GUILayout& layout = *GetLayout();
    CPetFood* food = Food(m_selected);
    if (food == nullptr) return;
    const float dy = m_panelOffsetY;
    const auto sprite = [&](int element) { layout.RenderSpriteElement(element, 0.0f, dy, kWhite); };
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, 0.0f, dy, false, kWhite);
    };
    sprite(kPanelSprite);
    text(Text(food->GetName().c_str()), kPanelName);
    layout.DrawWrappedText(Text(food->GetDescription().c_str()), kPanelText, 0.0f, dy);
    // One button serves both use and skip, so either kind of press shows it held.
    const bool held = m_highlight >= 0 && (m_pressKind == kPanelUse || m_pressKind == kPanelSkip);
    const int stock = m_session.purse.GetPetFoodCount(food->GetId());
    // Same order as in the cells: a full gauge first, then whether there is stock.
    if (m_pet.IsStatFull(Stat::kFood)) {
        sprite(held ? 46 : 42);
    } else if (stock >= 1) {
        sprite(held ? 43 : 41);
    } else {
        sprite(held ? 23 : 21);
    }
    sprite(m_highlight >= 0 && m_pressKind == kPanelClose ? kPanelCloseHeld : kPanelClose);
    pet_list::DrawIcon(layout, IconOf(*food), pet_list::kPanelIcon, dy);
    // A cooling food shows the ruby price of the skip where a usable one shows its action label,
    // matching the kind OnTouchPress gives the shared button.
    if (food->IsCoolingDown()) {
        sprite(kPanelRuby);
        text(std::to_string(food->GetCooldownSkipPrice()), kPanelPrice);
    } else {
        text(Text(stock < 1 ? "STR_PET_GET_FOOD" : "STR_UI_INVENTORY_USE"), kPanelActionText);
    }
}

}  // namespace game
