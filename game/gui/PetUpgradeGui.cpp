/*
 * Draws a pet building's upgrade ladder and turns presses on the next level's buttons into
 * purchases. Both drawing and touch handling derive a cell's state from the building's current
 * level through GetCellKind or the same level + 1 rule, so a purchase changes the ladder without
 * any refresh step. A press records its kind and cell, a drag updates whether the button still
 * shows pressed, and the release reads that state, clears it and then buys or closes. The building
 * is looked up by id on each use, so every path must cope with null.
 */
#include "game/gui/PetUpgradeGui.h"

#include <string>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CPetBuildingUpgradeTemplateEntity.h"
#include "datarecords/entities/types/PetLevels.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PopupGui.h"
#include "game/gui/format/LayoutFile.h"
#include "game/map/GameMap.h"
#include "game/map/PetBuilding.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kScrollSpeed = 30.0f;
constexpr float kScrollPause = 1.0f;

// Without a string table the key itself is returned, so a caption is still drawn.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : key;
}

// "STR_PET_LEVEL" with the level in place of its "%d" (after it when it has none).
std::string PetLevelText(int level) {
    std::string text = Text("STR_PET_LEVEL");
    const std::size_t at = text.find("%d");
    // With "Level %d" and 3 the result is "Level 3"; with plain "Level" the number is appended
    // after a space, giving the same text.
    if (at == std::string::npos) return text + " " + std::to_string(level);
    return text.replace(at, 2, std::to_string(level));
}

bool IsHighResolution() {
    // The limit lies at a width of 624: 640 / 480 is about 1.33 and counts as high resolution, 600
    // / 480 = 1.25 does not.
    return LayoutScreen::Current().width / 480.0f > 1.3f;
}

// Tablet-class screens (aspect below 1.4) have their own list cell and area.
bool IsTabletScreen() {
    const LayoutScreen& screen = LayoutScreen::Current();
    // 1024 x 768 gives about 1.33 and is a tablet, 960 x 640 gives 1.5 and is not. The height test
    // avoids dividing by zero.
    return screen.height > 0.0f && screen.width / screen.height < 1.4f;
}

// Half the reference width in Korean: too narrow for the requirement label.
bool DropsRequirementLabel() {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return LayoutScreen::Current().width == 480.0f && texts != nullptr &&
           texts->GetLanguage() == StringMgr::LANG_KR;
}

// A level without a template reads as 0 here and in the two price functions below, so callers need
// no null check of their own.
int RequiredXp(const CPetBuilding& building, int level) {
    const CPetBuildingUpgradeTemplateEntity* t = building.GetUpgrade(level);
    return t != nullptr ? t->GetInt1() : 0;
}

int RubyPrice(const CPetBuilding& building, int level) {
    const CPetBuildingUpgradeTemplateEntity* t = building.GetUpgrade(level);
    return t != nullptr ? t->GetInt2() : 0;
}

int CoinPrice(const CPetBuilding& building, int level) {
    const CPetBuildingUpgradeTemplateEntity* t = building.GetUpgrade(level);
    return t != nullptr ? t->GetInt3() : 0;
}

std::string LevelName(const CPetBuilding& building, int level) {
    const CPetBuildingUpgradeTemplateEntity* t = building.GetUpgrade(level);
    return t != nullptr ? Text(t->GetTextId()) : std::string();
}

}  // namespace

