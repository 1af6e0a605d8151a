#pragma once
// CAchievementElement: the inventory list's row of one achievement, drawn
// from the window layout's elements 131-147 offset by the row's position:
// the row background, the name and description, the medals of the levels
// reached, the progress "%d/%d" over the next level's threshold, and the
// next level's reward ("+%s" of coins or rubies, or the item of the last
// level, which opens its information bubble when tapped); a completed
// achievement shows the ribbon. Refresh reads the player's progress again.
// Main thread only.

#include <array>
#include <memory>
#include <string>

#include "game/gui/GuiElement.h"

class CAchievementEntity;
class CTemplateEntity;

namespace game {

class GUILayout;
class SpritePlayer;

class CAchievementElement : public CGuiElement {
public:
    static constexpr std::array<int, 7> kSprites = {131, 132, 133, 137, 134, 135, 136};
    static constexpr std::array<int, 5> kTexts = {138, 139, 140, 142, 141};
    static constexpr int kItemFrame = 137, kIconRect = 143, kRewardRect = 144, kItemZone = 147,
                         kBubbleReference = 54;
    static constexpr const char* kRibbon = "sprites/special_elements/ribbon.sprite";
    static constexpr const char* kJumpingIcons = "sprites/ui/jumping_icons.sprite";

    // `layout` is the owning window's; `scrollOwner` may be null.
    CAchievementElement(GUILayout& layout, std::shared_ptr<const CAchievementEntity> achievement,
                        TouchReceiver* scrollOwner);
    ~CAchievementElement() override;

    // Reads the player's progress and sets the medals, count and reward.
    void Refresh();

    void Render(float x, float y, int clipElement, bool highlight) override;
    void SetPosition(float x, float y) override;
    int GetItemId() const override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;

    // 0 inside the item zone while an item reward is shown; -1 elsewhere.
    int HitTest(kesto::core::TVector2D<float> pos) const;
    int GetSpriteSlot(int slot) const { return m_sprites[static_cast<std::size_t>(slot)]; }
    const std::string& GetText(int slot) const { return m_strings[static_cast<std::size_t>(slot)]; }
    int GetProgress() const { return m_progress; }
    int GetTarget() const { return m_target; }
    bool IsCompleted() const { return m_completed; }
    bool IsButtonPressed() const { return m_buttonPressed != 0; }
    const CTemplateEntity* GetRewardItem() const { return m_rewardItem.get(); }
    const std::string& GetRewardSpriteFile() const { return m_rewardFile; }
    int GetRewardAnimation() const { return m_rewardAnimation; }
    const SpritePlayer* GetRewardSprite() const { return m_reward.get(); }

private:
    void Init();
    void SetNormalLook();
    void OpenItemBubble();

    std::array<int, 7> m_sprites = kSprites;
    std::array<int, 5> m_textSlots = kTexts;
    std::array<std::string, 5> m_strings;
    int m_pressedLook = kItemFrame;
    int m_normalLook = kItemFrame;
    GUILayout& m_layout;
    std::shared_ptr<const CAchievementEntity> m_achievement;
    std::unique_ptr<SpritePlayer> m_icon;
    std::unique_ptr<SpritePlayer> m_reward;
    std::string m_rewardFile;
    int m_rewardAnimation = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int m_progress = 0;
    int m_target = 0;
    int m_buttonPressed = 0;
    int m_pressZone = -1;
    std::shared_ptr<const CTemplateEntity> m_rewardItem;
    bool m_completed = false;
};

}  // namespace game
