/*
 * Lets the player choose what the bakery makes, using CPetFood objects the window builds for
 * itself from the bakery's product list. A press stores its kind, cell and highlight, a drag
 * changes only the highlight, and the release acts, for buttons only if the finger is still on the
 * same zone. Produce then decides by the bakery's state and the food's money type; StartProduction
 * is the coin step, reached from Produce directly or through the coin popup's callback. While
 * m_selected is set, the detail panel takes the touches and the list gets none.
 */
#include "game/petroom/PetFoodCreationGui.h"

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/entities/types/PetLevels.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/map/Bakery.h"
#include "game/map/GameMap.h"
#include "game/map/PetBuilding.h"
#include "game/petroom/PetItemListGui.h"
#include "game/pets/PetItems.h"
#include "game/pets/PetKeeper.h"

namespace game {

namespace {

using pet_list::kWhite;
using pet_list::Point;
using pet_list::Text;

constexpr int kCoins = 0, kRubies = 1;
constexpr int kPointerAnim = 3;
constexpr float kLargeScreenWidth = 2048.0f;

constexpr int kCellBackground = 5, kCellBackgroundHeld = 4, kLowCover = 51, kLowName = 58, kRequires = 75,
              kRequiredLevel = 76, kInfoBackground = 35, kInfoBackgroundHeld = 36, kStatIcon = 8,
              kStatText = 66, kPriceMark = 38, kPriceChange = 68, kPriceAmount = 65, kPriceMarkAfter = 39,
              kPrice = 59, kTimeMark = 31, kTimeMarkCurrent = 33, kTimeMarkAfter = 34, kTime = 70,
              kStockIcon = 37, kStockText = 60, kPetLevelNote = 62, kName = 54;
constexpr int kPanelBackdrop = 48, kPanelBackdrop2 = 50, kPanelSprite = 1, kPanelName = 57, kPanelText = 56,
              kPanelProduce = 21, kPanelProduceHeld = 23, kPanelClose = 2, kPanelCloseHeld = 3,
              kPanelRuby = 29, kPanelCoin = 30, kPanelPrice = 64;

}  // namespace

// The returned pointer is only borrowed: the stack owns the window, so a caller must not delete it
// or use it after the window has left.
CPetFoodCreationGui* CPetFoodCreationGui::Open(Session& session, CBakery& bakery,
                                               std::function<void()> closed, bool tutorial) {
    auto* window = new CPetFoodCreationGui(session, bakery, std::move(closed), tutorial);
    GUIStack::GetInstance()->AddGui(window);
    return window;
}

CPetFoodCreationGui::CPetFoodCreationGui(Session& session, CBakery& bakery, std::function<void()> closed,
                                         bool tutorial)
    : CGui(pet_list::kLayout, false, false, true, 3),
      m_session(session),
      m_bakery(bakery),
      m_closed(std::move(closed)),
      m_tutorial(tutorial),
      m_wantedFood(CBakery::GetRequestedFood()) {
    // Nobody else keeps it: the stack deletes it once it leaves.
    SetOwnership(WindowOwnership::kStack);
    m_list = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    for (int i = 0; i < bakery.GetProductCount(); ++i) {
        const CBakeryProduct* product = bakery.GetProduct(static_cast<std::size_t>(i));
        const auto entity =
            templates != nullptr
                ? std::dynamic_pointer_cast<CPetFoodTemplateEntity>(templates->GetItemById(product->id))
                : nullptr;
        // A product without a pet food template is left out of both vectors. m_foods and m_icons
        // therefore share their indices but can differ from the bakery's: with products A, B, C
        // and no template for B, C is food 1 here and product 2 there. This is why other methods
        // look the product up by food id and never pass a row number to the bakery.
        if (entity == nullptr) continue;
        m_foods.push_back(CPetFood::FromTemplate(*entity, ProfilePetKeeper(), session.clock));
        m_icons.push_back(pet_list::MakeIcon(*m_foods.back()));
    }
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(pet_list::kSpriteSlot, kesto::String(pet_list::kSprite), kesto::String());
}

// Callbacks handed to the money popups share this flag and can outlive the window. The shared
// pointer keeps the flag itself readable after the window is gone, so they can tell that `this`
// must not be used.
CPetFoodCreationGui::~CPetFoodCreationGui() {
    *m_alive = false;
}

// Gives null for an index out of range, including the -1 that stands for no cell or no selection.
// The bounds are tested before the cast, which would turn -1 into a huge index.
CPetFood* CPetFoodCreationGui::GetFood(int index) const {
    return index >= 0 && index < GetFoodCount() ? m_foods[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CPetFoodCreationGui::IsPointInCellElement(int element, float dy, Point pos) const {
    const GUILayout* layout = GetLayout();
    return layout != nullptr && pet_list::IsPointInCellElement(*layout, element, dy, pos);
}

float CPetFoodCreationGui::CellY(int index) const {
    return m_list->GetItemOffset(index).y;
}

// A missing food counts as too low, so the touch code refuses a bad index the same way as a locked
// food.
bool CPetFoodCreationGui::TooLow(int index) const {
    const CPetFood* food = GetFood(index);
    return food == nullptr || food->IsPlayerLevelTooLow();
}

void CPetFoodCreationGui::Show() {
    CGui::Show();
    PlayUiSound(kOpenSound);
    pet_list::SetupList(*m_list, GetFoodCount(), m_session.gameHost.GetScreenType() == kScreenTablet);
    // Comes after SetupList, which hands the list its food count.
    m_list->ScrollToItem(m_rememberedItem);
    // Stays -1 when the requested food is not among the bakery's foods; RenderOverlay then does
    // not move the pointer to a cell. Should an id occur twice, the later row wins.
    m_wantedIndex = -1;
    for (int i = 0; i < GetFoodCount(); ++i) {
        if (m_foods[static_cast<std::size_t>(i)]->GetId() == m_wantedFood) m_wantedIndex = i;
    }
}

void CPetFoodCreationGui::OnClose() {
    CGui::OnClose();
    m_rememberedItem = m_list->GetCurrentItem();
}

void CPetFoodCreationGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_list->Update(elapsedMs);
    for (const auto& icon : m_icons) icon->Update(elapsedMs);
}

void CPetFoodCreationGui::OnButtonClicked(int element) {
    if (element == pet_list::kCloseButton) CloseWindow();
}

void CPetFoodCreationGui::CloseWindow() {
    PlayUiSound(kCloseSound);
    Close();
    if (m_closed) m_closed();
}

TouchReceiver* CPetFoodCreationGui::OnTouchPress(int touch, Point pos) {
    if (m_selected >= 0) {
        const float dy = m_panelOffsetY;
        // The panel's whole area is tested first: only a press outside it becomes kOutsidePanel,
        // while a press on a plain part of the panel ends as kNone and leaves it open.
        if (!IsPointInCellElement(kPanelArea, dy, pos)) {
            m_pressKind = kOutsidePanel;
        } else if (IsPointInCellElement(kPanelCloseZone, dy, pos)) {
            m_pressKind = kPanelClose;
            m_highlight = m_selected;
        } else if (IsPointInCellElement(kPanelProduceZone, dy, pos) && !TooLow(m_selected)) {
            m_pressKind = kPanelProduce;
            m_highlight = m_selected;
        } else {
            m_pressKind = kNone;
        }
        // The touch is taken even if it hit no button, so the list under the panel cannot be
        // pressed or scrolled by it.
        return this;
    }
    return pet_list::PressList(
        *this, *m_list, GetFoodCount(), touch, pos,
        [this, pos](int i, float dy) {
            // Covers the info button as well as the produce button, so the detail panel opens only
            // for foods the player's level allows.
            if (TooLow(i)) return kNone;
            if (IsPointInCellElement(kProduceZone, dy, pos)) return kProduce;
            if (IsPointInCellElement(kInfoZone, dy, pos)) return kInfo;
            return kNone;
        },
        false, kOutside, m_pressedCell, m_highlight, m_pressKind);
}

void CPetFoodCreationGui::OnTouchDrag(int touch, Point pos) {
    CGui::OnTouchDrag(touch, pos);
    if (m_selected >= 0) {
        const int zone = m_pressKind == kPanelProduce ? kPanelProduceZone
                         : m_pressKind == kPanelClose ? kPanelCloseZone
                                                      : -1;
        // The press kind stays as it was, so the highlight goes out when the finger slides off the
        // button and returns when it slides back.
        m_highlight = zone >= 0 && IsPointInCellElement(zone, m_panelOffsetY, pos) ? m_selected : -1;
        return;
    }
    if (m_pressedCell < 0) return;
    const int zone = m_pressKind == kProduce ? kProduceZone : m_pressKind == kInfo ? kInfoZone : -1;
    // A press that is neither produce nor info has zone -1 and never lights a cell.
    m_highlight = zone >= 0 && IsPointInCellElement(zone, CellY(m_pressedCell), pos) ? m_pressedCell : -1;
}

void CPetFoodCreationGui::OnTouchRelease(int touch, Point pos) {
    CGui::OnTouchRelease(touch, pos);
    const int cell = m_pressedCell;
    const int kind = m_pressKind;
    // The position is read while the pressed cell is still known. The press is then cleared before
    // any action, so Produce and CloseWindow run with no press pending.
    const float cellY = cell >= 0 ? CellY(cell) : 0.0f;
    m_pressedCell = -1;
    m_pressKind = kNone;
    m_highlight = -1;
    switch (kind) {
        case kProduce:
            if (IsPointInCellElement(kProduceZone, cellY, pos)) Produce(cell);
            break;
        case kInfo:
            if (IsPointInCellElement(kInfoZone, cellY, pos)) {
                m_selected = cell;
                const GUILayout* layout = GetLayout();
                // Worked out once, on opening, from the cell's position and the screen height.
                // Drawing and hit tests both use this stored value, so the buttons stay where they
                // are seen.
                m_panelOffsetY = layout != nullptr ? pet_list::PanelOffset(
                                                         *layout, cellY, m_session.gameHost.GetScreenHeight())
                                                   : 0.0f;
            }
            break;
        case kPanelProduce:
            if (IsPointInCellElement(kPanelProduceZone, m_panelOffsetY, pos)) {
                // The index is copied because the panel is closed before Produce runs, and
                // clearing m_selected would lose it.
                const int item = m_selected;
                m_selected = -1;
                Produce(item);
            }
            break;
        case kPanelClose:
            if (IsPointInCellElement(kPanelCloseZone, m_panelOffsetY, pos)) m_selected = -1;
            break;
        // No position test here: a press that began outside the panel closes it wherever the
        // finger is lifted.
        case kOutsidePanel:
            m_selected = -1;
            break;
        case kOutside:
            m_selected = -1;
            CloseWindow();
            break;
        default:
            break;
    }
}

void CPetFoodCreationGui::Track(const CPetFood& food, int coins, int rubies) {
    pet_list::TrackItemPurchase(m_session, food, coins, rubies, kPurchaseLocation);
}

// Works only in two bakery states. When idle, the food is bought; when ready, the finished product
// is taken; in any other state the touch does nothing.
void CPetFoodCreationGui::Produce(int index) {
    CPetFood* food = GetFood(index);
    if (food == nullptr) return;
    const CBakeryProduct* product =
        m_bakery.GetProduct(static_cast<std::size_t>(m_bakery.FindProductIndex(food->GetId())));
    if (m_bakery.GetState() == CBakery::kStateIdle) {
        // A food without a price entry is not for sale.
        if (!food->IsForSale()) return;
        const int price = food->GetBuyPrice();
        const int type = food->GetMoneyType();
        IPurse& purse = m_session.purse;
        // Having exactly the price is enough.
        const bool enough = purse.GetMoney(type) >= price;
        // A ruby food never touches the bakery. At a price of 5 the purse gains one food and loses
        // 5 rubies, and the purchase is tracked as 0 coins and 5 rubies.
        if (enough && type == kRubies) {
            purse.Apply({.reason = PurseReason::kBuy,
                         .entry = PurseEntry::kPetFood,
                         .amount = 1,
                         .id = food->GetId()});
            purse.Apply(
                {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = kRubies});
            Track(*food, 0, price);
            m_session.questEvents.NotifyEvent(kQuestFoodMade, -1, 1);
            // The window stays open on this path, so the flag is cleared here to stop
            // RenderOverlay drawing the pointer.
            m_tutorial = false;
        } else if (enough) {
            StartProduction(index);
        } else if (type == kCoins) {
            // The callback goes straight to StartProduction, not back through Produce, so the
            // balance is not compared with the price again. The index stays valid because m_foods
            // is filled only in the constructor.
            CPopupGui::ShowInsufficientCoinsPopup(
                m_session, pet_list::WhileAlive(m_alive, [this, index] { StartProduction(index); }), nullptr,
                true, price, false, nullptr);
        } else {
            // Here the callback only closes this window; unlike the coin popup's, it does not go
            // on to make the food.
            CPopupGui::ShowNoMoneyPopup(m_session, kRubies,
                                        pet_list::WhileAlive(m_alive, [this] { CloseWindow(); }), nullptr,
                                        true, price, true);
        }
        return;
    }
    // Only the finished food's own cell or panel collects it; pressing another food while one is
    // ready has no effect.
    if (m_bakery.GetState() == CBakery::kStateReady && product != nullptr &&
        m_bakery.IsCurrentProduct(*product))
        m_bakery.TakeProduct();
}

void CPetFoodCreationGui::StartProduction(int index) {
    CPetFood* food = GetFood(index);
    if (food == nullptr) return;
    const int found = m_bakery.FindProductIndex(food->GetId());
    // The bakery is started before anything is paid, so a refusal leaves the purse, the tracking
    // and the window untouched. Swapping the two would charge for a production that never began.
    if (!m_bakery.StartProduction(m_bakery.GetProduct(static_cast<std::size_t>(found)))) return;
    const int price = food->GetBuyPrice();
    const int type = food->GetMoneyType();
    m_session.purse.Apply(
        {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = type});
    // The price goes into one of two slots by money type: 200 coins are passed as 200 and 0, 200
    // rubies as 0 and 200.
    Track(*food, type == kRubies ? 0 : price, type == kRubies ? price : 0);
    m_tutorial = false;
    CloseWindow();
}

bool CPetFoodCreationGui::IsPetLevelReached(int level) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const CGameMap* map = CGameMap::HasInstance() ? CGameMap::GetInstance() : nullptr;
    bool found = false;
    for (int id : kPetBuildings) {
        const auto t = templates != nullptr ? templates->GetItemById(id) : nullptr;
        // Building kinds that are not on the map are skipped and do not count against the level.
        // Without templates or a map every kind is skipped and the result is false.
        if (t == nullptr || !t->IsPetBuilding() || map == nullptr) continue;
        const auto* building = dynamic_cast<const CPetBuilding*>(map->FindElementByTemplateId(id));
        if (building == nullptr) continue;
        found = true;
        // The lowest pet decides: with buildings at levels 3 and 5, level 3 is reached but level 4
        // is not.
        if (PetLevelFromXp(building->GetPetXp()) < level) return false;
    }
    return found;
}

void CPetFoodCreationGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    pet_list::DrawList(*layout, "STR_PETS_UI_FOOD", GetFoodCount(), [this](int i) { DrawCell(i); });
    if (m_tutorial) {
        float r[4];
        // If no cell rectangle is available the pointer keeps its last position, which is 0, 0
        // before the first success.
        if (m_wantedIndex >= 0 &&
            pet_list::CellRect(*layout, pet_list::kFirstReference, CellY(m_wantedIndex), r)) {
            m_pointerX = r[0];
            // The left edge at mid-height of the cell: a top of 100 and a bottom of 180 give 140.
            m_pointerY = (r[1] + r[3]) / 2.0f;
        }
        float scale = layout->GetScale();
        // From 2048 pixels of width on, the pointer is drawn at half the layout scale, so a scale
        // of 2 becomes 1.
        if (m_session.gameHost.GetScreenWidth() >= kLargeScreenWidth) scale /= 2.0f;
        PaintTimedSpriteAnim(m_session.gameHost.GetAnimationMillis(), m_pointerX, m_pointerY, kPointerAnim, 0,
                             scale);
    }
    if (m_selected >= 0) DrawPanel();
}

