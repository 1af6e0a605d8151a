/*
 * Builds, draws and answers clicks for a window that compares a wonder's required buildings with
 * what stands finished on the town map. The constructor resolves the price and the wonder
 * template, then fills the slot arrays and their count, which no later method changes. Each
 * overlay drawing derives the lock flag from those arrays, and the buy button reads the stored
 * flag, so a click before the first drawing is refused. Purchases and building orders leave
 * through the owner interface; the purse is read here but not changed.
 */
#include "game/market/WonderRequirementsGui.h"

#include <string>

#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/map/Constructable.h"
#include "game/map/GameMap.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr float kTabletAspect = 1.4f;
constexpr float kNarrowScreenWidth = 480.0f;
constexpr int kRussian = 9;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kCountedCodes[] = {MakeEntityTag("HOUS"), MakeEntityTag("WORK")};

int PickLayout() {
    const LayoutScreen& screen = LayoutScreen::Current();
    const float aspect = screen.height > 0.0f ? screen.width / screen.height : 0.0f;
    // A 1024 by 768 screen has aspect 1.33 and takes the tablet layout; 1136 by 640 has 1.78 and
    // takes the other. A height of zero gives aspect 0 and so also ends at the tablet layout.
    return aspect < kTabletAspect ? CWonderRequirementsGui::kTabletLayout : CWonderRequirementsGui::kLayout;
}

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

// Reads digits up to the first other character, so "12a" gives 12 and a text that starts with no
// digit gives 0. The size test runs before another digit is added: 100000 may still grow to
// 1000009, then the loop stops, which keeps the int from overflowing.
int LeadingNumber(const std::string& text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 100000) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsNarrowScreen() {
    const LayoutScreen& screen = LayoutScreen::Current();
    // The comparison is exact: width 960 at scale 2 gives 480 and matches. A scale of zero or less
    // counts as 1.
    return screen.width / (screen.contentScale > 0.0f ? screen.contentScale : 1.0f) == kNarrowScreenWidth;
}

}  // namespace

std::unique_ptr<SpritePlayer> MakeShopSpritePlayer(const CTemplateEntity& t) {
    if (t.GetSprite().empty()) return nullptr;
    const std::string& folder = t.GetSpriteFolder();
    auto player = std::make_unique<SpritePlayer>(
        folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str()),
        kesto::String(ToBinarySpritePath(t.GetSprite()).c_str()), 0.0f, 0.0f);
    player->SetAnim(LeadingNumber(t.GetAnimation()), true);
    return player;
}

CWonderRequirementsGui::CWonderRequirementsGui(IWonderShop& owner, CMarketElement& entry)
    : CGui(PickLayout(), true, false, true, kOrder), m_owner(owner), m_entry(entry) {
    m_price = entry.GetPriceEntity();
    // A template of another class leaves this null: the window then has no slots, draws no overlay
    // and stays locked, while its close button still works.
    m_wonder = dynamic_cast<const CWonderTemplateEntity*>(entry.GetTemplate());
    m_locked = true;
    if (m_wonder == nullptr) return;
    AddIcon(MakeShopSpritePlayer(*m_wonder), kWonderIcon);
    const CMarket* market = CMarket::GetInstance();
    for (int required : m_wonder->m_wonderIntList1) {
        if (m_slotCount >= kSlots) break;
        const CMarketElement* requirement =
            market != nullptr ? market->FindElementByTemplateId(required) : nullptr;
        // A requirement without a market entry takes no slot and leaves no gap, so the filled
        // slots stay packed from 0. The wonder may then end below the ten slots that
        // ComputeLocked() asks for.
        if (requirement == nullptr) continue;
        AddIcon(MakeShopSpritePlayer(*requirement->GetTemplate()), kRequirementIcon + m_slotCount);
        m_required[m_slotCount] = required;
        m_built[m_slotCount] = CountBuilt(required);
        ++m_slotCount;
    }
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    if (LayoutScreen::Current().wide) {
        layout->SetElementPosition(
            kWideB, 638.0f, static_cast<float>(layout->GetWord(kWideB, kLayoutWordY)) + layout->GetOffsetY());
        layout->SetElementPosition(
            kWideA, 735.0f, static_cast<float>(layout->GetWord(kWideA, kLayoutWordY)) + layout->GetOffsetY());
    }
    const StringMgr* texts = StringMgr::GetInstance();
    if (IsNarrowScreen() && texts != nullptr && texts->GetLanguage() == kRussian) {
        layout->SetElementPosition(
            kName, static_cast<float>(layout->GetWord(kName, kLayoutWordX)) + layout->GetOffsetX(), 195.0f);
    }
}

CWonderRequirementsGui::~CWonderRequirementsGui() = default;

