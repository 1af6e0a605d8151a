// CNewMarketGui2's drawing: the title and balances, the category tabs, the
// rows of cells as ShopCell.h works them out, the shortage and promotion
// banners.

#include <string>
#include <vector>

#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShopHost.h"
#include "game/contracts/ShopOpeners.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/gui/TutorialParticle.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/player/MarketCategories.h"
#include "game/prices/MarketPricing.h"
#include "game/states/NewMarketGui2.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Driver.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Used by DrawCells to skip rows out of view. Both limits are inclusive: with a row pitch of 100,
// rows at offsets from -100 to 200 are drawn, so partly scrolled rows still appear.
constexpr int kVisibleRows = 2;
constexpr int kWondersIconSlot = 30;
constexpr int kIconSlot = 1;

}  // namespace

// Draws the window from back to front: title and balances, tabs, the cells or nothing while their
// data is pending, then banners, guide arrows and the scroll bars on top.
void CNewMarketGui2::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(GetTextOrKey("STR_UI_MENU_SHOP"), kTitle, 0.0f, 0.0f, false, kWhite);
    DrawCoinsAmount(*layout, kCoins);
    DrawCashAmount(*layout, kRubies);
    DrawExperienceBar(*layout, kLevelText, kExperienceBar, kExperienceWindow);
    DrawTabs();

    const bool rubies = IsRubiesTab();
    const CMarketTop10Category* top = CMarketTop10Category::GetInstance();
    const CMarketNewCategory* fresh = CMarketNewCategory::GetInstance();
    const int value = GetFilterValue();
    // Each source of delay counts only on its own tab: a busy store holds back the ruby packs, and
    // a rebuild holds back the category being rebuilt. A category object that does not exist
    // counts as ready.
    const bool waiting = (rubies && m_session.purchaseProducts.IsStoreBusy()) ||
                         (value == kSubcategoryTop10 && top != nullptr && top->IsRebuilding()) ||
                         (value == kSubcategoryNewItems && fresh != nullptr && fresh->IsRebuilding());
    if (rubies) {
        layout->RenderSpriteElement(kMoneyNote, 0.0f, 0.0f, kWhite);
        layout->DrawText(GetTextOrKey("STR_HELP_018_IAP_COSTSREALMONEY"), kRealMoneyText, 0.0f, 0.0f, false,
                         kWhite);
    } else {
        layout->RenderSpriteElement(kListFrame, 0.0f, 0.0f, kWhite);
    }
    // Skipping DrawCells also leaves m_showAllRect, m_guidedCellDrawn and m_cellsDrawn as the last
    // drawn frame set them.
    if (!waiting) {
        DrawCells();
        if (rubies) DrawPromotionBanner();
    }
    if (m_shortage) DrawShortageBanner();
    if (m_session.shopOpeners.IsFreeCashButtonVisible())
        layout->DrawText(GetTextOrKey("STR_UI_SHOP_FREE_RUBIES"), kFreeRubiesText, 0.0f, 0.0f, false, kWhite);
    // Points toward the guided row when it is scrolled away. With a visible span of 500, a row at
    // -250 gets the up arrow, one at 490 the down arrow, and one between -200 and 480 none.
    // DrawCells uses the same margins for its pointer, so the two limits should be changed
    // together.
    if (m_guidedRow >= 0 && m_current == m_guidedCategory) {
        const Point offset = m_items->GetItemOffset(m_guidedRow);
        const float span = m_items->GetVisibleSpan();
        if (offset.y < -200.0f) {
            layout->RenderSpriteElement(
                m_cellsPerRow == 4 && m_session.gameHost.GetScreenType() == kScreenTablet ? kListArrowUpTablet
                                                                                          : kListArrowUpPhone,
                0.0f, 0.0f, kWhite);
        } else if (offset.y > span - 20.0f) {
            layout->RenderSpriteElement(kListArrowDown, 0.0f, 0.0f, kWhite);
        }
    }
    if (m_session.shopOpeners.IsLotteryGiverOnMap())
        layout->DrawText(GetTextOrKey("STR_UI_SHOP_LOTTERY_BUTTON"), kLotteryText, 0.0f, 0.0f, false, kWhite);
    m_firstBar->Render();
    m_secondBar->Render();
}

