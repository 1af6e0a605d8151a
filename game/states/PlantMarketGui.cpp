/*
 * Runs the plant shop window from building its list to reporting the choice. The constructor fills
 * two parallel vectors, the plants and their availability, and touch handling, buying and drawing
 * all address a plant by its index in them. A press records the zone, a drag scrolls the list, and
 * a release steps the list, buys the plant under the finger or leaves the shop. Buying goes
 * through the purse, straight away or after a popup for missing coins, and ends in the chosen
 * callback. That callback and the closed one may destroy the window, so each runs as its last
 * action. Two static values carry the last bought plant and the dragged list position over to the
 * next shop.
 */
#include "game/states/PlantMarketGui.h"

#include <string>
#include <utility>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/gui/TutorialParticle.h"
#include "game/input/SoundMgr.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/states/PurchaseRecords.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Currency ids as the price records and the purse use them.
constexpr int kCoins = 0;
constexpr int kRubies = 1;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Whether `left` may stay in front of `plant` (availability status, level):
// an unlocked plant always, a locked one only before a locked plant needing a
// higher level.
bool StaysInFront(const std::pair<int, int>& left, const std::pair<int, int>& plant) {
    if (left.first == CMarketElement::kAvailable) return true;
    if (plant.first == CMarketElement::kAvailable) return false;
    return left.second < plant.second;
}

// Null when the entry's template is of another type; the cell then leaves out growing time and
// yield.
const CPlantTemplateEntity* PlantOf(const CMarketElement& entry) {
    return dynamic_cast<const CPlantTemplateEntity*>(entry.GetTemplate());
}

}  // namespace

// The scroll area has to exist before BuildList, which sets it up, and the market is sorted first
// because the list takes over its order. The selection starts at the last bought plant, so its
// cell is highlighted on opening.
CPlantMarketGui::CPlantMarketGui(Session& session, PlantShopCallbacks callbacks, int guidedPlantId)
    : CGui(kLayout, true, true, true, 3),
      m_session(session),
      m_selectedPlantId(s_lastPlantId),
      m_callbacks(std::move(callbacks)),
      m_guidedPlantId(guidedPlantId) {
    SetOwnership(WindowOwnership::kOwner);
    if (CMarket* market = CMarket::GetInstance()) market->SortAll(CMarket::kSortOrder);
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile), kesto::String());
    m_scrollArea = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    BuildList();
    const bool tablet = session.gameHost.GetScreenType() == kScreenTablet;
    m_arrowReferenceElement = tablet ? kClip : kPhoneArrowTop;
    m_tutorialParticle = std::make_shared<CTutorialParticle>(session.screenParticleFactory);
    m_tutorialParticle->SetActive(true);
}

// A payment popup can outlive the window. Its callback holds only a weak reference to this flag
// and does nothing once the flag is false or gone.
CPlantMarketGui::~CPlantMarketGui() {
    *m_alive = false;
    m_tutorialParticle.reset();
    m_callbacks = {};
}