// Only the element id is kept, not the reference, because the building can disappear while the
// window is open. The scrolling texts are built once here from the current strings and templates;
// later draws reuse them.
CPetUpgradeGui::CPetUpgradeGui(CPetBuilding& building)
    : CGui(kLayout, false, false, true, 3), m_buildingId(building.GetEntity().GetElementId()) {
    m_list = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    const int count = building.GetUpgradeCount();
    if (!IsHighResolution()) {
        // Each call appends to its list, so the loop order makes the position in a list equal to
        // the cell number, which DrawCell relies on.
        const auto add = [this](ScrollList list, int element, const std::string& text) {
            auto scroll =
                std::make_unique<GUIAutoScrollText>(kLayout, element, kScrollSpeed, kScrollPause, 0);
            scroll->SetText(text);
            m_texts[list].push_back(std::move(scroll));
        };
        for (int i = 0; i < count; ++i) {
            add(kNames, kLevelName, LevelName(building, i));
            // Cell 0 has no level before it, so this list is one shorter and shifted: the text for
            // cell 3 sits at index 2. DrawCell therefore asks for cell - 1.
            if (i >= 1) add(kNamesBefore, kLevelBefore, LevelName(building, i - 1));
            add(kCoinCaptions, kCoinCaption, Text("STR_UI_MINE_UPGRADE_FOR"));
            add(kRubyCaptions, kRubyCaption, Text("STR_UI_MINE_UPGRADE_FOR"));
            // The requirement is stored as experience but shown as a pet level, hence the
            // conversion.
            add(kPetLevels, kRequiredPetLevel, PetLevelText(PetLevelFromXp(RequiredXp(building, i))));
            add(kRequires, kPetLevelRequires, Text("STR_UI_MINE_REQUIRES"));
        }
    }
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String("pets/pets_ui.bsprite"), kesto::String());
}

CPetUpgradeGui::~CPetUpgradeGui() = default;

// The cast also gives null when the id now belongs to an element that is not a pet building.
CPetBuilding* CPetUpgradeGui::GetBuilding() const {
    const CGameMap* map = CGameMap::GetInstance();
    return map != nullptr ? dynamic_cast<CPetBuilding*>(map->GetElementById(m_buildingId)) : nullptr;
}

void CPetUpgradeGui::Show() {
    CGui::Show();
    const bool tablet = IsTabletScreen();
    // The area is stored because OnTouchPress tests against it later; it must match the cell
    // element given to Setup below.
    m_listArea = tablet ? kTabletListArea : kPhoneListArea;
    CPetBuilding* building = GetBuilding();
    const int count = building != nullptr ? building->GetUpgradeCount() : 0;
    // The list is set up even without a building, with zero cells, before the early return.
    m_list->Setup(true, 1, count, kLayout, tablet ? kTabletCell : kPhoneCell, kFirstReference,
                  kSecondReference, false);
    if (building == nullptr) return;
    m_list->ScrollToItem(-building->GetUpgradeLevel());
    m_avatar = building->CreateAvatarPlayer();
    GUILayout* layout = GetLayout();
    if (m_avatar != nullptr && layout != nullptr) {
        float r[4];
        // The layout gives x, y, width and height, while the rectangle takes its edges: 10, 20,
        // 30, 40 becomes 10, 20, 40, 60.
        if (layout->GetElementRect(kAvatarFrame, r))
            m_avatar->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout->GetScale());
    }
}

// At upgrade level 1, cells 0 and 1 are completed, cell 2 is next and cell 3 onwards is locked.
// Without a building every cell is locked.
CPetUpgradeGui::CellKind CPetUpgradeGui::GetCellKind(int cell) const {
    const CPetBuilding* building = GetBuilding();
    if (building == nullptr || cell > building->GetUpgradeLevel() + 1) return kCellLocked;
    return cell <= building->GetUpgradeLevel() ? kCellCompleted : kCellNext;
}

int CPetUpgradeGui::GetCellBackground(int cell) const {
    const CPetBuilding* building = GetBuilding();
    // The bottom cell has its own background in each state: with 4 levels that is cell 3. Without
    // a building no cell counts as last.
    const bool last = building != nullptr && cell >= building->GetUpgradeCount() - 1;
    switch (GetCellKind(cell)) {
        case kCellCompleted:
            return last ? kReachedLastCell : kReachedCell;
        case kCellNext:
            return last ? kNextLastCell : kNextCell;
        default:
            return last ? kLockedLastCell : kLockedCell;
    }
}

// Tests only the order of levels and the pet's experience, not the coins owned; the balance is
// checked on release. Experience equal to the requirement is enough.
bool CPetUpgradeGui::CanPayCoins(int cell) const {
    const CPetBuilding* building = GetBuilding();
    return building != nullptr && GetCellKind(cell) == kCellNext &&
           building->GetPetXp() >= RequiredXp(*building, cell);
}

