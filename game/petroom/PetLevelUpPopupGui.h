#pragma once
// CPetLevelUpPopupGui: the announcement of a new pet level (layout 63), over
// tinted turning rays with six butterflies: the level's picture, the header,
// the body with the level filled in, an "unlocked" label over a centred row
// of up to five item icons, and a share button beside continue, or a lone
// continue button for a child-protected player. While it shows, the map's
// effects and the flying icons are hidden, the ad banner stays hidden and the
// fanfare holds the music. Continue plays the close sound and runs the close
// callback; the window never closes itself: the level-up state takes it off
// the window stack and owns it. The icons and the picture are not its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/Celebration.h"
#include "game/gui/Gui.h"

namespace game {

class IShareBubble;
class SpritePlayer;

class CPetLevelUpPopupGui : public CGui {
public:
    static constexpr int kLayout = 63;
    static constexpr int kOrder = 5;
    static constexpr int kMaxIcons = 5;
    // Layout elements.
    static constexpr int kContinueArt = 1, kShareArt = 3, kLoneContinueArt = 5, kHeader = 7, kBody = 8,
                         kUnlockedLabel = 9, kShareCaption = 10, kContinueCaption = 11,
                         kLoneContinueCaption = 12, kContinueButton = 13, kShareButton = 14,
                         kLoneContinueButton = 15, kIconSlot0 = 16, kIconMiddle = 18, kPicture = 21;
    // The share message of a pet's new level (snssharemsg.data).
    static constexpr int kShareMessage = 50756;
    static constexpr std::uint32_t kRaysTint = 0xFFFFD890u;
    static constexpr const char* kFanfare = "sfx_cmn_level_up.mpc";

    // `picture` is placed at element 21 at the layout's scale.
    CPetLevelUpPopupGui(int level, SpritePlayer* picture, std::string headerKey, std::string bodyKey,
                        std::function<void()> onClose);
    ~CPetLevelUpPopupGui() override;

    // How many icons the level offers: the row is centred on element 18 for
    // up to five. Called before the icons are added.
    void SetItemCount(int count);
    // Icon `index` (0 to 4, in order) fitted into element 16 + index moved by
    // the row's offset; other indexes are refused.
    void AddItemIcon(SpritePlayer* icon, int index);

    int GetLevel() const { return m_level; }
    float GetIconOffset() const { return m_iconOffset; }
    const std::vector<SpritePlayer*>& GetIcons() const { return m_icons; }
    bool IsAgeLimited() const { return m_ageLimited; }
    bool IsMusicPaused() const { return m_fanfare.IsMusicPaused(); }
    IShareBubble* GetShareBubble() const { return m_shareBubble.get(); }
    const CelebrationButterflies& GetButterflies() const { return *m_butterflies; }
    // The header as drawn: the header key's text.
    std::string GetHeaderText() const;
    // The body as drawn: the body key's text with the level.
    std::string GetBodyText() const;

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    void DrawItemIcons();

    std::vector<SpritePlayer*> m_icons;
    int m_level;
    std::string m_headerKey;
    std::string m_bodyKey;
    std::function<void()> m_onClose;
    std::unique_ptr<CelebrationButterflies> m_butterflies;
    CelebrationFanfare m_fanfare;
    std::unique_ptr<IShareBubble> m_shareBubble;
    float m_iconOffset = 0.0f;
    SpritePlayer* m_picture;
    bool m_ageLimited = false;
    std::uint64_t m_clockMs = 0;
};

}  // namespace game