// Fills m_plants and m_availability together, orders them and hands the count to the scroll area.
// The entries are plain pointers taken from the market, not owned here. Availability is read once,
// so a plant that unlocks while the shop is open stays locked in this list.
void CPlantMarketGui::BuildList() {
    m_plants.clear();
    m_availability.clear();
    if (CMarket* market = CMarket::GetInstance()) {
        market->SetFilter(&IsSubcategoryEntry, static_cast<TMarketSubcategories>(kPlantSubcategory));
        for (CMarketElement* entry : market->GetFilteredElements()) {
            if (entry == nullptr || entry->GetTemplateId() == kPlotTemplate) continue;
            int status = CMarketElement::kAvailable;
            int level = 0;
            entry->GetAvailability(status, level);
            m_plants.push_back(entry);
            m_availability.emplace_back(status, status == CMarketElement::kAvailable ? 0 : level);
        }
    }
    // Insertion sort: each plant moves in front of its left neighbours until
    // one may stay in front of it.
    for (std::size_t i = 1; i < m_plants.size(); ++i) {
        // Availability "open, level 9, level 5, open" becomes "open, open, level 5, level 9".
        // Unlocked plants keep the market's order among themselves, since an unlocked left
        // neighbour always stops the move. Both vectors must be swapped in step, or a cell would
        // show and sell by another plant's status.
        for (std::size_t j = i; j > 0 && !StaysInFront(m_availability[j - 1], m_availability[j]); --j) {
            std::swap(m_plants[j - 1], m_plants[j]);
            std::swap(m_availability[j - 1], m_availability[j]);
        }
    }
    const bool tablet = m_session.gameHost.GetScreenType() == kScreenTablet;
    // Phone and tablet each have their own list zone; the unused one is disabled, and touches are
    // compared with the chosen one from here on.
    m_listZoneElement = tablet ? kTabletList : kPhoneList;
    if (GUILayout* layout = GetLayout()) {
        layout->SetElementEnabled(tablet ? kPhoneList : kTabletList, 0);
        layout->SetElementEnabled(m_listZoneElement, 1);
    }
    m_scrollArea->Setup(true, 1, static_cast<int>(m_plants.size()), kLayout, m_listZoneElement,
                        kCellReference, kSecondCellReference, false);
    m_scrollArea->ScrollToItem(s_listPosition);
}

bool CPlantMarketGui::IsUnlocked(int index) const {
    return index >= 0 && index < static_cast<int>(m_plants.size()) &&
           m_availability[static_cast<std::size_t>(index)].first == CMarketElement::kAvailable;
}

// Gives -1 both for a point without a plant and for a locked plant, which is what keeps locked
// plants from being bought.
int CPlantMarketGui::UnlockedPlantAt(Point pos) const {
    const int index = m_scrollArea->ItemAt(pos);
    return IsUnlocked(index) ? index : -1;
}

// The first zone under the finger takes the press. The close element is skipped on purpose, so
// that it falls through to the same path as a press outside all zones. A press on the list already
// moves the highlight to that plant, but nothing is remembered for the next shop until it is paid.
TouchReceiver* CPlantMarketGui::OnTouchPress(int touch, Point pos) {
    GUILayout* layout = GetLayout();
    for (int zone = 0; layout != nullptr && zone < layout->GetZoneCount(); ++zone) {
        const int element = layout->GetZoneElementIndex(zone);
        if (element == kClose || !IsInsideZone(pos, zone)) continue;
        m_dragged = false;
        m_pressedZone = zone;
        m_lastTouch = pos;
        if (element == m_listZoneElement) {
            m_scrollArea->OnTouchPress(touch, pos);
            const int index = m_scrollArea->ItemAt(pos);
            if (index >= 0 && index < static_cast<int>(m_plants.size()))
                m_selectedPlantId = m_plants[static_cast<std::size_t>(index)]->GetTemplateId();
        }
        SetZonePressed(zone, true);
        return this;
    }
    // The close button, a hidden arrow or anywhere else: the shop closes on release.
    CGui::OnTouchPress(touch, pos);
    m_pressedOutside = true;
    return this;
}

void CPlantMarketGui::OnTouchDrag(int, Point pos) {
    const GUILayout* layout = GetLayout();
    if (m_pressedZone < 0 || layout == nullptr ||
        layout->GetZoneElementIndex(m_pressedZone) != m_listZoneElement)
        return;
    const float dx = pos.x - m_lastTouch.x;
    const float dy = pos.y - m_lastTouch.y;
    // The distance counts from the last accepted point, so slow small moves add up until they
    // reach 8. A move of 5 by 5 gives 50, below 64, and is ignored; 6 by 6 gives 72 and scrolls.
    if (dx * dx + dy * dy < kDragThreshold * kDragThreshold) return;
    // Stays set until the next press in a zone, so releasing after a scroll never buys.
    m_dragged = true;
    const float scale = GUILayout::GetUIScale();
    // Finger movement is in screen units and the list works in layout units, hence the division by
    // the UI scale.
    m_scrollArea->ScrollBy(dx / scale, dy / scale);
    s_listPosition = m_scrollArea->GetCurrentItem();
    m_lastTouch = pos;
}

