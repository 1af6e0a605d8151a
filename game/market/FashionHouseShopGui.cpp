/*
 * Offers one shop entry at up to two prices that depend on how far three towers are built. The
 * constructor reads the tower levels, picks the prices and turns both into element lists, price
 * texts and sprite players; Update and RenderOverlay work from those stored results and do not ask
 * the towers again. A click on a price or a tower closes the window first, then hands the price to
 * the shop or scrolls the map.
 */
#include "game/market/FashionHouseShopGui.h"

#include <cstdio>
#include <iterator>

#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/format/LayoutFile.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/map/TowerManager.h"
#include "game/market/MarketElement.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kTowerCount = 3;
constexpr int kCompleteLevel = 2;
// Entry 0 is the regular price; entries 1 to 3 serve zero, one and two complete towers.
constexpr int kPriceEntries = 4;
// Per tower, per level 0 to 2: the element shown when the tower reached the
// level, and the one shown when it has not.
constexpr int kLevelElements[kTowerCount][3][2] = {
    {{8, 11}, {9, 12}, {10, 13}}, {{19, 20}, {18, 21}, {17, 22}}, {{26, 29}, {28, 30}, {27, 31}}};
constexpr int kLevelIcons[kTowerCount][3] = {{14, 15, 16}, {23, 24, 25}, {32, 33, 34}};
// These elements are also the tower buttons: OnButtonClicked turns 62, 61 and 60 back into towers
// 0, 1 and 2, so both places must change together.
constexpr int kTowerPictures[kTowerCount] = {62, 61, 60};
constexpr int kCompleteMarks[kTowerCount] = {37, 36, 35};
constexpr int kAlwaysMark = 40;
constexpr int kLockedMarks[] = {48, 49, 50};

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

kesto::core::Rectf ElementScreenRect(const GUILayout& layout, int element) {
    const float x = layout.GetOffsetX() + static_cast<float>(layout.GetWord(element, kLayoutWordX));
    const float y = layout.GetOffsetY() + static_cast<float>(layout.GetWord(element, kLayoutWordY));
    float r[4];
    layout.GetScreenRect(x, y, static_cast<float>(layout.GetWord(element, layout_word::kBoxWidth)),
                         static_cast<float>(layout.GetWord(element, layout_word::kBoxHeight)),
                         layout.GetElementAnchor(element), r);
    // GetScreenRect gives a position and a size, while Rectf takes two corners: 10, 20, 30, 40
    // becomes 10, 20, 40, 60.
    return kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]);
}

}  // namespace

bool ChooseFashionHousePrices(const std::vector<int>& priceIds, const CTowerManager* towers,
                              SFashionHousePrices& out) {
    out = SFashionHousePrices();
    if (priceIds.size() < static_cast<std::size_t>(kPriceEntries)) {
        std::fprintf(stderr, "fashion house: a price list of %zu ids, %d needed; nothing is offered\n",
                     priceIds.size(), kPriceEntries);
        return false;
    }
    // Without a tower manager the regular price is open and the count is 0, so entries 0 and 1 are
    // both offered.
    out.allComplete = towers == nullptr || towers->AreAllTowersAtLeast(kCompleteLevel);
    out.complete = towers != nullptr ? towers->CountTowersAtLevel2() : 0;
    if (out.allComplete) out.first = CMarketPricing::FindPriceEntityById(priceIds[0]);
    // Keeps the index at 3 or below, inside the four entries checked above. One complete tower
    // picks entry 2; three would need entry 4, so second stays null.
    if (out.complete + 1 <= kTowerCount)
        out.second =
            CMarketPricing::FindPriceEntityById(priceIds[static_cast<std::size_t>(out.complete) + 1]);
    return true;
}

