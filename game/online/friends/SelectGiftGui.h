#pragma once
// CSelectGiftGui: the window in which the player picks the free gift to send
// (layout 14): every free gift as a grid of cells, four a row on a phone,
// five on a wide screen and a tablet, ordered by required level; a gift above
// the player's level is drawn locked in grey with the level it needs and
// only clicks. A citizen's portrait beside a speech bubble. The gifts are
// fixed when the window is made; with none the grid has no rows. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/contracts/TownWindows.h"
#include "game/gui/Gui.h"

class CFreeGiftEntity;

namespace game {
class GUIScrollArea;
class SpritePlayer;
}  // namespace game

namespace game::sns {

class CSelectGiftGui : public CGui, public ITownWindow {
public:
    static constexpr int kLayout = 14;
    static constexpr int kOrder = 3;
    static constexpr int kSpriteSlot = 43;
    static constexpr const char* kSpriteFile = "ui/select_gift_ui.bsprite";
    static constexpr std::uint32_t kLockedColour = 0xFF999999u;
    // Layout elements.
    static constexpr int kBubbleSprite = 5, kCell = 4, kFace = 6, kFacePressed = 7, kLock = 15,
                         kLockBadge = 16, kLockRibbon = 17, kTitle = 18, kName = 19, kSendLabel = 20,
                         kBubbleText = 22, kRequires = 23, kRequiredLevel = 24, kPortrait = 25, kIcon = 26,
                         kClose = 37, kUnused = 38;

    using Gifts = std::vector<std::shared_ptr<CFreeGiftEntity>>;
    using Closed = std::function<void()>;
    using Chosen = std::function<void(std::uint32_t itemTemplateId, std::uint32_t count)>;

    CSelectGiftGui(Gifts gifts, Closed closed, Chosen chosen);
    ~CSelectGiftGui() override;

    CGui* GetWindow() override { return this; }

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // The list's callbacks: a row and a screen position.
    void OnItemPressed(int row, kesto::core::TVector2D<float> pos);
    void OnItemClicked(int row, kesto::core::TVector2D<float> pos);
    void OnScrollStart() { m_pressedGift = -1; }
    // The gift under screen x in `row`, or -1.
    int GiftAt(int row, float x) const;

    const Gifts& GetGifts() const { return m_gifts; }
    unsigned GetRowCount() const { return m_rowCount; }
    unsigned GetGiftsPerRow() const { return m_perRow; }
    int GetPressedGift() const { return m_pressedGift; }
    int GetColumnElement() const { return m_columnElement; }
    const SpritePlayer* GetPortrait() const { return m_portrait.get(); }
    bool IsLocked(const CFreeGiftEntity& gift) const;

private:
    void DrawGift(CFreeGiftEntity& gift, int index, float dx, float dy, std::uint32_t white);

    int m_backgroundElement = 1;
    std::unique_ptr<GUIScrollArea> m_list;
    unsigned m_rowCount = 0;
    unsigned m_perRow = 4;
    int m_rowElement = 33;
    int m_columnElement = 27;
    int m_pitchElement = 30;
    int m_frameElement = 12;
    int m_pressedGift = -1;
    std::unique_ptr<SpritePlayer> m_portrait;
    Gifts m_gifts;
    Closed m_closed;
    Chosen m_chosen;
};

}  // namespace game::sns
