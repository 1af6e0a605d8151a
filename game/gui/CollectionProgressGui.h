#pragma once
// CCollectionProgressGui: the small panel that slides in from the right
// edge when a collectible flies to the player: the collection's name, its
// items (five, or those it has when fewer) with their icons, the owned or
// missing look and how many of each the player holds. The collectible's
// icon flies to the centre of its own slot (GetTargetPoint). The panel
// slides in over 500 ms, stays for its display time and closes itself.
// Layout 3; not modal, not opaque. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/Gui.h"
#include "master_libs/Kesto/core/Vector.h"

class CCollectionCategoryTemplateEntity;
class CCollectionItemEntity;
class CCollectionItemTemplateEntity;

namespace game {

struct Session;

class SpritePlayer;

class CCollectionProgressGui : public CGui {
public:
    static constexpr int kLayout = 3;
    static constexpr int kSlideMs = 500;
    static constexpr int kDisplayMs = 3000;
    static constexpr int kSlots = 5;
    static constexpr int kTitleElement = 16;
    static constexpr int kPanelElement = 22;
    // A missing item's icon is drawn greyed and half see-through (ARGB
    // vertex colour), so the slot reads as missing by its picture too, not
    // only by its plate and its 0.
    static constexpr std::uint32_t kMissingIconColour = 0xB0707070u;

    // The panel of the item's collection, starting at `start` (screen
    // pixels), which is adjusted in place to where it starts on this screen
    // (the screen class as `session` tells).
    CCollectionProgressGui(Session& session, std::shared_ptr<const CCollectionItemTemplateEntity> item,
                           kesto::core::Vector2f& start, int displayMs);
    ~CCollectionProgressGui() override;

    void Update(int elapsedMs) override;
    void RenderBackground() override {}
    void RenderOverlay() override;

    // Whether the item's collection exists (else no panel is opened for it).
    static bool HasCollection(const CCollectionItemTemplateEntity& item);
    // Another collectible arrived: the panel stays its display time longer
    // (the elapsed time runs on).
    void ResetDisplayTime() { m_displayMs = kDisplayMs; }
    // Where the collected item's slot is once the panel has slid in; null
    // when the item is not among the slots shown.
    const kesto::core::Vector2f* GetTargetPoint() const { return m_targetPoint.get(); }

    const kesto::core::Vector2f& GetPosition() const { return m_position; }
    const kesto::core::Vector2f& GetSlideOffset() const { return m_slideOffset; }
    int GetElapsed() const { return m_elapsed; }
    int GetDisplayTime() const { return m_displayMs; }
    int GetSlotCount() const { return static_cast<int>(m_counts.size()); }
    const std::string& GetCountText(int slot) const { return m_counts.at(static_cast<std::size_t>(slot)); }
    const std::string& GetTitle() const { return m_title; }
    const SpritePlayer& GetIcon(int slot) const { return *m_icons.at(static_cast<std::size_t>(slot)); }

private:
    void Init();
    void MoveTo(const kesto::core::Vector2f& position);
    void SetVisible(int element, bool visible);
    // The element's rectangle on screen: x, y, width, height.
    void ElementRect(int element, float out[4]) const;

    kesto::core::Vector2f m_position;
    std::shared_ptr<const CCollectionItemTemplateEntity> m_item;
    std::vector<const CCollectionItemEntity*> m_entries;
    std::vector<std::string> m_counts;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    std::string m_title;
    std::shared_ptr<const CCollectionCategoryTemplateEntity> m_collection;
    int m_elapsed = 0;
    int m_displayMs = kDisplayMs;
    std::unique_ptr<kesto::core::Vector2f> m_targetPoint;
    kesto::core::Vector2f m_slideOffset;
    kesto::core::Vector2f m_start;
};

}  // namespace game