CFashionHouseShopGui::CFashionHouseShopGui(IFashionHouseShop* shop, CMarketElement& entry)
    : CGui(kLayout, true, false, true, 3), m_shop(shop), m_entry(&entry) {
    // Null for a template of another type; the empty list passed below then leaves both prices
    // null.
    m_template = dynamic_cast<const CFashionHouseTemplateEntity*>(entry.GetTemplate());
    const CTowerManager* towers = CTowerManager::GetInstance();
    for (int tower = 0; tower < kTowerCount; ++tower) {
        for (int level = 0; level < 3; ++level) {
            const bool reached = towers != nullptr && towers->IsTowerAtLeast(tower, level);
            // Tower 0 at level 1 adds 8, 9 and 13: two levels reached, one not.
            m_levelList.push_back(kLevelElements[tower][level][reached ? 0 : 1]);
        }
    }
    for (int tower = 0; tower < kTowerCount; ++tower) {
        if (towers != nullptr && towers->IsTowerAtLeast(tower, kCompleteLevel))
            m_markList.push_back(kCompleteMarks[tower]);
    }
    m_markList.push_back(kAlwaysMark);
    static const std::vector<int> kNoIds;
    ChooseFashionHousePrices(m_template != nullptr ? m_template->m_fashionHouseIntList1 : kNoIds, towers,
                             m_prices);
    if (m_prices.first != nullptr) m_firstPriceText = FormatNumber(m_prices.first->GetPrice());
    if (m_prices.first == nullptr)
        m_markList.insert(m_markList.end(), std::begin(kLockedMarks), std::end(kLockedMarks));
    if (m_prices.second != nullptr) m_secondPriceText = FormatNumber(m_prices.second->GetPrice());
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kFairySpriteId, "population/worker_fairy_blond.bsprite", "");

    GUILayout* layout = GetLayout();
    // The prices, texts and lists are already set, so the getters answer even without a layout.
    if (layout == nullptr) return;
    layout->SetElementShown(kShownAtOpening, true);
    layout->SetElementShown(kFirstPriceButton, true);
    // Hidden in the layout in either case; RenderOverlay draws them from m_markList when the first
    // price is null.
    for (int mark : kLockedMarks) layout->SetElementShown(mark, false);
    layout->SetElementEnabled(kFirstPriceButton, m_prices.first != nullptr ? 1 : 0);
    if (m_prices.second == nullptr) {
        layout->SetElementEnabled(kSecondPriceButton, 0);
        layout->SetElementShown(kSecondPriceButton, false);
        layout->SetElementShown(kSecondPriceDecoration, false);
    }
    for (int tower = 0; tower < kTowerCount && towers != nullptr; ++tower) {
        // This picture is requested for level 2 whatever level the tower has now; progress shows
        // through m_levelList and m_markList.
        AddPicture(towers->CreateLevelPicture(tower, kCompleteLevel), kTowerPictures[tower]);
        for (int level = 0; level < 3; ++level)
            AddPicture(towers->CreateLevelIcon(tower, level), kLevelIcons[tower][level]);
    }
    if (kesto::Pellis::ASprite* icon = entry.GetIconSprite())
        AddPicture(std::make_unique<SpritePlayer>(icon, 0.0f, 0.0f), kShopIcon);
}

// Defined here because the header only declares SpritePlayer, and destroying the unique_ptr
// members needs the full type.
CFashionHouseShopGui::~CFashionHouseShopGui() = default;

// Takes ownership of the player and drops it when there is no layout. The fit uses the box and
// scale of this moment and is not repeated on later frames.
void CFashionHouseShopGui::AddPicture(std::unique_ptr<SpritePlayer> player, int element) {
    if (player == nullptr || GetLayout() == nullptr) return;
    player->FitToRect(ElementScreenRect(*GetLayout(), element), GetLayout()->GetScale());
    m_pictures.push_back({std::move(player), element});
}

void CFashionHouseShopGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    for (const Picture& picture : m_pictures) picture.player->Update(elapsedMs);
}

// Later draws cover earlier ones, so the order matters: the first price and the locked text follow
// the marks, which could otherwise hide them.
void CFashionHouseShopGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto text = [layout](const std::string& value, int element) {
        layout->DrawText(value, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    for (int element : m_levelList) layout->RenderSpriteElement(element, 0.0f, 0.0f, 0xFFFFFFFFu);
    for (const Picture& picture : m_pictures) picture.player->Draw();
    text(m_secondPriceText, kSecondPriceText);
    // A mark may be a framed face (a locked price's button in its
    // not-available look), drawn over its box.
    for (int element : m_markList) layout->RenderElementAt(element, 0.0f, 0.0f, 0xFFFFFFFFu);
    text(m_firstPriceText, kFirstPriceText);
    if (m_prices.first == nullptr) text(Text("STR_UI_MINE_LOCKED"), kLockedText);
    text(Text("STR_FAIRY_FASHION_HOUSE_DESC"), kDescriptionText);
}

void CFashionHouseShopGui::OnButtonClicked(int element) {
    switch (element) {
        case kCloseButton:
            Close();
            break;
        case kSecondPriceButton:
            if (m_prices.second != nullptr) {
                // Buy still reads members and a price held by this window, so the object must stay
                // alive until the handler returns, although Close has run.
                Close();
                Buy(*m_prices.second);
            }
            break;
        case kFirstPriceButton:
            if (m_prices.first != nullptr) {
                Close();
                Buy(*m_prices.first);
            }
            break;
        case 60:
        case 61:
        case 62:
            GoToTower(62 - element);
            break;
        default:
            break;
    }
}

void CFashionHouseShopGui::Buy(const CMarketPriceEntity& price) {
    if (m_shop == nullptr) return;
    // Having exactly the price is enough: for a price of 500, a purse of 500 buys and 499 takes
    // the other branch.
    if (GUIStack::GetInstance()->GetSession().purse.GetMoney(price.GetCurrency()) >= price.GetPrice()) {
        m_shop->BuyEntry(*m_entry, price);
    } else {
        m_shop->OnNotEnoughMoney(price.GetPrice(), price.GetCurrency(), *m_entry, price);
    }
}

// Both windows close before the scroll, and they close even when there is no tower manager, map or
// camera to scroll with.
void CFashionHouseShopGui::GoToTower(int index) {
    Close();
    if (m_shop != nullptr) m_shop->OnShopButton(kCloseShop);
    const CTowerManager* towers = CTowerManager::GetInstance();
    CGameMap* map = CGameMap::GetInstance();
    if (towers != nullptr && map != nullptr && map->GetCamera() != nullptr)
        map->GetCamera()->ScrollTo(towers->GetTowerPosition(index), kCameraScrollMs);
}

}  // namespace game