// A release acts only if it lies in the zone that was pressed and no drag took place. The plant
// bought is the one under the release point, not the one under the press.
void CPlantMarketGui::OnTouchRelease(int touch, Point pos) {
    m_scrollArea->OnTouchRelease(touch, pos);
    GUILayout* layout = GetLayout();
    if (m_pressedZone < 0) {
        CGui::OnTouchRelease(touch, pos);
        if (m_pressedOutside) Leave();
        return;
    }
    const int zone = m_pressedZone;
    // Cleared before acting, because Buy may end with the window destroyed and no member may be
    // written afterwards.
    m_pressedZone = -1;
    SetZonePressed(zone, false);
    if (layout == nullptr || !IsInsideZone(pos, zone) || m_dragged) return;
    const int element = layout->GetZoneElementIndex(zone);
    if (element == kNextZone) {
        m_scrollArea->Step(true);
    } else if (element == kPreviousZone) {
        m_scrollArea->Step(false);
    } else if (element == m_listZoneElement) {
        // Buying may close the shop: it comes last.
        const int index = UnlockedPlantAt(pos);
        if (index >= 0) Buy(index);
    }
}

// Ends the touch without buying or stepping, and lifts the pressed look of the zone.
void CPlantMarketGui::OnTouchCancel(int touch) {
    m_scrollArea->OnTouchRelease(touch, Point(0.0f, 0.0f));
    if (m_pressedZone >= 0) SetZonePressed(m_pressedZone, false);
    m_pressedZone = -1;
    CGui::OnTouchCancel(touch);
}

// Back closes the shop like Leave does, but without the closing sound.
bool CPlantMarketGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) {
        Close();
        const auto closed = m_callbacks.closed;
        if (closed) closed();
    }
    // No key reaches the windows below.
    return true;
}

void CPlantMarketGui::Leave() {
    m_pressedOutside = false;
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(kCloseSound), kesto::stream::StreamManager::GetMainGroup());
    // The state may end in its callback; the window's own close is not undone by it.
    Close();
    // Called through a local copy, since the destructor empties m_callbacks and would otherwise
    // destroy the function while it is running.
    const auto closed = m_callbacks.closed;
    if (closed) closed();
}

// Expects a valid index of an unlocked plant, as OnTouchRelease provides. An entry without a price
// cannot be bought. Every path that does not pay leaves the shop open.
void CPlantMarketGui::Buy(int index) {
    const CMarketPriceEntity* price = m_plants[static_cast<std::size_t>(index)]->GetPriceEntity();
    if (price == nullptr) return;
    const int amount = price->GetPrice();
    const int currency = price->GetCurrency();
    if (m_session.purse.GetMoney(currency) < amount) {
        // Only missing coins offer a way to go on with the purchase; for another currency the
        // popup gets no callback that would continue it.
        if (currency != kCoins) {
            CPopupGui::ShowNoMoneyPopup(m_session, currency, {}, {}, true, amount, false);
            return;
        }
        CPopupGui::ShowInsufficientCoinsPopup(
            m_session,
            [alive = std::weak_ptr<bool>(m_alive), this, amount, index] {
                const std::shared_ptr<bool> open = alive.lock();
                if (open != nullptr && *open) PayWithCoins(amount, index);
            },
            {}, true, amount, false, nullptr);
        return;
    }
    // The price goes in negated: a plant for 50 is applied as -50. If the purse refuses, nothing
    // is chosen or reported.
    if (!m_session.purse.Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -amount, .id = currency}))
        return;
    // Session and item name are taken out beforehand, because after Choose the window, and with it
    // m_session, may no longer exist.
    Session& session = m_session;
    const std::string item = price->GetNameKey();
    Choose(index);
    ReportPurchase(session, item, "\"1\"");
}

// Charges the full price, not just the part that was missing, and checks the index again because
// time has passed since the tap.
void CPlantMarketGui::PayWithCoins(int amount, int index) {
    if (index < 0 || index >= static_cast<int>(m_plants.size())) return;
    if (!m_session.purse.Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -amount, .id = kCoins}))
        return;
    Choose(index);
}

