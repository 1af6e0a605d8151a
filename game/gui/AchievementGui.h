#pragma once
// The achievement windows: CAchievementUnlockedGui, the popup of a level
// just reached (layout 1: over turning rays the achievement's icon, name
// and description, the level's reward, share and continue, and a banner
// that slides in at the top while the shell's trophy notice has finished),
// which credits the reward as it is made and plays the jingle with the
// music paused; and CAchievementProgressGui, the small banner (layout 0)
// that slides in at a screen edge with the progress towards the next level
// and closes itself. AchievementWindows() is the session's answer that opens
// them. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/AchievementWindows.h"
#include "game/gui/Gui.h"
#include "master_libs/Kesto/core/Vector.h"

class CAchievementEntity;
class CAchievementSaveEntity;

namespace game {

class CProgressBar;
class IShareBubble;
class SpritePlayer;
struct Session;

class CAchievementUnlockedGui : public CGui {
public:
    static constexpr int kLayout = 1;
    static constexpr int kOrder = 5;
    static constexpr int kKissSlot = 27;
    static constexpr int kProductionIconsSlot = 34;
    // Layout elements.
    static constexpr int kDescription = 9, kName = 10, kRewardHeading = 11, kShareCaption = 12,
                         kContinueCaption = 13, kContinueZone = 21, kShareZone = 22, kIconRect = 23,
                         kMoneyIconRect = 24, kItemIconRect = 25;
    static constexpr std::array<int, 3> kAmountElements = {15, 14, 16};
    // The banner's background, label, name and size reference: tablet, other screens.
    static constexpr std::array<int, 4> kTabletBanner = {7, 17, 18, 27};
    static constexpr std::array<int, 4> kPhoneBanner = {8, 19, 20, 28};
    static constexpr int kBannerInMs = 500;
    static constexpr int kBannerOutMs = 3500;
    static constexpr float kBannerDrop = 20.0f;

    // Made and added to the window stack (which deletes it once closed).
    static CAchievementUnlockedGui* Open(Session& session, CAchievementSaveEntity& entry,
                                         std::function<void()> onContinue, bool opaque);
    // Credits the reward of the highest level the entry's progress reached.
    CAchievementUnlockedGui(Session& session, CAchievementSaveEntity& entry, std::function<void()> onContinue,
                            bool opaque);
    ~CAchievementUnlockedGui() override;

    // The jingle, with the music paused; the ad banner hidden.
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

    // 1-based level shown (0: none reached), its reward and whether the
    // level's item is shown beside it.
    int GetReached() const { return m_reached; }
    int GetRewardKind() const { return m_rewardKind; }
    int GetRewardAmount() const { return m_amounts[0]; }
    bool HasItemReward() const { return m_sprites.size() > 1; }
    float GetRewardOffsetX() const { return m_rewardOffsetX; }
    const SpritePlayer* GetRewardSprite(int index) const;
    bool IsJinglePlaying() const { return m_jinglePlaying; }
    const kesto::core::Vector2f& GetBannerPosition() const { return m_bannerPosition; }
    const kesto::core::Vector2f& GetBannerStart() const { return m_bannerStart; }
    int GetBannerTimer() const { return m_bannerTimer; }
    // The banner's elements in use (background, label, name, size reference).
    const std::array<int, 4>& GetBannerElements() const { return m_banner; }
    IShareBubble* GetShareBubble() const { return m_shareBubble.get(); }

private:
    void SetUp();
    void MoveBanner();
    void CloseAndContinue();

    Session& m_session;
    std::function<void()> m_onContinue;
    CAchievementSaveEntity& m_entry;
    std::shared_ptr<CAchievementEntity> m_achievement;
    int m_jingle = -1;
    bool m_jinglePlaying = false;
    std::unique_ptr<SpritePlayer> m_icon;
    std::vector<std::unique_ptr<SpritePlayer>> m_sprites;
    std::string m_description;
    std::string m_name;
    std::array<int, 3> m_amounts = {-1, -1, -1};
    int m_reached = 0;
    int m_rewardKind = 0;
    float m_rewardOffsetX = 0.0f;
    std::unique_ptr<IShareBubble> m_shareBubble;
    int m_bannerTimer = 0;
    kesto::core::Vector2f m_bannerPosition;
    kesto::core::Vector2f m_labelOffset;
    kesto::core::Vector2f m_nameOffset;
    kesto::core::Vector2f m_bannerSlide;
    kesto::core::Vector2f m_bannerStart;
    std::array<int, 4> m_banner = kPhoneBanner;
};

class CAchievementProgressGui : public CGui {
public:
    static constexpr int kLayout = 0;
    static constexpr int kOrder = 4;
    static constexpr int kSlideMs = 500;
    // Layout elements.
    static constexpr int kName = 1, kLabel = 2, kCount = 3, kIconRect = 4, kHeight = 5, kBar = 6;

    // Starts at `start` (screen pixels), half its height beyond it, and
    // slides by its height in `direction` (1 down, -1 up) over 500 ms; closes
    // `displayMs` after the slide.
    CAchievementProgressGui(const Session& session, CAchievementSaveEntity& entry,
                            kesto::core::Vector2f start, int displayMs, int direction);
    ~CAchievementProgressGui() override;

    void Update(int elapsedMs) override;
    void RenderBackground() override {}
    void RenderOverlay() override;

    // Layout units.
    const kesto::core::Vector2f& GetPosition() const { return m_position; }
    const kesto::core::Vector2f& GetSlideStart() const { return m_slideStart; }
    const kesto::core::Vector2f& GetSlide() const { return m_slide; }
    int GetTarget() const { return m_target; }
    const std::string& GetCountText() const { return m_count; }
    const CProgressBar& GetBar() const { return *m_bar; }

private:
    kesto::core::Vector2f m_position;
    CAchievementSaveEntity& m_entry;
    std::shared_ptr<CAchievementEntity> m_achievement;
    int m_direction;
    int m_elapsed = 0;
    int m_displayMs;
    kesto::core::Vector2f m_slide;
    kesto::core::Vector2f m_slideStart;
    std::unique_ptr<SpritePlayer> m_icon;
    std::string m_name;
    std::string m_label;
    std::string m_count;
    std::unique_ptr<CProgressBar> m_bar;
    kesto::core::Vector2f m_barOffset;
    int m_target = 0;
};

// The session's achievement windows: they open over whatever the window
// stack shows, the stack deleting each once it leaves.
IAchievementWindows& AchievementWindows();

}  // namespace game
