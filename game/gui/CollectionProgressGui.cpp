/*
 * Shows one item's collection in a panel that moves by shifting the offset of its whole layout.
 * The constructor works out the start and the slide distance, puts the layout at the start and
 * only then calls Init, which fills the title, counts and icons. Update shifts the layout while
 * the slide lasts and closes the panel when its time is up; RenderOverlay measures the shifted
 * layout again at each draw. Without a collection or a layout the slot lists stay empty.
 */
#include "game/gui/CollectionProgressGui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutScreen.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

namespace w = layout_word;

namespace {

// Only these element types are read for a box width and height; ElementRect gives the others a
// size of 0.
bool HasSize(int type) {
    return type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
}

}  // namespace

CCollectionProgressGui::CCollectionProgressGui(Session& session,
                                               std::shared_ptr<const CCollectionItemTemplateEntity> item,
                                               kesto::core::Vector2f& start, int displayMs)
    : CGui(kLayout, false, false, false, 0), m_item(std::move(item)), m_displayMs(displayMs) {
    if (const auto* collections = CCollectionCategoryTemplateManager::GetInstance(); collections != nullptr) {
        if (m_item != nullptr) m_collection = collections->GetItemById(m_item->GetCollectionId());
    }
    const GUILayout* layout = GetLayout();
    float slide = 0.0f;
    if (layout != nullptr && HasSize(layout->GetType(kPanelElement)))
        slide = static_cast<float>(layout->GetWord(kPanelElement, w::kBoxWidth)) * layout->GetScale();
    // The slide is the panel's width in screen pixels: 300 at scale 1.5 gives 450. A large screen
    // halves it together with the start, so a start.x of 960 becomes 480 and the slide 225; a wide
    // layout then brings start.x to about 433 and leaves the slide alone.
    if (session.mapHost.IsLargeScreen()) {
        slide /= 2.0f;
        start.x /= 2.0f;
    }
    if (LayoutScreen::Current().wide) start.x *= 0.9014084f;
    m_position = m_start = start;
    m_slideOffset = kesto::core::Vector2f(-slide, 0.0f);
    // Must come before Init, which measures the slots from the layout's current place and adds
    // m_slideOffset to them.
    MoveTo(m_position);
    Init();
}

CCollectionProgressGui::~CCollectionProgressGui() = default;

bool CCollectionProgressGui::HasCollection(const CCollectionItemTemplateEntity& item) {
    const auto* collections = CCollectionCategoryTemplateManager::GetInstance();
    return collections != nullptr && collections->GetItemById(item.GetCollectionId()) != nullptr;
}

void CCollectionProgressGui::MoveTo(const kesto::core::Vector2f& position) {
    // The position is in screen pixels; the layout's offset is scaled with its elements.
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // At scale 1.5 a position of 300 pixels becomes a layout offset of 200. A scale of 0 or less
    // counts as 1, so the division is always defined.
    const float scale = layout->GetScale() > 0.0f ? layout->GetScale() : 1.0f;
    layout->RoundPosition(position.x / scale, position.y / scale);
}

void CCollectionProgressGui::SetVisible(int element, bool visible) {
    if (GUILayout* layout = GetLayout()) layout->SetElementShown(element, visible);
}

// The layout is used without a null test, so callers check it first, as Init and RenderOverlay do.
// The layout's offset is part of the result, which therefore follows the panel as it slides.
void CCollectionProgressGui::ElementRect(int element, float out[4]) const {
    const GUILayout* layout = GetLayout();
    const bool sized = HasSize(layout->GetType(element));
    const float width = sized ? static_cast<float>(layout->GetWord(element, w::kBoxWidth)) : 0.0f;
    const float height = sized ? static_cast<float>(layout->GetWord(element, w::kBoxHeight)) : 0.0f;
    layout->GetScreenRect(layout->GetOffsetX() + static_cast<float>(layout->GetWord(element, kLayoutWordX)),
                          layout->GetOffsetY() + static_cast<float>(layout->GetWord(element, kLayoutWordY)),
                          width, height, layout->GetElementAnchor(element), out);
}