// Draws the tab strip inside its clip element, then the frame and any guide arrow over it.
void CNewMarketGui2::DrawTabs() {
    GUILayout& layout = *GetLayout();
    layout.RenderSpriteElement(kTabBackground, 0.0f, 0.0f, kWhite);
    layout.SetClipToElement(kTabClip);
    for (int i = 0; i < GetCategoryCount(); ++i) DrawTab(i, m_tabs->GetItemOffset(i));
    // The clip must be lifted before the frame and arrows are drawn, or they would be cut to the
    // strip as well.
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    layout.RenderSpriteElement(kTabFrame, 0.0f, 0.0f, kWhite);
    // The guided tab out of view: an arrow toward it.
    float tab[4];
    // ElementRect fills these as left, top, width and height, so the bottom edge is [1] + [3].
    float clip[4];
    if (m_guidedCategory < 0 || m_guidedCategory >= GetCategoryCount() ||
        !ElementRect(kFirstTab, 0.0f, m_tabs->GetItemOffset(m_guidedCategory).y, tab) ||
        !ElementRect(kTabClip, 0.0f, 0.0f, clip))
        return;
    // A tab counts as out of view as soon as part of it is cut off. With a strip from 100 to 500,
    // a tab at 80 gets the up arrow, and a tab at 450 that is 80 high ends at 530 and gets the
    // down arrow.
    if (tab[1] < clip[1]) {
        layout.RenderSpriteElement(kStripArrowUp, 0.0f, 0.0f, kWhite);
    } else if (tab[1] + tab[3] > clip[1] + clip[3]) {
        layout.RenderSpriteElement(m_session.gameHost.GetScreenType() == kScreenTablet ? kStripArrowDownTablet
                                                                                       : kStripArrowDownPhone,
                                   0.0f, 0.0f, kWhite);
    }
}

// Draws one tab at its scroll offset. The highlighted look follows from where the tab stands in
// the strip, not from m_current, so it changes while the strip is being scrolled.
void CNewMarketGui2::DrawTab(int index, Point offset) {
    GUILayout& layout = *GetLayout();
    const CMarketCategory& category = *m_categories[static_cast<std::size_t>(index)];
    float name[4];
    float slot[4];
    bool selected = false;
    // The tab whose caption centre lies in the third slot is the selected one. With the first slot
    // at 100 and 60 high, that slot runs from 220 to 280. If either rectangle is unavailable, the
    // tab is drawn unselected.
    if (ElementRect(kTabName, offset.x, offset.y, name) && ElementRect(kFirstTab, 0.0f, 0.0f, slot)) {
        const float cx = name[0] + name[2] / 2.0f;
        const float cy = name[1] + name[3] / 2.0f;
        selected = cx >= slot[0] && cx <= slot[0] + slot[2] && cy >= slot[1] + 2.0f * slot[3] &&
                   cy <= slot[1] + 3.0f * slot[3];
    }
    // No scissor is set here, unlike in DrawCell, so the sparks are drawn only while the whole tab
    // lies inside the strip. The highlight has no such condition, as the strip's clip cuts it.
    if (index == m_guidedCategory) {
        layout.RenderSpriteElement(kTabHighlight, offset.x, offset.y, kWhite);
        float tab[4];
        float clip[4];
        float caption[4];
        // The sparks circle the tab clear of its caption, drawn either way.
        if (m_tabSparkle != nullptr && ElementRect(kFirstTab, offset.x, offset.y, tab) &&
            ElementRect(kTabClip, 0.0f, 0.0f, clip) && tab[1] >= clip[1] &&
            tab[1] + tab[3] <= clip[1] + clip[3]) {
            std::vector<CTutorialParticle::Box> captions;
            for (const int element : {kTabName, kTabNameSelected}) {
                if (ElementRect(element, offset.x, offset.y, caption))
                    captions.push_back({caption[0], caption[1], caption[2], caption[3]});
            }
            m_tabSparkle->Render(CTutorialParticle::OrbitClearOf({tab[0], tab[1], tab[2], tab[3]}, captions));
        }
    }
    const int iconElement = selected ? kTabIconSelected : kTabIcon;
    const int frame = selected ? category.GetHighlightIconFrame() : category.GetIconFrame();
    layout.DrawText(category.GetText(), selected ? kTabNameSelected : kTabName, offset.x, offset.y, false,
                    kWhite);
    // A negative frame means the category has no icon to draw.
    if (frame >= 0) {
        // All tabs share the same icon element, so its frame and slot are changed for this tab and
        // put back afterwards. Without the restore, the values would stay in the layout after this
        // tab.
        const int savedFrame = layout.GetWord(iconElement, layout_word::kSpriteFrame);
        const int savedSlot = layout.GetWord(iconElement, layout_word::kSpriteSlot);
        layout.SetWord(iconElement, layout_word::kSpriteFrame, frame);
        layout.SetWord(iconElement, layout_word::kSpriteSlot,
                       category.GetFilterValue() == kSubcategoryWonders ? kWondersIconSlot : kIconSlot);
        layout.RenderSpriteElement(iconElement, offset.x, offset.y, kWhite);
        layout.SetWord(iconElement, layout_word::kSpriteFrame, savedFrame);
        layout.SetWord(iconElement, layout_word::kSpriteSlot, savedSlot);
    }
    // The promotion badge appears on the ruby packs tab while the store is available, whether or
    // not a timed promotion is running; the banner has its own test in ShowsPromotion.
    if (category.GetFilterValue() == kSubcategoryRubyPacks && m_session.purchaseProducts.IsStoreAvailable()) {
        layout.RenderSpriteElement(kPromoBadge0, offset.x, offset.y, kWhite);
        layout.RenderSpriteElement(kPromoBadge1, offset.x, offset.y, kWhite);
        const StringMgr* texts = StringMgr::GetInstance();
        // The smaller text element is used only for Russian on a layout that is not high
        // resolution.
        const bool small = texts != nullptr && texts->GetLanguage() == StringMgr::LANG_RU &&
                           !LayoutScreen::Current().highRes;
        layout.DrawText(GetTextOrKey("STR_UI_PROMO"), small ? kPromoTextSmall : kPromoText, offset.x,
                        offset.y, false, kWhite);
    }
}

