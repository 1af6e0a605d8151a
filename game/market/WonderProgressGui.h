#pragma once
// CWonderProgressGui: the banner without buttons (layout 90) that slides in
// from the left when the player finishes the first building of a template a
// wonder requires. It shows the wonder's requirements with check marks on
// the built ones and closes itself after its display time; a second
// finished building while it shows restarts that time without sliding it in
// again. `CWonderBanner` answers the wonder manager's banner calls with it.

#include <memory>
#include <vector>

#include "game/contracts/WonderManager.h"
#include "game/gui/Gui.h"

class CWonderTemplateEntity;

namespace game {

class SpritePlayer;

class CWonderProgressGui : public CGui {
public:
    static constexpr int kLayout = 90;
    static constexpr int kSlots = 10;
    static constexpr int kDisplayMs = 3500;
    static constexpr int kRestartDisplayMs = 3000;
    static constexpr int kSlideMs = 500;
    // Layout elements.
    static constexpr int kBuiltA = 1, kBuiltB = 11, kEmptySlot = 21, kName = 31, kRequirementIcon = 32,
                         kSlideWidth = 42;

    // `wonder` is not owned and outlives the banner.
    explicit CWonderProgressGui(const CWonderTemplateEntity& wonder);
    ~CWonderProgressGui() override;

    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    // Refills the requirement slots from the town.
    void Refresh();
    // Shows `wonder` from now on, for the restart display time; the slide goes on.
    void Restart(const CWonderTemplateEntity& wonder, int count);

    const CWonderTemplateEntity& GetWonder() const { return *m_wonder; }
    int GetSlotCount() const { return m_slotCount; }
    int GetBuiltCount(int slot) const { return m_built[slot]; }
    int GetDisplayTimeLeft() const { return m_displayLeft; }
    int GetSlideTimeLeft() const { return m_slideLeft; }
    float GetPositionX() const { return m_x; }
    float GetPositionY() const { return m_y; }
    std::size_t GetIconCount() const { return m_icons.size(); }

private:
    float SlideWidth() const;

    const CWonderTemplateEntity* m_wonder;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    int m_built[kSlots] = {};
    int m_slotCount = 0;
    int m_displayLeft = kDisplayMs;
    int m_slideLeft = kSlideMs;
    float m_x = 0.0f;
    float m_y = 0.0f;
};

// The banner the wonder manager shows: one on the window stack at a time.
class CWonderBanner : public IWonderBanner {
public:
    bool RestartShown(const CWonderTemplateEntity& wonder) override;
    void Show(const CWonderTemplateEntity& wonder) override;
};

}  // namespace game