// The element's rectangle is moved by the cell's current list offset, so the test follows
// scrolling. The edges count as inside: x 100 with width 80 accepts 100 to 180.
bool CPetUpgradeGui::IsInCellButton(int element, int cell, Point pos) const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(element)) return false;
    const Point offset = m_list->GetItemOffset(cell);
    float r[4];
    if (!layout->GetElementRect(element, offset.x, offset.y, r)) return false;
    return pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3];
}

bool CPetUpgradeGui::Inside(int element, Point pos) const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(element)) return false;
    float r[4];
    if (!layout->GetElementRect(element, r)) return false;
    return pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3];
}

// The order of tests decides who owns the touch: the buy buttons first, since they lie within the
// list and would otherwise start a scroll, then the list, then the base window, and last the
// window itself.
TouchReceiver* CPetUpgradeGui::OnTouchPress(int touch, Point pos) {
    const CPetBuilding* building = GetBuilding();
    if (building != nullptr && Inside(m_listArea, pos)) {
        const int next = building->GetUpgradeLevel() + 1;
        for (int cell = 0; cell < building->GetUpgradeCount(); ++cell) {
            // Only the next level can be bought. On a fully upgraded building next equals the
            // count, so no cell matches and the touch goes on to the list.
            if (cell != next) continue;
            PressKind kind = kNothing;
            if (IsInCellButton(kRubyTouch, cell, pos)) {
                // Ruby needs no experience check, unlike the coin button below. A coin button that
                // cannot be used yet leaves the kind at kNothing, so the list gets the press.
                kind = kRubyPress;
            } else if (IsInCellButton(kCoinTouch, cell, pos) && CanPayCoins(cell)) {
                kind = kCoinPress;
            }
            if (kind != kNothing) {
                // m_pressCell stays fixed for the whole touch; m_shownCell follows the finger and
                // is what the release and the drawing use.
                m_shownCell = m_pressCell = cell;
                m_pressKind = kind;
                return this;
            }
        }
        if (TouchReceiver* list = m_list->OnTouchPress(touch, pos)) return list;
    }
    if (TouchReceiver* base = CGui::OnTouchPress(touch, pos)) return base;
    m_pressKind = Inside(kWindowFrame, pos) ? kNothing : kOutside;
    // The release comes here either way: it buys or closes.
    return this;
}

void CPetUpgradeGui::OnTouchDrag(int touch, Point pos) {
    CGui::OnTouchDrag(touch, pos);
    // Presses that began outside the buy buttons have no cell, so there is no pressed look to
    // update.
    if (m_pressCell < 0) return;
    const int element = m_pressKind == kRubyPress ? kRubyTouch : kCoinTouch;
    // Sliding off the button sets -1 and shows it released; sliding back on restores the cell, so
    // the purchase is still possible.
    m_shownCell = IsInCellButton(element, m_pressCell, pos) ? m_pressCell : -1;
}