// Lays the entries out in rows of m_cellsPerRow and draws the rows in view. In shortage mode it
// also decides which entries give way to the show-all cell.
void CNewMarketGui2::DrawCells() {
    GUILayout& layout = *GetLayout();
    const int count = GetEntryCount();
    // The row's width is shared evenly: 800 across 4 cells puts their left edges 200 apart.
    const float pitch = static_cast<float>(layout.GetWord(kFirstRow, layout_word::kBoxWidth)) /
                        static_cast<float>(m_cellsPerRow);
    const float rowPitch = m_items->GetPitch();
    // Shortage mode: the packs too small to cover the missing amount wait
    // behind a show-all cell until it is pressed.
    if (m_shortage && !m_showAll && m_hidden == 0)
        m_hidden = CountHiddenPacks(OfferedEntries(), 0, m_missing);
    // Pressing show-all or leaving shortage mode makes this 0, and every entry is then drawn at
    // its own position.
    const int hidden = m_shortage && !m_showAll ? m_hidden : 0;
    // Emptied on each pass, so that the area has no size unless DrawShowAll fills it again. A cell
    // that scrolled away leaves no rectangle behind.
    m_showAllRect[2] = m_showAllRect[3] = 0.0f;
    m_guidedCellDrawn = false;
    layout.SetClipToElement(kListClip);
    for (int row = 0; row < m_rowCount; ++row) {
        const Point offset = m_items->GetItemOffset(row);
        // Only the rows in view.
        if (offset.y < -rowPitch || offset.y > rowPitch * static_cast<float>(kVisibleRows)) continue;
        for (int column = 0; column < m_cellsPerRow; ++column) {
            // The hidden packs are the first entries in the list. With 10 entries and 3 hidden,
            // cells 0 to 6 show entries 3 to 9, cell 7 is the show-all cell, and the rest stay
            // empty.
            const int cell = row * m_cellsPerRow + column;
            const float dx = offset.x + pitch * static_cast<float>(column);
            // This test must stand before the end-of-list check: in the same example cell 7 maps
            // to entry 10, which that check would reject.
            if (hidden > 0 && cell == count - hidden) {
                DrawShowAll(cell, dx, offset.y);
                continue;
            }
            if (cell + hidden >= count) break;
            DrawCell(cell + hidden, dx, offset.y);
        }
    }
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    m_cellsDrawn = true;
    const float span = static_cast<float>(layout.GetWord(kListClip, layout_word::kBoxHeight));
    // Drawn after the loop and with the clip lifted, so that later cells do not cover the pointer
    // and the list's edge does not cut it. DrawCell has recorded the position during this pass.
    if (m_guidedCellDrawn && m_guidedRow >= 0 && m_current == m_guidedCategory && m_guidedCell.y >= -200.0f &&
        m_guidedCell.y <= span - 20.0f)
        layout.RenderSpriteElement(kGuidePointer, m_guidedCell.x, m_guidedCell.y, kWhite);
}

