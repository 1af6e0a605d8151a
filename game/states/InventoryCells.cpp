/*
 * Draws the cells of the inventory window and turns touches on them into using, removing or
 * buying. The base cell follows a touch from press to release, hands it to the scrolling list once
 * it moves too far, and asks the derived cell which button was hit, how it looks and what a click
 * does. The item cell and the spell cell describe themselves as parallel arrays of sprites, text
 * elements and texts, filled by Setup and walked by Render. Each keeps its own count beside the
 * player's inventory, so the number, its text and the inventory have to change together.
 */
#include "game/states/InventoryCells.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/TutorialParticle.h"
#include "game/map/GameMap.h"
#include "game/player/Player.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

std::string InventoryText(const std::string& key) {
    return key.empty() ? key : GetTextOrKey(key.c_str());
}

std::string InventoryNumber(int value) {
    // Sixteen bytes suffice: the longest int, -2147483648, takes 11 characters and the closing
    // zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// Swaps the first `token` for `value`. Exactly two characters are replaced, so the token must be
// two long, such as "%s" or "%d". A text without it comes back unchanged, and no other percent
// sign is interpreted.
std::string FillInventoryText(std::string text, const char* token, const std::string& value) {
    const std::size_t at = text.find(token);
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

void ShowInventoryMessage(const std::string& text) {
    CPopupGui::ShowPopup(CPopupGui::kMessage, text, nullptr, nullptr, nullptr, false, false, 5, std::string(),
                         std::string(), 0, CPopupGui::kNoReward, 0);
}

// Gives amount and currency as a pair from the same source: the price if it is not 0, else the
// regular price. A price of 0 with a regular price of 300 yields 300 in the regular currency. On a
// null entry the outputs keep the caller's values.
bool GetChargedPrice(const CMarketPriceEntity* entry, int& amount, int& currency) {
    if (entry == nullptr) return false;
    if (entry->GetPrice() != 0) {
        amount = entry->GetPrice();
        currency = entry->GetCurrency();
    } else {
        amount = entry->GetRegularPrice();
        currency = entry->GetRegularCurrency();
    }
    return true;
}

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// An item without a sprite gets no icon; DrawIcon then draws nothing but still reports the
// rectangle.
std::unique_ptr<SpritePlayer> IconOf(const CTemplateEntity& item) {
    return item.GetSprite().empty() ? nullptr : MakeItemIcon(item);
}

}  // namespace

// ---- both button cells

CInventoryButtonCell::CInventoryButtonCell(Session& session, GUILayout& layout,
                                           std::shared_ptr<const CTemplateEntity> item, TouchReceiver* list)
    : CGuiElement(list),
      m_session(session),
      m_layout(layout),
      m_template(std::move(item)),
      m_sparkle(std::make_shared<CTutorialParticle>(session.screenParticleFactory)) {
    m_sparkle->SetActive(true);
    if (m_template != nullptr) m_icon = IconOf(*m_template);
}

CInventoryButtonCell::~CInventoryButtonCell() = default;

int CInventoryButtonCell::GetItemId() const {
    return m_template != nullptr ? m_template->GetId() : 0;
}

// Render stores the place it drew at, and IsOver tests touches against it, so hits follow the cell
// as the list scrolls.
void CInventoryButtonCell::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
}

void CInventoryButtonCell::Update(int elapsedMs) {
    m_sparkle->Update(elapsedMs);
}

// The rectangle is left, top, width, height, with all edges included: left 10 and width 40 accept
// x from 10 to 50. An element for which the layout gives no rectangle is never hit.
bool CInventoryButtonCell::IsOver(int element, kesto::core::TVector2D<float> pos) const {
    float r[4];
    return m_layout.GetElementRect(element, m_x, m_y, r) && pos.x >= r[0] && pos.x <= r[0] + r[2] &&
           pos.y >= r[1] && pos.y <= r[1] + r[3];
}