void CPetFoodCreationGui::DrawCell(int i) {
    GUILayout& layout = *GetLayout();
    CPetFood& food = *GetFood(i);
    const float dy = CellY(i);
    const auto sprite = [&](int element) { layout.RenderSpriteElement(element, 0.0f, dy, kWhite); };
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, 0.0f, dy, false, kWhite);
    };
    SpritePlayer* icon = m_icons[static_cast<std::size_t>(i)].get();
    sprite(m_highlight == i && m_pressKind == kProduce ? kCellBackgroundHeld : kCellBackground);
    // A locked food shows only its cover, name, icon and required town level. The early return
    // keeps out price, time and stock, matching OnTouchPress, which accepts no press on it.
    if (food.IsPlayerLevelTooLow()) {
        sprite(kLowCover);
        text(Text(food.GetName().c_str()), kLowName);
        pet_list::DrawIcon(layout, icon, pet_list::kIconFrame, dy);
        text(Text("STR_UI_SHOP_REQUIRES"), kRequires);
        text(pet_list::TextWithNumber("STR_UI_TOWN_LEVEL", food.GetRequiredPlayerLevel()), kRequiredLevel);
        return;
    }
    const int buy = food.GetBuyPrice();
    const int amount = food.GetPriceEntryValue();
    // A finished product waiting to be taken counts as busy too, since only the idle state is
    // excluded.
    const bool busy = m_bakery.GetState() != CBakery::kStateIdle;
    pet_list::DrawIcon(layout, icon, pet_list::kIconFrame, dy);
    sprite(m_highlight == i && m_pressKind == kInfo ? kInfoBackgroundHeld : kInfoBackground);
    if (food.IsReady()) {
        sprite(kStatIcon);
        text(std::to_string(food.GetStatAmount()), kStatText);
    }
    // The change is drawn only for a lower price in the same money: 80 against an entry of 100
    // shows it, 100 against 100 does not. Amounts in different money cannot be compared, so the
    // kinds must match.
    if (buy < amount && food.GetMoneyType() == food.GetPriceEntryKind()) {
        sprite(kPriceMark);
        text(pet_list::PriceChangeText(buy, amount), kPriceChange);
        text(FormatNumber(amount), kPriceAmount);
        sprite(kPriceMarkAfter);
    }
    const bool held = m_highlight == i && m_pressKind == kProduce;
    sprite(busy ? (held ? 12 : 11) : (held ? 14 : 13));
    if (food.GetMoneyType() == kRubies) {
        sprite(busy ? 28 : 27);
    } else {
        sprite(busy ? 26 : 25);
    }
    text(food.IsForSale() ? FormatNumber(buy) : std::string(), kPrice);
    // Ruby foods are made at once and so have no baking time to show.
    if (food.GetMoneyType() == kCoins) {
        const CBakeryProduct* product =
            m_bakery.GetProduct(static_cast<std::size_t>(m_bakery.FindProductIndex(food.GetId())));
        const bool current = product != nullptr && m_bakery.IsCurrentProduct(*product);
        sprite(current ? kTimeMarkCurrent : kTimeMark);
        layout.SetClipToElement(pet_list::kListArea);
        sprite(kTimeMarkAfter);
        // The food being made shows what is left: a creation time of 600 started at 1000 shows 400
        // when the clock reads 1200. Other foods show their full time.
        const std::int64_t seconds = current ? food.GetCreationTime() + m_bakery.GetProductionStartTime() -
                                                   m_session.clock.GetGameTime()
                                             : food.GetCreationTime();
        text(pet_list::Clock(seconds), kTime);
    }
    sprite(kStockIcon);
    text(std::to_string(m_session.purse.GetPetFoodCount(food.GetId())), kStockText);
    // This is only a note. The touch code tests the player's level, not the pet's, so the food can
    // still be produced.
    if (food.GetRequiredLevel() >= 2 && !IsPetLevelReached(food.GetRequiredLevel()))
        text(pet_list::TextWithNumber("STR_PET_LEVEL_REQUIREMENT", food.GetRequiredLevel()), kPetLevelNote);
    layout.SetClipToElement(pet_list::kListArea);
    text(Text(food.GetName().c_str()), kName);
}