// Draws a cell element at an offset, whether it is a sprite or a filled box.
void CNewMarketGui2::RenderCellElement(int element, float dx, float dy) {
    GUILayout& layout = *GetLayout();
    if (!IsFilledBox(layout.GetType(element))) {
        layout.RenderSpriteElement(element, dx, dy, kWhite);
        return;
    }
    // RenderColourBox takes no offset, so the element itself is moved and then moved back. Leaving
    // out the second move would shift the box further with each draw.
    layout.OffsetElement(element, dx, dy);
    layout.RenderColourBox(element);
    layout.OffsetElement(element, -dx, -dy);
}

// Draws the show-all cell, records its touch area in m_showAllRect and enables its button. The
// cell index is not used.
void CNewMarketGui2::DrawShowAll(int, float dx, float dy) {
    GUILayout& layout = *GetLayout();
    RenderCellElement(m_showAllHeld ? ShopCellLook::kShowAllPressed : ShopCellLook::kShowAll, dx, dy);
    layout.DrawText(GetTextOrKey("STR_UI_SHOP_SHOW_ALL"), ShopCellLook::kShowAllText, dx, dy, false, kWhite);
    ElementRect(kCellTouch, dx, dy, m_showAllRect);
    layout.SetElementEnabled(kShowAllButton, 1);
}

// Gathers the player, market, store and screen state that ComputeShopCell needs, and leaves the
// choice of elements and texts to it. Without a market there is no promotion, and the two
// reference packs keep their defaults.
ShopCellLook CNewMarketGui2::LookOf(const CMarketElement& entry, bool pressed) const {
    ShopCellContext context;
    context.filterValue = GetFilterValue();
    context.playerLevel = m_session.purse.GetLevel();
    entry.GetAvailability(context.status, context.statusValue);
    const CMarket* market = CMarket::GetInstance();
    context.promotion = market != nullptr && market->HasDiscount();
    context.network = m_session.shopHost.IsNetworkReachable();
    context.pressed = pressed;
    context.tablet = m_session.gameHost.GetScreenType() == kScreenTablet;
    const IPurchaseProducts& store = m_session.purchaseProducts;
    context.storeAvailable = store.HasManager() && store.IsStoreAvailable();
    context.storeHasItems = store.HasStoreItems();
    context.storeIdle = !store.IsStoreBusy();
    // context.product is filled by this call and describes a product only when hasProduct is true.
    context.hasProduct = store.FindStoreProduct(entry.GetTemplateId(), context.product);
    if (market != nullptr) {
        context.coinsReference = market->GetFirstFilteredCoinPack();
        context.rubiesReference = market->GetFirstFilteredPremiumPack();
    }
    return ComputeShopCell(entry, context);
}

// Gives the unpressed look of an entry, or a default look when there is none. The index is the one
// DrawCell takes, so any hidden packs must already be added to it.
ShopCellLook CNewMarketGui2::GetCellLook(int cell) const {
    const CMarketElement* entry = GetCellEntry(cell);
    return entry != nullptr ? LookOf(*entry, false) : ShopCellLook{};
}