// Leaves the icon's rectangle in `out` for the sparkle, even when there is no icon. Fitting wants
// corners instead of sizes: {10, 20, 40, 30} becomes 10, 20, 50, 50. False means that the layout
// gave no rectangle.
bool CInventoryButtonCell::DrawIcon(int element, float x, float y, float out[4]) {
    if (!m_layout.GetElementRect(element, x, y, out)) return false;
    if (m_icon != nullptr) {
        m_icon->FitToRect(kesto::core::Rectf(out[0], out[1], out[0] + out[2], out[1] + out[3]),
                          m_layout.GetScale());
        m_icon->Draw();
        RecordDrawnPicture(m_layout, element, *m_icon);
    }
    return true;
}

void CInventoryButtonCell::DrawSparkle(const float r[4]) {
    m_sparkle->Render(r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f, r[2] / 2.0f, r[3] / 2.0f);
    // The middle of the icon's top edge. The item cell places its pointer there, so the sparkle
    // has to be drawn first.
    m_anchor = {r[0] + r[2] / 2.0f, r[1]};
}

TouchReceiver* CInventoryButtonCell::OnTouchPress(int /*touch*/, kesto::core::TVector2D<float> pos) {
    m_pressed = true;
    m_dragging = false;
    m_pressedButton = PressedAt(pos);
    // A null answer means that the cell does not take the touch. The press position is stored only
    // after this test, for touches that hit a button.
    if (m_pressedButton == -1) return nullptr;
    m_pressPosition = pos;
    if (ClicksOnPress()) PlayUiSound(CGui::kClickSound);
    SetButtonLook(m_pressedButton, true);
    return this;
}

void CInventoryButtonCell::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    const float dx = pos.x - m_pressPosition.x;
    const float dy = pos.y - m_pressPosition.y;
    // While the press is still a possible click and the finger has moved less than the threshold,
    // the list is left out. Comparing squares saves a root. Once m_pressed is false each further
    // drag goes to the list, even if the finger returns. Without a scroll owner a drag never
    // becomes scrolling.
    if (m_scrollOwner != nullptr && !(m_pressed && dx * dx + dy * dy < kHandOverSquared)) {
        // From here on the list scrolls and nothing clicks.
        if (m_pressed) m_scrollOwner->OnTouchPress(touch, pos);
        // The list did not see the original press, so it gets one at the current position before
        // its first drag. Clearing the flag makes sure that this happens once per touch.
        m_pressed = false;
        m_dragging = true;
        m_scrollOwner->OnTouchDrag(touch, pos);
        SetButtonLook(m_pressedButton, false);
        return;
    }
    // Off the button: its normal look; the press stays, so a release back on it clicks.
    if (HitTest(pos) != m_pressedButton) SetButtonLook(m_pressedButton, false);
}

void CInventoryButtonCell::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchRelease(touch, pos);
    // The touch state is copied and cleared before anything is clicked, so a cell that survives
    // the click is ready for the next touch.
    const int button = m_pressedButton;
    const bool dragged = m_dragging;
    m_pressedButton = -1;
    m_pressed = false;
    m_dragging = false;
    const int clicked = dragged || button == -1 ? -1 : ReleasedOn(button, pos);
    if (clicked == -1) return;
    SetButtonLook(button, false);
    // The click may delete the window and this cell with it: it comes last.
    Click(clicked);
}

void CInventoryButtonCell::OnTouchCancel(int touch) {
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchCancel(touch);
    // Must run before the index is cleared, since it needs to know which button to restore. An
    // index of -1 is ignored by both kinds of cell.
    SetButtonLook(m_pressedButton, false);
    m_pressedButton = -1;
    m_pressed = false;
    m_dragging = false;
}

// ---- item cell

CInventoryItemElement::CInventoryItemElement(Session& session, GUILayout& layout,
                                             std::shared_ptr<const CTemplateEntity> item, int count,
                                             std::function<void(int)> emptied, int index,
                                             std::function<void(int)> use, TouchReceiver* list)
    : CInventoryButtonCell(session, layout, std::move(item), list),
      m_onEmptied(std::move(emptied)),
      m_onUse(std::move(use)),
      m_count(count),
      m_index(index) {
    // Setup writes m_count into the count text, so the count must already be set, as the
    // initialiser list does.
    Setup();
    // Toys stored when the window opens are the pet's: they are not placed.
    if (m_template != nullptr && m_template->IsToy()) m_usable = false;
    // Removes the use button: slot 2 of the sprites and texts, and button 0 of both looks. The
    // looks must go too, because SetButtonLook copies them into the slot and would bring the
    // button back. Render skips entries of -1.
    if (!m_usable) m_sprites[2] = m_textElements[2] = m_normalSprites[0] = m_pressedSprites[0] = -1;
}