void CPetFoodCreationGui::DrawPanel() {
    GUILayout& layout = *GetLayout();
    CPetFood* food = GetFood(m_selected);
    // Also guards the icon lookup further down, because m_icons has exactly one entry for each
    // food.
    if (food == nullptr) return;
    const float dy = m_panelOffsetY;
    const auto sprite = [&](int element) { layout.RenderSpriteElement(element, 0.0f, dy, kWhite); };
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, 0.0f, dy, false, kWhite);
    };
    // The two backdrops are drawn without the panel offset, so they stay put while the rest of the
    // panel moves by dy.
    layout.RenderSpriteElement(kPanelBackdrop, 0.0f, 0.0f, kWhite);
    layout.RenderSpriteElement(kPanelBackdrop2, 0.0f, 0.0f, kWhite);
    sprite(kPanelSprite);
    text(Text(food->GetName().c_str()), kPanelName);
    layout.DrawWrappedText(Text(food->GetDescription().c_str()), kPanelText, 0.0f, dy);
    const bool highlighted = m_highlight >= 0;
    sprite(highlighted && m_pressKind == kPanelProduce ? kPanelProduceHeld : kPanelProduce);
    sprite(highlighted && m_pressKind == kPanelClose ? kPanelCloseHeld : kPanelClose);
    pet_list::DrawIcon(layout, m_icons[static_cast<std::size_t>(m_selected)].get(), pet_list::kPanelIcon, dy);
    sprite(food->GetMoneyType() == kRubies ? kPanelRuby : kPanelCoin);
    text(food->IsForSale() ? FormatNumber(food->GetBuyPrice()) : std::string(), kPanelPrice);
}

}  // namespace game