// Runs only after payment. Both the highlight and the value for the next shop are set before the
// callback, which may destroy the window.
void CPlantMarketGui::Choose(int index) {
    const int templateId = m_plants[static_cast<std::size_t>(index)]->GetTemplateId();
    m_selectedPlantId = templateId;
    s_lastPlantId = templateId;
    Close();
    // The state takes the window down and may end: nothing of the window is used after.
    const auto chosen = m_callbacks.plantChosen;
    if (chosen) chosen(static_cast<std::uint32_t>(templateId));
}

void CPlantMarketGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_scrollArea->Update(elapsedMs);
    const int count = static_cast<int>(m_plants.size());
    // The position is zero at the top and goes negative further down. With 5 plants and 3 visible
    // cells, 0 and -1 still offer the next arrow, while -2 is the end; the previous arrow shows
    // from -1 on.
    const int position = m_scrollArea->GetCurrentItem();
    const bool previous = count > 0 && position < 0;
    const bool next = count > 0 && -position < count - kVisibleCells;
    if (GUILayout* layout = GetLayout()) {
        layout->SetElementEnabled(kPreviousZone, previous ? 1 : 0);
        layout->SetElementShown(kPreviousArrow, previous);
        layout->SetElementEnabled(kNextZone, next ? 1 : 0);
        layout->SetElementShown(kNextArrow, next);
    }
    if (m_tutorialParticle != nullptr) m_tutorialParticle->Update(elapsedMs);
}

// Draws every cell at its scrolled offset inside the clip area and lets the clip cut off what lies
// outside. The frame and guide arrow come after the clip is lifted, so they lie over the cells and
// are not cut.
void CPlantMarketGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    m_shownGuideArrow = 0;
    if (layout == nullptr || m_plants.empty()) return;
    layout->SetClipToElement(kClip);
    for (int i = 0; i < static_cast<int>(m_plants.size()); ++i) {
        if (m_plants[static_cast<std::size_t>(i)]->GetTemplateId() == m_guidedPlantId && i != m_guidedIndex) {
            // Once per place it is found at: the player may scroll away.
            m_guidedIndex = i;
            m_scrollArea->ScrollToItem(-i);
        }
        DrawCell(i, m_scrollArea->GetItemOffset(i).y);
    }
    layout->ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    layout->RenderSpriteElement(kListFrame, 0.0f, 0.0f, ApplyFade(kWhite));
    if (m_guidedIndex < 0) return;
    const float s = GUILayout::GetUIScale();
    const float top = static_cast<float>(layout->GetWord(m_arrowReferenceElement, kLayoutWordY));
    // Screen height of the guided cell, its scroll offset and the reference element's top both
    // being scaled from layout units.
    const float y = s * (m_scrollArea->GetItemOffset(m_guidedIndex).y + top);
    // Since the top cancels out, this asks whether the scaled offset is below -50: at scale 1 an
    // offset of -51 shows the upper arrow, at scale 2 already -26. The lower arrow needs the cell
    // to be past the screen's bottom by 28 layout units.
    if (y < s * top - 50.0f) {
        m_shownGuideArrow = kGuideAbove;
    } else if (y > m_session.gameHost.GetScreenHeight() + 28.0f * s) {
        m_shownGuideArrow = kGuideBelow;
    }
    if (m_shownGuideArrow != 0) layout->RenderSpriteElement(m_shownGuideArrow, 0.0f, 0.0f, ApplyFade(kWhite));
}