CInventoryItemElement::CInventoryItemElement(Session& session, GUILayout& layout,
                                             std::shared_ptr<const CTemplateEntity> item,
                                             std::function<void(int)> emptied, int index,
                                             std::function<void(int)> use, TouchReceiver* list)
    : CInventoryButtonCell(session, layout, std::move(item), list),
      m_onEmptied(std::move(emptied)),
      m_onUse(std::move(use)),
      m_index(index) {
    // Toys get no special case in this constructor: whether they can be used is left to Setup.
    Setup();
    if (!m_usable) m_sprites[2] = m_textElements[2] = m_normalSprites[0] = m_pressedSprites[0] = -1;
}

CInventoryItemElement::~CInventoryItemElement() = default;

// Fills the parallel arrays: slot 0 is background and name, 1 the count, 2 use and 3 remove. The
// two look arrays are indexed by button, so button 0 belongs to slot 2 and button 1 to slot 3.
void CInventoryItemElement::Setup() {
    if (m_template == nullptr) return;
    const CInventoryItemsTemplateManager* items = CInventoryItemsTemplateManager::GetInstance();
    const bool inventoryItem = items != nullptr && items->GetItemById(m_template->GetId()) != nullptr;
    // Only an entry of the inventory item table that is neither a map template nor a spell cannot
    // be used. A template missing from that table stays usable.
    m_usable = !(inventoryItem && !m_template->IsMapTemplate() && !m_template->IsSpell());
    // Money items offer no remove button, but using one still takes it away through RemoveOne.
    m_removable = !m_template->IsMoneyItem();
    m_sprites = {kBackground, kCountPlate, kUse, kRemove};
    m_textElements = {kName, kCount, kUseLabel, kRemoveLabel};
    m_normalSprites = {kUse, kRemove};
    m_pressedSprites = {kUsePressed, kRemovePressed};
    m_texts = {InventoryText(m_template->GetTextId()), InventoryNumber(m_count),
               InventoryText("STR_UI_INVENTORY_USE"), InventoryText("STR_UI_INVENTORY_REMOVE")};
    if (!m_removable) m_sprites[3] = m_textElements[3] = m_normalSprites[1] = m_pressedSprites[1] = -1;
}

void CInventoryItemElement::Render(float x, float y, int /*clipElement*/, bool highlight) {
    SetPosition(x, y);
    m_highlight = highlight;
    for (std::size_t slot = 0; slot < m_sprites.size(); ++slot) {
        if (m_sprites[slot] != -1) m_layout.RenderSpriteElement(m_sprites[slot], x, y, kWhite);
        if (m_textElements[slot] != -1)
            m_layout.DrawText(m_texts[slot], m_textElements[slot], x, y, true, kWhite);
        // The icon belongs to slot 0 and is drawn right after the background and name, so the
        // count plate and the buttons of later slots lie on top of it.
        if (slot != 0) continue;
        float r[4];
        if (!DrawIcon(kIconRect, x, y, r) || !highlight) continue;
        DrawSparkle(r);
        m_layout.RenderSpriteElement(kPointer, m_anchor.x, m_anchor.y, kWhite);
    }
}

// Answers 0 for use, 1 for remove and -1 for neither. The use zone is decided first: if use is not
// possible there, the answer is -1 and the remove zone is not tried.
int CInventoryItemElement::HitTest(kesto::core::TVector2D<float> pos) const {
    if (IsOver(kUseZone, pos)) return m_count > 0 && m_usable ? 0 : -1;
    if (IsOver(kRemoveZone, pos)) return m_count > 0 && m_removable ? 1 : -1;
    return -1;
}

void CInventoryItemElement::SetButtonLook(int button, bool pressed) {
    // Drag and cancel may pass -1 when no button is held; converted to an unsigned index it would
    // reach far outside the arrays.
    if (button < 0 || button > 1) return;
    const auto b = static_cast<std::size_t>(button);
    m_sprites[b + 2] = pressed ? m_pressedSprites[b] : m_normalSprites[b];
}