// Slot k uses element 17 + k for the icon's place, 1 + 3k for the missing look, 2 + 3k for the
// count and 3 + 3k for the owned look: slot 2 has 19, 7, 8 and 9. m_counts and m_icons get one
// entry per slot in the same order, and RenderOverlay indexes both with one counter.
void CCollectionProgressGui::Init() {
    if (m_collection == nullptr || GetLayout() == nullptr) return;
    if (const StringMgr* texts = StringMgr::GetInstance())
        m_title = texts->GetString(kesto::String(m_collection->GetTextId().c_str()));
    std::vector<CCollectibleItemTemplateManager::Item> items;
    if (const auto* table = CCollectibleItemTemplateManager::GetInstance())
        table->GetItemsOfCollection(items, m_collection->GetId());
    // A collection has five items; one with fewer shows those it has.
    const std::size_t slots = std::min<std::size_t>(items.size(), kSlots);
    const CPlayer* player = CPlayer::GetInstance();
    for (std::size_t k = 0; k < slots; ++k) {
        const auto& item = items[k];
        const int slot = static_cast<int>(k);
        const CCollectionItemEntity* entry =
            player != nullptr ? player->GetCollectionItem(item->GetId()) : nullptr;
        m_entries.push_back(entry);
        float r[4];
        ElementRect(17 + slot, r);
        if (m_item != nullptr && item->GetId() == m_item->GetId()) {
            // The slot is measured with the panel still at its start, so the slide offset is
            // added: a slot at x 1000, 60 wide, with an offset of -450 gives 580.
            m_targetPoint = std::make_unique<kesto::core::Vector2f>(r[0] + r[2] / 2.0f + m_slideOffset.x,
                                                                    r[1] + r[3] / 2.0f + m_slideOffset.y);
        }
        m_counts.push_back(FormatNumber(entry != nullptr ? entry->GetCount() : 0));
        // No entry and an entry with count 0 look the same: the missing plate, a greyed icon and a
        // count of 0.
        const bool owned = entry != nullptr && entry->GetCount() >= 1;
        SetVisible(1 + 3 * slot, !owned);
        SetVisible(3 + 3 * slot, owned);
        auto icon = std::make_unique<SpritePlayer>(
            kesto::String(item->GetIconSpriteFolder().c_str()),
            kesto::String(ToBinarySpritePath(item->GetIconSprite()).c_str()), 0.0f, 0.0f);
        icon->SetAnim(std::atoi(item->GetIconAnimation().c_str()), true);
        icon->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), 1.0f);
        if (!owned) icon->color = kMissingIconColour;
        m_icons.push_back(std::move(icon));
    }
}

void CCollectionProgressGui::Update(int elapsedMs) {
    m_elapsed += elapsedMs;
    // The factor eases from 0 at the start through 0.5 at 250 ms towards 1 at 500 ms. Past that
    // the cosine would turn back and pull the panel out again, so the position is left alone from
    // then on.
    if (m_elapsed < kSlideMs) {
        const float f =
            0.5f - 0.5f * std::cos(3.14159265f * (1.0f + static_cast<float>(kSlideMs - m_elapsed) * 0.002f));
        m_position = kesto::core::Vector2f(m_start.x + m_slideOffset.x * f, m_start.y + m_slideOffset.y * f);
        MoveTo(m_position);
    }
    CGui::Update(elapsedMs);
    // The display time counts from the end of the slide: 3000 ms closes the panel at 3500 ms.
    if (m_elapsed >= m_displayMs + kSlideMs) Close();
}

void CCollectionProgressGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(m_title, kTitleElement, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    for (std::size_t k = 0; k < m_icons.size(); ++k) {
        const int slot = static_cast<int>(k);
        float r[4];
        ElementRect(17 + slot, r);
        // Init fitted the icons to the start position; fitting them again here keeps them on their
        // slots while the panel moves.
        m_icons[k]->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), 1.0f);
        m_icons[k]->Draw();
        layout->DrawText(m_counts[k], 2 + 3 * slot, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    }
}

}  // namespace game