// Draws one entry in layers: background, elements under the icon, the icon, sprites and texts,
// each over the one before. The index must name an existing entry, which DrawCells ensures with
// its end-of-list check.
void CNewMarketGui2::DrawCell(int index, float dx, float dy) {
    GUILayout& layout = *GetLayout();
    CMarketElement& entry = *GetCellEntry(index);
    const ShopCellLook look = LookOf(entry, index == m_pressedCell);
    RenderCellElement(look.background, dx, dy);
    for (const int element : look.underIcon) RenderCellElement(element, dx, dy);
    float icon[4];
    // ElementRect gives a width and height while Draw takes two corners, hence the sums. The
    // look's iconDy moves the icon alone, not the rest of the card.
    if (ElementRect(ShopCellLook::kIconRect, dx, dy + look.iconDy, icon)) {
        entry.Draw(icon[0], icon[1], icon[0] + icon[2], icon[1] + icon[3], false, look.iconTint);
        if (const SpritePlayer* drawn = entry.GetIcon())
            RecordDrawnPicture(layout, ShopCellLook::kIconRect, *drawn);
    }
    for (const int element : look.sprites) RenderCellElement(element, dx, dy);
    for (const CellText& text : look.texts) {
        if (!text.text.empty()) layout.DrawText(text.text, text.element, dx + text.dx, dy, true, text.colour);
    }
    if (entry.GetTemplateId() != m_guidedTemplate) return;
    // The tutorial's item: its sparkle circles the icon; the pointer follows.
    m_guidedCell = {dx, dy};
    // Set before the sparkle checks, so that the pointer in DrawCells still appears when there is
    // no sparkle to draw.
    m_guidedCellDrawn = true;
    float clip[4];
    // This return comes before the scissor is set. Past it, the function must run on to
    // DisableScissor, or later drawing would be cut to the list.
    if (m_cellSparkle == nullptr || !ElementRect(ShopCellLook::kIconRect, dx, dy, icon) ||
        !ElementRect(kListClip, 0.0f, 0.0f, clip))
        return;
    // The sparkle is drawn by the renderer itself: it is cut to the list there.
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr)
        driver->SetScissor(kesto::core::Rectf(clip[0], clip[1], clip[0] + clip[2], clip[1] + clip[3]));
    // Clear of the card's texts: a glow over its name hides it.
    std::vector<CTutorialParticle::Box> texts;
    // Collects the boxes of the texts that are really shown; empty ones were not drawn and need no
    // room.
    for (const CellText& text : look.texts) {
        float box[4];
        if (!text.text.empty() && ElementRect(text.element, dx + text.dx, dy, box))
            texts.push_back({box[0], box[1], box[2], box[3]});
    }
    m_cellSparkle->Render(CTutorialParticle::OrbitClearOf({icon[0], icon[1], icon[2], icon[3]}, texts));
    if (driver != nullptr) driver->DisableScissor();
}

// Tells the player how much is still missing. m_missing is read on each draw, so the figure drops
// after a pack that covers only part of it.
void CNewMarketGui2::DrawShortageBanner() {
    GUILayout& layout = *GetLayout();
    const bool coins = m_shortageCurrency != CMarketPricing::kRubies;
    std::string text;
    // One missing unit has a text of its own with no number to fill in; other amounts are
    // formatted and put into the general text.
    if (m_missing == 1) {
        text = GetTextOrKey(coins ? "STR_UI_SHOP_COINS_SHORTAGE_1" : "STR_UI_SHOP_CASH_SHORTAGE_1");
    } else {
        text =
            FillPlaceholders(GetTextOrKey(coins ? "STR_UI_SHOP_COINS_SHORTAGE" : "STR_UI_SHOP_CASH_SHORTAGE"),
                             {FormatNumber(m_missing)});
    }
    layout.RenderSpriteElement(kShortageBanner, 0.0f, 0.0f, kWhite);
    layout.DrawText(text, kShortageText, 0.0f, 0.0f, true, kWhite);
}

// Tells whether a timed promotion can be shown. The order matters: GetPromotion fills `remaining`,
// which is tested only afterwards. An empty time or "00:00:00" counts as no promotion, even though
// `name` may have been filled by then.
bool CNewMarketGui2::ShowsPromotion(const IPurchaseProducts& store, std::string& name,
                                    std::string& remaining) {
    return store.HasManager() && store.IsStoreAvailable() && store.HasStoreItems() &&
           store.GetPromotion(name, remaining) && !remaining.empty() && remaining != "00:00:00";
}

// Called from RenderOverlay only on the rubies tab and while the store is not busy. Both strings
// start empty and are used only once ShowsPromotion has accepted them.
void CNewMarketGui2::DrawPromotionBanner() {
    std::string name;
    std::string remaining;
    if (!ShowsPromotion(m_session.purchaseProducts, name, remaining)) return;
    GUILayout& layout = *GetLayout();
    layout.RenderSpriteElement(kPromoBanner, 0.0f, 0.0f, kWhite);
    layout.DrawText(name, kPromoName, 0.0f, 0.0f, true, kWhite);
    layout.DrawText(remaining, kPromoTime, 0.0f, 0.0f, true, kWhite);
}

}  // namespace game
