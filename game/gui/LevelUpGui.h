#pragma once
// CLevelUpGui: the full-screen popup of a new player level (layout 34): the
// level, up to two of its rewards (coins, rubies, energy), up to three items
// the level unlocks, six butterflies over turning rays, a continue button
// and, unless child protection limits it, a share button with the social
// networks' bubble. Making it pays the level's rewards to the profile and
// sends the level-up tracking event. The level-up sound pauses the music
// until it ends. The window never closes itself: its owner (the level-up
// state) takes it off the window stack and deletes it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/gui/Celebration.h"
#include "game/gui/Gui.h"

class CLevelUpInfoEntity;
class CTemplateEntity;

namespace game {

class IShareBubble;
class SpritePlayer;

class CLevelUpGui : public CGui {
public:
    static constexpr int kLayout = 34;
    static constexpr int kOrder = 5;
    static constexpr int kMaxUnlocked = 3, kMaxRewards = 2, kButterflies = CelebrationButterflies::kCount;
    // Layout elements.
    static constexpr int kContinueArt = 2, kShareArt = 4, kLoneContinueArt = 6, kTitle = 8, kBody = 9,
                         kRewardsHeading = 10, kRewardText0 = 11, kRewardText1 = 12, kUnlockedHeading = 13,
                         kShareCaption = 14, kContinueCaption = 15, kLoneContinueCaption = 16,
                         kContinueZone = 17, kShareZone = 18, kLoneContinueZone = 19, kRewardIcon0 = 20,
                         kRewardIcon1 = 21, kUnlockedIcon0 = 22;
    // Animations of the jumping-icons sprite.
    static constexpr int kCoinAnim = 2, kRubyAnim = 26, kEnergyAnim = 11;
    static constexpr int kLevelUpEvent = 13045;
    static constexpr int kShareMessage = 790;
    static constexpr const char* kLevelUpSound = "sfx_cmn_level_up.mpc";

    // Pays the level's rewards and sends the tracking event.
    CLevelUpGui(int level, std::string titleKey, std::string bodyKey, std::function<void()> onContinue);
    // The music resumes when the sound still held it.
    ~CLevelUpGui() override;

    // How many items the level unlocks (two shift the icons to the middle).
    void SetUnlockedCount(int count);
    // The item's icon in slot `slot` (0 to 2), fitted into element
    // `baseElement` + slot.
    void AddUnlockedItem(const CTemplateEntity& item, int slot, int baseElement);

    int GetLevel() const { return m_level; }
    int GetUnlockedCount() const { return m_unlockedCount; }
    int GetRewardCount() const { return m_rewardCount; }
    // The amount text and icon animation of a shown reward slot; empty and -1
    // for an empty slot.
    const std::string& GetRewardText(int slot) const { return m_rewardTexts[static_cast<std::size_t>(slot)]; }
    int GetRewardAnimation(int slot) const;
    float GetRewardOffset() const { return m_rewardOffset; }
    float GetUnlockedOffset() const { return m_unlockedOffset; }
    const SpritePlayer* GetUnlockedIcon(int slot) const {
        return m_unlockedIcons[static_cast<std::size_t>(slot)].get();
    }
    const SpritePlayer& GetButterfly(int i) const { return m_butterflies->Get(i); }
    std::uint8_t GetButterflyAlpha(int i) const { return m_butterflies->GetAlpha(i); }
    bool IsSharingLimited() const { return m_sharingLimited; }
    bool IsMusicPaused() const { return m_fanfare.IsMusicPaused(); }
    IShareBubble* GetShareBubble() const { return m_shareBubble.get(); }

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    void AddReward(int animation, std::string text);
    void PayRewards();

    int m_level;
    std::string m_titleKey;
    std::string m_bodyKey;
    std::function<void()> m_onContinue;
    const CLevelUpInfoEntity* m_levelEntry = nullptr;
    std::array<std::unique_ptr<SpritePlayer>, kMaxUnlocked> m_unlockedIcons;
    std::array<std::unique_ptr<SpritePlayer>, kMaxRewards> m_rewardIcons;
    std::array<std::string, kMaxRewards> m_rewardTexts;
    std::array<int, kMaxRewards> m_rewardAnims{-1, -1};
    std::unique_ptr<CelebrationButterflies> m_butterflies;
    CelebrationFanfare m_fanfare;
    std::unique_ptr<IShareBubble> m_shareBubble;
    int m_shownRewards = 0;
    int m_rewardCount = 0;
    int m_unlockedCount = 0;
    float m_unlockedOffset = 0.0f;
    float m_rewardOffset = 0.0f;
    bool m_sharingLimited = false;
    std::uint64_t m_clockMs = 0;
};

}  // namespace game
