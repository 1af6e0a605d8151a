#pragma once
// CPlaceholder: stands on the town for a saved record that no element kind
// builds (a template of a content pack this device lacks, a kind of a later
// version). It occupies the record's tiles (its size from the record, through
// a substitute template of its own), draws a translucent footprint and a
// status icon (60 the content is needed, 61 it is downloading), and a tap on
// it asks for the missing packs (the session's town session hooks). It is
// never saved itself: the town map keeps a copy of the record and writes it
// back unchanged.

#include <memory>

#include "game/map/MapElement.h"

class CMapTemplateEntity;

namespace game {

class CPlaceholder : public CMapElement {
public:
    static constexpr int kContentNeededIcon = 60;
    static constexpr int kDownloadingIcon = 61;
    static constexpr std::uint32_t kFootprintColour = 0x60FFFFFFu;
    static constexpr const char* kSubstituteSprite = "sprites/iso_map/building_construction.sprite";
    static constexpr int kDrawPriority = 70;

    CPlaceholder(const CMapElementEntity& record, CGameMap* map);
    ~CPlaceholder() override;

    // Icon 61 while the download runs, else 60.
    void SetActive(bool active);

    void OnDefaultClick(EEventScheduling stage) override;
    void OnFriendClick() override;
    bool CanBeClicked() const override { return true; }
    void SetIsPressed(bool) override {}
    bool CanBeHandled() const override { return false; }
    bool IsOnScreen(const kesto::core::Vector2f&, float) const override { return true; }
    // The status icon's rectangle, then the footprint diamond (edges included).
    bool HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin, float zoom) const override;
    // Pass 2 the footprint, pass 3 the icon.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int elapsedMs) override;
    bool CanReceiveWorker() const override { return IsOnLand(); }
    bool IsLoaded() const override { return m_loaded; }
    // Shows icon 60 (no sprite of its own).
    void LoadSprite() override;
    void UnloadSprite() override;
    bool MustSave() const override { return false; }

    // The footprint diamond at screen position `p` and zoom: top, right,
    // bottom, left.
    void GetFootprint(const kesto::core::Vector2f& p, float zoom, kesto::core::Vector2f out[4]) const;

private:
    std::shared_ptr<CMapTemplateEntity> m_substitute;
    bool m_loaded = false;
};

// Whether `q` lies inside the triangle (a, b, c) or on its edges.
bool IsPointInTriangle(const kesto::core::Vector2f& a, const kesto::core::Vector2f& b,
                       const kesto::core::Vector2f& c, const kesto::core::Vector2f& q);

}  // namespace game