// Needs a layout, which RenderOverlay has checked. Here dy moves all elements of the one cell
// design to this plant's place. A locked plant gets name, icon, lock and required level, then
// returns early, so it shows neither price nor guide pointer.
void CPlantMarketGui::DrawCell(int index, float dy) {
    GUILayout& layout = *GetLayout();
    CMarketElement& entry = *m_plants[static_cast<std::size_t>(index)];
    const std::uint32_t white = ApplyFade(kWhite);
    const CTemplateEntity* t = entry.GetTemplate();
    const std::string name = t != nullptr ? GetTextOrKey(t->GetTextId().c_str()) : std::string();
    float icon[4] = {};
    const bool hasIcon = layout.GetElementRect(kIconRect, 0.0f, dy, icon);
    const auto& [status, level] = m_availability[static_cast<std::size_t>(index)];
    if (status != CMarketElement::kAvailable) {
        layout.DrawText(name, kLockedName, 0.0f, dy, true, kWhite);
        // The rectangle holds left, top, width and height, while the entry wants two corners.
        if (hasIcon) entry.Draw(icon[0], icon[1], icon[0] + icon[2], icon[1] + icon[3], false, kWhite);
        layout.RenderSpriteElement(kLock, 0.0f, dy, white);
        layout.DrawText(GetTextOrKey("STR_UI_SHOP_REQUIRES"), kRequires, 0.0f, dy, true, kWhite);
        layout.DrawText(FillNumbers(GetTextOrKey("STR_UI_LEVEL"), {level}), kRequiredLevel, 0.0f, dy, true,
                        kWhite);
        return;
    }
    layout.RenderSpriteElement(entry.GetTemplateId() == m_selectedPlantId ? kSelectedCell : kCell, 0.0f, dy,
                               white);
    if (hasIcon) entry.Draw(icon[0], icon[1], icon[0] + icon[2], icon[1] + icon[3], false, kWhite);
    layout.RenderSpriteElement(kCellArt, 0.0f, dy, white);
    layout.RenderSpriteElement(kCellArt2, 0.0f, dy, white);
    layout.DrawText(name, kName, 0.0f, dy, true, kWhite);
    if (const CMarketPriceEntity* price = entry.GetPriceEntity()) {
        const int amount = price->GetPrice();
        const int currency = price->GetCurrency();
        // A reduction counts only within one currency. At 80 coins instead of 100, both prices and
        // the sale mark appear; at 5 rubies instead of 100 coins the numbers cannot be compared,
        // so only the plain price does.
        if (amount < price->GetRegularPrice() && price->GetRegularCurrency() == currency) {
            layout.DrawText(IntToString(amount, 1), kReducedPrice, 0.0f, dy, true, kWhite);
            layout.DrawText(IntToString(price->GetRegularPrice(), 1), kReferencePrice, 0.0f, dy, true,
                            kWhite);
            layout.RenderSpriteElement(kSaleMark, 0.0f, dy, white);
        } else {
            layout.DrawText(IntToString(amount, 1), kPrice, 0.0f, dy, true, kWhite);
        }
        layout.RenderSpriteElement(currency == kRubies ? kRubySign : kCoinSign, 0.0f, dy, white);
    }
    if (const CPlantTemplateEntity* plant = PlantOf(entry)) {
        std::string growing;
        FormatDuration(plant->GetGrowMinutes(), growing, " ", true, false);
        layout.DrawText(growing, kGrowingTime, 0.0f, dy, true, kWhite);
        layout.DrawText(IntToString(plant->GetHarvestAmount(), 1), kYield, 0.0f, dy, true, kWhite);
    }
    if (entry.GetTemplateId() != m_guidedPlantId) return;
    float clip[4] = {};
    // The sparkle is drawn only while the icon's top left corner lies in the visible list area, so
    // it does not follow the plant out of the list.
    if (m_tutorialParticle != nullptr && hasIcon && layout.GetElementRect(kClip, clip) &&
        icon[0] >= clip[0] && icon[0] <= clip[0] + clip[2] && icon[1] >= clip[1] &&
        icon[1] <= clip[1] + clip[3]) {
        // Takes the centre and half the size: an icon at 10, 20 measuring 60 by 40 gives 40, 40
        // and 30, 20.
        m_tutorialParticle->Render(icon[0] + icon[2] / 2.0f, icon[1] + icon[3] / 2.0f, icon[2] / 2.0f,
                                   icon[3] / 2.0f);
    }
    // The layout places the pointer at the icon's top centre.
    layout.RenderSpriteElement(kPointer, 0.0f, dy, white);
}

}  // namespace game