void CPetUpgradeGui::OnTouchRelease(int touch, Point pos) {
    CGui::OnTouchRelease(touch, pos);
    // The press is copied and then cleared before any action, so the window holds no stale press
    // whichever branch runs, including the ones that buy nothing.
    const PressKind kind = m_pressKind;
    const int cell = m_shownCell;
    m_shownCell = m_pressCell = -1;
    m_pressKind = kNothing;
    CPetBuilding* building = GetBuilding();
    if (kind == kRubyPress && cell >= 0 && building != nullptr && IsInCellButton(kRubyTouch, cell, pos)) {
        const int price = RubyPrice(*building, cell);
        IPurse& purse = building->GetSession().purse;
        // An exact balance is enough: 50 rubies at a price of 50 leave 0. The money is taken
        // before Upgrade is called, which receives the price and currency paid.
        if (purse.GetMoney(CPetBuilding::kRubies) >= price) {
            purse.Apply({.reason = PurseReason::kBuy,
                         .entry = PurseEntry::kMoney,
                         .amount = -price,
                         .id = CPetBuilding::kRubies});
            building->Upgrade(price, CPetBuilding::kRubies);
        } else {
            CPopupGui::ShowNoMoneyPopup(building->GetSession(), CPetBuilding::kRubies, nullptr, nullptr, true,
                                        price, false);
        }
    } else if (kind == kCoinPress && cell >= 0 && building != nullptr &&
               IsInCellButton(kCoinTouch, cell, pos)) {
        const int price = CoinPrice(*building, cell);
        if (building->GetSession().purse.GetMoney(CPetBuilding::kCoins) >= price) {
            PayCoinsAndUpgrade(price);
        } else {
            // The popup may outlive the window: it finds the building again.
            const int id = m_buildingId;
            CPopupGui::ShowInsufficientCoinsPopup(
                building->GetSession(),
                [id, price] {
                    // Captures only the id and the price, never the window. The price is the one
                    // from the release, and if the building is gone nothing is charged.
                    const CGameMap* map = CGameMap::GetInstance();
                    auto* pet =
                        map != nullptr ? dynamic_cast<CPetBuilding*>(map->GetElementById(id)) : nullptr;
                    if (pet == nullptr) return;
                    pet->GetSession().purse.Apply({.reason = PurseReason::kBuy,
                                                   .entry = PurseEntry::kMoney,
                                                   .amount = -price,
                                                   .id = CPetBuilding::kCoins});
                    pet->Upgrade(price, CPetBuilding::kCoins);
                },
                nullptr, true, price, false, nullptr);
        }
    } else if (kind == kOutside && !Inside(kWindowFrame, pos)) {
        Close();
    }
}

// Does not check the balance; the caller must have done so. The building is looked up again, and
// without it no coins are taken.
void CPetUpgradeGui::PayCoinsAndUpgrade(int price) {
    CPetBuilding* building = GetBuilding();
    if (building == nullptr) return;
    building->GetSession().purse.Apply({.reason = PurseReason::kBuy,
                                        .entry = PurseEntry::kMoney,
                                        .amount = -price,
                                        .id = CPetBuilding::kCoins});
    building->Upgrade(price, CPetBuilding::kCoins);
}

void CPetUpgradeGui::OnButtonClicked(int element) {
    if (element == kVisitButton) {
        Close();
        // The lookup reads m_buildingId after Close, so Close must not delete the window before
        // this handler returns.
        if (CPetBuilding* building = GetBuilding()) building->GetSession().petScreen.Visit(*building);
    } else if (element == kCloseButton) {
        Close();
    }
}

void CPetUpgradeGui::OnClose() {
    CGui::OnClose();
    Close();
}

void CPetUpgradeGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // The town this window was opened in is gone.
    if (GetBuilding() == nullptr) {
        Close();
        return;
    }
    for (const auto& list : m_texts) {
        // On high-resolution screens the lists are empty and this does nothing.
        for (const auto& text : list) text->Update(elapsedMs);
    }
    if (m_avatar != nullptr) m_avatar->Update(elapsedMs);
    m_list->Update(elapsedMs);
}

void CPetUpgradeGui::RenderOverlay() {
    CPetBuilding* building = GetBuilding();
    GUILayout* layout = GetLayout();
    if (building == nullptr || layout == nullptr) return;
    // A negative experience value leaves the name out; the rest of the window is still drawn.
    if (building->GetPetXp() >= 0)
        layout->DrawText(building->GetPetName(), kPetName, 0.0f, 0.0f, false, kWhite);
    layout->DrawText(Text("STR_UI_FRIENDS_VISIT"), kVisitLabel, 0.0f, 0.0f, false, kWhite);
    if (m_avatar != nullptr) m_avatar->Draw();
    layout->DrawText(std::to_string(building->GetPetLevel()), kPetLevel, 0.0f, 0.0f, false, kWhite);
    layout->SetClipToElement(kTabletListArea);
    // Every cell is drawn, even those scrolled out of view; the clip set above cuts them off, so
    // it must be cleared again afterwards.
    for (int cell = 0; cell < building->GetUpgradeCount(); ++cell) DrawCell(*building, cell);
    layout->ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
}