void CInventoryItemElement::Click(int button) {
    if (button == 0) {
        Use();
        return;
    }
    // Removing asks first, and RemoveOne runs only from the popup's callback. The callback holds
    // `this`, so the cell has to exist until the question is answered.
    CPopupGui* popup = CPopupGui::ShowPopup(
        CPopupGui::kQuestion, "STR_POP_REMOVE_ITEM", nullptr, nullptr, [this] { RemoveOne(); }, false, false,
        5, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
    // The popup was given a text key rather than finished text and has to be told so.
    if (popup != nullptr) popup->SetTextIsKey(true);
}

void CInventoryItemElement::Use() {
    if (m_template == nullptr) return;
    const auto* money = dynamic_cast<const CMoneyItemEntity*>(m_template.get());
    // Items that are not money, and money items that are map templates, go to the window's
    // callback by id, and the count is left alone here. Only the remaining money items are
    // credited and used up in this method.
    if (money == nullptr || m_template->IsMapTemplate()) {
        if (m_onUse) m_onUse(m_template->GetId());
        return;
    }
    CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    if (player != nullptr) {
        switch (money->GetMoneyType()) {
            case CMoneyItemEntity::kEnergy:
                player->AddEnergy(money->GetAmount(), false);
                break;
            case CMoneyItemEntity::kCoins:
                player->AddMoney(money->GetAmount(), CMarketPricing::kCoins, false);
                m_session.mapHost.SaveGame();
                break;
            case CMoneyItemEntity::kRubies:
            // This label comes from another class than its neighbours, so its value must stay
            // different from theirs or the switch will not compile. Both labels credit rubies.
            case CMarketPricing::kRealMoney:
                player->AddMoney(money->GetAmount(), CMarketPricing::kRubies, false);
                m_session.mapHost.SaveGame();
                break;
            default:
                break;
        }
    }
    // Goes the same way as the remove button, so using the last money item also reports the cell
    // as empty.
    RemoveOne();
}

// Lowers the cell's count, its text and the player's inventory together, then reports. With a
// count of 1 the text becomes "0", one item leaves the inventory and m_onEmptied gets the cell's
// index. The report comes last so that its receiver finds everything up to date.
void CInventoryItemElement::RemoveOne() {
    if (m_template == nullptr || m_count < 1) return;
    --m_count;
    m_texts[1] = InventoryNumber(m_count);
    if (CPlayer::HasInstance()) CPlayer::GetInstance()->RemoveInventoryItems(m_template->GetId(), 1);
    if (m_count < 1 && m_onEmptied) m_onEmptied(m_index);
}

void CInventoryItemElement::AddOne() {
    if (m_template == nullptr || !CPlayer::HasInstance()) return;
    CPlayer* player = CPlayer::GetInstance();
    const CInventoryItemEntity* held = player->GetInventoryItem(m_template->GetId());
    // The limit is tested on what the player holds, not on the cell's own count; at the limit
    // neither changes.
    if (held != nullptr && held->GetCount() >= kLimit) return;
    player->AddInventoryItem(m_template->GetId(), 1);
    CountOne();
}

// Changes only what the cell shows, not the player's inventory, and stops at kLimit.
void CInventoryItemElement::CountOne() {
    m_count = std::min(m_count + 1, kLimit);
    m_texts[1] = InventoryNumber(m_count);
}

// ---- spell cell

CSpellInventoryElement::CSpellInventoryElement(Session& session, GUILayout& layout,
                                               std::shared_ptr<const CInventoryItemsTemplateEntity> item,
                                               std::function<void(int, int)> use,
                                               std::function<void(int)> bought, NoMoneyCallback noMoney,
                                               TouchReceiver* list)
    : CInventoryButtonCell(session, layout, std::move(item), list),
      m_onUse(std::move(use)),
      m_onBought(std::move(bought)),
      m_onNoMoney(std::move(noMoney)) {
    // Read before Setup, which picks the held or empty plate by this count. The cap keeps the
    // display at kLimit even if the player holds more.
    if (m_template != nullptr && CPlayer::HasInstance())
        m_count = std::min(CPlayer::GetInstance()->GetInventoryItemCount(m_template->GetId()), kLimit);
    Setup();
}

CSpellInventoryElement::~CSpellInventoryElement() = default;

// Shared by the price label and the purchase, so the player is charged by the same rule that
// produced the label. False, with the outputs unchanged, when there is no template or no price
// entry.
bool CSpellInventoryElement::GetPrice(int& amount, int& currency) const {
    const std::shared_ptr<CMarketPriceEntity> price =
        m_template != nullptr ? CMarketPricing::FindPriceEntity(m_template->GetId()) : nullptr;
    return GetChargedPrice(price.get(), amount, currency);
}

void CSpellInventoryElement::Setup() {
    // Five lines drawn in this order. The last one pairs the currency icon with the description,
    // and the icon becomes the ruby one below if the price is in rubies.
    m_sprites = {kNameLine, m_count > 0 ? kHeld : kEmpty, kUse, kBuy, kCoinIcon};
    m_textElements = {kName, kCount, kUseLabel, kPrice, kDescription};
    if (m_count < 1) m_layout.SetWord(kUse, layout_word::kSpriteFrame, kUseOffFrame);
    if (m_template == nullptr) return;
    int amount = 0;
    int currency = CMarketPricing::kCoins;
    std::string price;
    if (GetPrice(amount, currency)) {
        price = " " + InventoryNumber(amount);
        if (currency == CMarketPricing::kRubies) m_sprites[4] = kRubyIcon;
    }
    std::string description = InventoryText(m_template->GetString6());
    const auto* spellItem = dynamic_cast<const CSpellInventoryItemTemplateEntity*>(m_template.get());
    SSpellInfo spell;
    if (spellItem != nullptr && m_session.buildingActions.FindSpell(spellItem->GetSpellId(), spell) &&
        spell.kind == 0) {
        // The growth a potion saves on the first plant of its category.
        std::vector<std::shared_ptr<CTemplateEntity>> plants;
        if (const CTemplateManager* templates = CTemplateManager::GetInstance())
            templates->GetTemplatesByCategory(spell.targetType, plants);
        const auto* plant =
            plants.empty() ? nullptr : dynamic_cast<const CPlantTemplateEntity*>(plants[0].get());
        if (plant != nullptr) {
            // Multiplying before dividing keeps the part minutes: 3 minutes at 25 percent give 3 *
            // 25 * 60 / 100 = 45 seconds, while 3 * 25 / 100 alone would already be 0.
            const int seconds = plant->GetGrowMinutes() * plant->GetGrowthSpellPercent() * 60 / 100;
            std::string duration;
            FormatDuration(seconds, duration, ":", false, true);
            description = FillInventoryText(description, "%s", duration);
        }
    }
    m_texts = {InventoryText(m_template->GetTextId()), InventoryNumber(m_count),
               InventoryText("STR_UI_INVENTORY_USE"), price, description};
}

void CSpellInventoryElement::Render(float x, float y, int /*clipElement*/, bool highlight) {
    SetPosition(x, y);
    m_highlight = highlight;
    // Starts at zero because DrawIcon may find no rectangle, and the sparkle after the loop reads
    // these values either way.
    float r[4] = {};
    for (std::size_t line = 0; line < m_sprites.size(); ++line) {
        if (line == 2) {
            // The frame is kept in the layout, not in the cell, so it is set again just before
            // this line is drawn; otherwise the button would show whatever frame was set there
            // last.
            const int frame = m_count < 1            ? kUseOffFrame
                              : m_pressedButton == 0 ? kUsePressedFrame
                                                     : kUseFrame;
            m_layout.SetWord(kUse, layout_word::kSpriteFrame, frame);
            // Both use sprites get the frame, since SetButtonLook may have put either of them in
            // slot 2.
            m_layout.SetWord(kUsePressed, layout_word::kSpriteFrame, frame);
        }
        if (m_sprites[line] != -1) m_layout.RenderSpriteElement(m_sprites[line], x, y, kWhite);
        if (m_textElements[line] != -1) {
            if (line == 4)
                m_layout.DrawWrappedText(m_texts[line], m_textElements[line], x, y);
            else
                m_layout.DrawText(m_texts[line], m_textElements[line], x, y, true, kWhite);
        }
        if (line == 0) DrawIcon(kIconRect, x, y, r);
    }
    if (highlight) DrawSparkle(r);
}

// Answers 0 for use, which needs at least one potion, and 1 for buy, which needs room below
// kLimit. It shows nothing itself, because it also runs while the finger is dragged.
int CSpellInventoryElement::HitTest(kesto::core::TVector2D<float> pos) const {
    if (IsOver(kUseZone, pos)) return m_count > 0 ? 0 : -1;
    if (IsOver(kBuyZone, pos)) return m_count < kLimit ? 1 : -1;
    return -1;
}

int CSpellInventoryElement::PressedAt(kesto::core::TVector2D<float> pos) {
    // Only a fresh press on buy may bring up the limit message, so it appears once per touch. A
    // press refused this way counts as hitting no button.
    if (IsOver(kBuyZone, pos) && !CheckLimit()) return -1;
    return HitTest(pos);
}

void CSpellInventoryElement::SetButtonLook(int button, bool pressed) {
    if (button == 0) m_sprites[2] = pressed ? kUsePressed : kUse;
    if (button == 1) m_sprites[3] = pressed ? kBuyPressed : kBuy;
}

void CSpellInventoryElement::Click(int button) {
    if (button == 1)
        BuySpell();
    else
        UseSpell();
}

bool CSpellInventoryElement::CheckLimit() const {
    if (m_count < kLimit) return true;
    ShowInventoryMessage(InventoryText("STR_POP_LIMIT_COLLECTIONS"));
    return false;
}

// Passes the spell id and the item id to the window's callback. The count is not lowered here, and
// an item that is not a spell does nothing.
void CSpellInventoryElement::Cast() {
    const auto* spellItem = dynamic_cast<const CSpellInventoryItemTemplateEntity*>(m_template.get());
    if (spellItem != nullptr && m_onUse) m_onUse(spellItem->GetSpellId(), m_template->GetId());
}

// Counts what the spell would affect, then casts at once, asks first or only shows a message.
// Without a map the counted kinds have 0 targets.
void CSpellInventoryElement::UseSpell() {
    const auto* spellItem = dynamic_cast<const CSpellInventoryItemTemplateEntity*>(m_template.get());
    SSpellInfo spell;
    if (spellItem == nullptr || !m_session.buildingActions.FindSpell(spellItem->GetSpellId(), spell)) return;
    const CGameMap* map = CGameMap::HasInstance() ? CGameMap::GetInstance() : nullptr;
    int targets = 0;
    switch (spell.kind) {
        case 0:
        case 3:
        case 4:
            targets = map != nullptr ? map->CountElementsForSpell(spellItem->GetSpellId()) : 0;
            break;
        case 2:
            targets = map != nullptr ? map->CountWorkerHomes(spell.workerKind) : 0;
            break;
        default:
            // Kinds without a target count are cast straight away.
            Cast();
            return;
    }
    // Kind 0 needs one target, the others three, to be cast without a question. With kind 3, three
    // houses cast at once, one or two ask, and none gives only the message.
    if (targets > 2 || (targets > 0 && spell.kind == 0)) {
        Cast();
        return;
    }
    std::string key;
    if (spell.kind == 0 || spell.kind == 4) {
        // Kind 0 gets here only with no targets, so the second text serves kind 4 with one or two.
        key = targets == 0 ? "STR_POP_POTIONS_PLANTS_NO" : "STR_POP_POTIONS_PLANTS";
    } else if (spell.kind == 2) {
        if (spell.workerKind == 0)
            key = targets == 0 ? "STR_POP_POTIONS_DWARFS_NO" : "STR_POP_POTIONS_DWARFS";
    } else if (spell.targetType == kHouses) {
        // Only kind 3 is left at this point. As more than two targets were cast above, the plural
        // text stands for exactly two.
        key = targets == 0   ? "STR_POP_POTIONS_HOUSES_NO"
              : targets == 1 ? "STR_POP_POTIONS_HOUSES_SINGULAR"
                             : "STR_POP_POTIONS_HOUSES";
    } else if (spell.targetType == kShops) {
        key = targets == 0   ? "STR_POP_POTIONS_SHOPS_NO"
              : targets == 1 ? "STR_POP_POTIONS_SHOPS_SINGULAR"
                             : "STR_POP_POTIONS_SHOPS";
    }
    const std::string text = FillInventoryText(InventoryText(key), "%d", InventoryNumber(targets));
    if (targets == 0) {
        ShowInventoryMessage(text);
        return;
    }
    CPopupGui::ShowPopup(
        CPopupGui::kQuestion, text, nullptr, nullptr, [this] { Cast(); }, false, false, 5, std::string(),
        std::string(), 0, CPopupGui::kNoReward, 0);
}

// The callers pass the price as coins or as rubies and 0 for the other. Both charge the player
// before calling, so the ruby balance is read after the payment.
void CSpellInventoryElement::TrackPurchase(int coins, int rubies) {
    const int held = CPlayer::HasInstance() ? CPlayer::GetInstance()->GetMoney(CMarketPricing::kRubies) : 0;
    const int tracking = m_template != nullptr ? m_template->GetTrackingItemId() : 0;
    m_session.popupServices.SendTrackingEvent(
        kPurchaseEvent,
        {held, 0, coins, tracking, kPotionType, kPotionLocation, rubies, GetTrackingLevelValue()});
}

// Has three outcomes: no price sells nothing, enough money buys at once, and too little goes to
// the no-money callback.
void CSpellInventoryElement::BuySpell() {
    int amount = 0;
    int currency = CMarketPricing::kCoins;
    if (!GetPrice(amount, currency)) {
        // Without a price the potion is not for sale (it would be free).
        std::fprintf(stderr, "inventory: item %d has no price; it is not sold\n", GetItemId());
    } else if (CPlayer::HasInstance() && CPlayer::GetInstance()->HasEnoughMoney(amount, currency)) {
        // Payment comes before AddOne, which adds nothing at kLimit, so the limit has to be
        // checked before a buy gets this far, as PressedAt and HitTest do.
        CPlayer::GetInstance()->AddMoney(-amount, currency, false);
        AddOne();
        if (currency == CMarketPricing::kCoins) TrackPurchase(amount, 0);
        if (currency == CMarketPricing::kRubies) TrackPurchase(0, amount);
    } else if (m_onNoMoney) {
        // Stays empty for any currency but coins, so the callback must be ready for an empty
        // function. For coins it carries copies of the price and finishes the purchase later,
        // which needs the cell to be alive still.
        std::function<void()> paid;
        if (currency == CMarketPricing::kCoins)
            paid = [this, amount, currency] { PayAndAdd(amount, currency); };
        m_onNoMoney(currency, amount, std::move(paid));
    }
    // Called after every outcome, also when nothing was sold, so it is no proof of a purchase.
    if (m_onBought) m_onBought(GetItemId());
}

// Second half of a coin purchase that first lacked money. It does not test the balance again, so
// it must be called only once the coins are there. The amount is tracked as coins because BuySpell
// hands this out for coins alone.
void CSpellInventoryElement::PayAndAdd(int amount, int currency) {
    if (CPlayer::HasInstance()) CPlayer::GetInstance()->AddMoney(-amount, currency, false);
    AddOne();
    TrackPurchase(amount, 0);
}

void CSpellInventoryElement::AddOne() {
    if (m_template == nullptr || !CPlayer::HasInstance()) return;
    CPlayer* player = CPlayer::GetInstance();
    const CInventoryItemEntity* held = player->GetInventoryItem(m_template->GetId());
    // As in the item cell, the player's own holding decides; at kLimit nothing is added and the
    // shown count stays.
    if (held != nullptr && held->GetCount() >= kLimit) return;
    player->AddInventoryItem(m_template->GetId(), 1);
    CountOne();
}

void CSpellInventoryElement::CountOne() {
    if (m_count < kLimit) ++m_count;
    ShowCount();
}

void CSpellInventoryElement::ShowCount() {
    // Replaces the empty plate that Setup chose for a count of 0. The use button needs no change
    // here, as Render derives its frame from the count.
    m_sprites[1] = kHeld;
    m_texts[1] = InventoryNumber(m_count);
}

}  // namespace game