int CWonderRequirementsGui::CountBuilt(int templateId) {
    const CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return 0;
    int built = 0;
    std::vector<CMapElement*> elements;
    for (std::uint32_t code : kCountedCodes) {
        map->GetElementsByTypeCode(code, elements);
        for (const CMapElement* element : elements) {
            const auto* building = dynamic_cast<const CConstructable*>(element);
            if (element->GetTemplateId() != templateId || building == nullptr) continue;
            // With 5 build clicks, a building at step 4 is still unfinished and one at step 5
            // counts.
            if (building->GetConstructionStep() >= building->GetBuildClicks()) ++built;
        }
    }
    return built;
}

bool CWonderRequirementsGui::ComputeLocked() const {
    if (m_slotCount != kSlots) return true;
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_built[i] == 0) return true;
    }
    return false;
}

// A null player is dropped, so positions in m_icons need not match slot numbers. When the layout
// lacks the element, the player is still kept and drawn, just not fitted.
void CWonderRequirementsGui::AddIcon(std::unique_ptr<SpritePlayer> player, int element) {
    if (player == nullptr) return;
    if (GetLayout() != nullptr && GetLayout()->IsElement(element))
        FitIntoElement(*GetLayout(), element, *player);
    m_icons.push_back(std::move(player));
}

void CWonderRequirementsGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    for (const auto& icon : m_icons) icon->Update(elapsedMs);
}

void CWonderRequirementsGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    // Runs before the early return, so the flag follows the slots even without a layout.
    m_locked = ComputeLocked();
    if (layout == nullptr || m_wonder == nullptr) return;
    const std::uint32_t colour = ApplyFade(kWhite);
    const auto sprite = [&](int element) { layout->RenderSpriteElement(element, 0.0f, 0.0f, colour); };
    const auto text = [&](const std::string& s, int element) {
        layout->DrawText(s, element, 0.0f, 0.0f, false, colour);
    };
    text(Text("STR_WONDER_TEXT_BUILDINGS_REQUIRED"), kTitle);
    text(Text(m_wonder->GetTextId().c_str()), kName);
    // Drawing order is stacking order: slot frames, then icons, then check marks over the icons.
    // Slot 2 uses element 18 and mark 38 when built, element 8 when not.
    for (int i = 0; i < m_slotCount; ++i) sprite(m_built[i] == 0 ? kNotBuiltSlot + i : kBuiltSlot + i);
    for (const auto& icon : m_icons) icon->Draw();
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_built[i] != 0) sprite(kCheckMark + i);
    }
    // With 7 slots filled, slots 7 to 9 show elements 13 to 15 and 33 to 35.
    for (int i = m_slotCount; i < kSlots; ++i) {
        sprite(kNotBuiltSlot + i);
        sprite(kEmptySlot + i);
    }
    if (m_price != nullptr) {
        sprite(m_price->GetCurrency() == 0 ? kCoins : kOtherCurrency);
        text(FormatNumber(m_price->GetPrice()), kPrice);
    }
    if (m_locked) {
        sprite(kLockedA);
        sprite(kLockedB);
        text(Text("STR_WONDER_TEXT_COMPLETE_COLLECTION_TO_UNLOCK"), kLockText);
    }
    const int bonus = m_wonder->GetBonus();
    // to_string() writes a minus but no plus, so the plus is added here: 5 gives "+5%", 0 gives
    // "+0%", -5 gives "-5%".
    text(Text("STR_UI_SHOP_BONUS_WONDERS") + " " + (bonus >= 0 ? "+" : "") + std::to_string(bonus) + "%",
         kBonus);
    text(FormatClock(static_cast<std::uint32_t>(m_wonder->GetProductionMinutes())), kPeriod);
    text(FormatNumber(m_wonder->GetRewardAmount()), kReward);
}

void CWonderRequirementsGui::OnButtonClicked(int element) {
    if (element == kBuyButton) {
        if (m_locked || m_price == nullptr) return;
        // Buy() still uses the window's members after this, so Close() must leave the object
        // alive.
        Close();
        Buy(*m_price);
        return;
    }
    if (element == kCloseButton) {
        Close();
        return;
    }
    // Element 80 is slot 3. Other element numbers arrive here too, so the range test must come
    // before m_built is indexed; a slot already built ignores its button.
    const int slot = element - kSlotButton;
    if (slot < 0 || slot >= m_slotCount || m_built[slot] != 0) return;
    m_owner.BuyAndPlace(m_required[slot]);
    Close();
}

void CWonderRequirementsGui::Buy(CMarketPriceEntity& price) {
    const int type = price.GetCurrency();
    const int amount = price.GetPrice();
    // Types other than 0 and 1 skip the purse and count as not enough. A balance equal to the
    // price is sufficient: 500 buys at 500.
    const bool enough =
        (type == 0 || type == 1) && GUIStack::GetInstance()->GetSession().purse.GetMoney(type) >= amount;
    if (enough) {
        m_owner.BuyEntry(m_entry, price);
    } else {
        m_owner.OnMissingMoney(type, amount, m_entry, price);
    }
}

}  // namespace game