// When a scrolling text exists, `text` is ignored and the one built in the constructor is drawn.
// On high-resolution screens the lists are empty, so each call falls through to the plain text.
void CPetUpgradeGui::DrawCellText(ScrollList list, int index, const std::string& text, int element,
                                  Point offset) {
    const std::vector<std::unique_ptr<GUIAutoScrollText>>& texts = m_texts[list];
    if (index >= 0 && index < static_cast<int>(texts.size())) {
        texts[static_cast<std::size_t>(index)]->Render(offset.x, offset.y);
        return;
    }
    GetLayout()->DrawText(text, element, offset.x, offset.y, false, kWhite);
}

// Drawing order matters: background, then state texts and buttons, then name, picture and reward
// on top. Each element is placed at its layout position plus the cell's offset.
void CPetUpgradeGui::DrawCell(CPetBuilding& building, int cell) {
    GUILayout& layout = *GetLayout();
    const Point offset = m_list->GetItemOffset(cell);
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, offset.x, offset.y, false, kWhite);
    };
    // The picture is only fitted here; it is drawn near the end, since the background would
    // otherwise cover it.
    SpritePlayer* picture = building.GetUpgradePicture(cell);
    if (picture != nullptr) {
        float r[4];
        if (layout.GetElementRect(kPictureFrame, offset.x, offset.y, r))
            picture->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout.GetScale());
    }
    layout.RenderSpriteElement(GetCellBackground(cell), offset.x, offset.y, kWhite);
    switch (GetCellKind(cell)) {
        case kCellCompleted:
            text(Text("STR_UI_MINE_COMPLETED"), kCompletedText);
            break;
        case kCellLocked:
            text(Text("STR_UI_MINE_LOCKED"), kLockedText);
            text(Text("STR_UI_MINE_REQUIRES"), kLockedRequires);
            // Names the level that must be reached first: cell 3 shows the name of level 2, found
            // at index 2 of the shifted list.
            DrawCellText(kNamesBefore, cell - 1, LevelName(building, cell - 1), kLevelBefore, offset);
            break;
        case kCellNext: {
            // Both the cell and the kind must match, so holding the coin button does not make the
            // ruby button look pressed.
            const bool rubyPressed = m_shownCell == cell && m_pressKind == kRubyPress;
            // The same test guards the press in OnTouchPress, so the low button drawn here is
            // exactly the one that does not react.
            if (!CanPayCoins(cell)) {
                layout.RenderSpriteElement(kCoinButtonLow, offset.x, offset.y, kWhite);
                text(FormatNumber(CoinPrice(building, cell)), kCoinPrice);
                if (!DropsRequirementLabel())
                    DrawCellText(kRequires, cell, Text("STR_UI_MINE_REQUIRES"), kPetLevelRequires, offset);
                DrawCellText(kPetLevels, cell, PetLevelText(PetLevelFromXp(RequiredXp(building, cell))),
                             kRequiredPetLevel, offset);
            } else {
                const bool coinPressed = m_shownCell == cell && m_pressKind == kCoinPress;
                layout.RenderSpriteElement(coinPressed ? kCoinButtonPressed : kCoinButton, offset.x, offset.y,
                                           kWhite);
                text(FormatNumber(CoinPrice(building, cell)), kCoinPrice);
                DrawCellText(kCoinCaptions, cell, Text("STR_UI_MINE_UPGRADE_FOR"), kCoinCaption, offset);
            }
            layout.RenderSpriteElement(rubyPressed ? kRubyButtonPressed : kRubyButton, offset.x, offset.y,
                                       kWhite);
            DrawCellText(kRubyCaptions, cell, Text("STR_UI_MINE_UPGRADE_FOR"), kRubyCaption, offset);
            text(FormatNumber(RubyPrice(building, cell)), kRubyPrice);
            break;
        }
    }
    DrawCellText(kNames, cell, LevelName(building, cell), kLevelName, offset);
    if (picture != nullptr) picture->Draw();
    // The reward appears on cells of every state, but only once the pet has reached level 1.
    if (building.GetPetLevel() >= 1) {
        layout.RenderSpriteElement(kRewardIcon, offset.x, offset.y, kWhite);
        text(std::to_string(building.GetCoinReward(cell)), kCoinReward);
    }
}

}  // namespace game
