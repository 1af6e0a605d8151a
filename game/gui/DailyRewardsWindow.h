#pragma once
// CDailyRewardsGui: the daily-reward calendar on layout 7. Beside a random
// citizen's portrait it shows the five days of the current series: the
// days reached carry a mark and the reached text style, the day after
// today and the days beyond are labelled ahead, each day shows its reward
// name, icons and amount; today's message and icons head the window. It
// only shows what the profile's daily rewards decided; OK or the back key
// takes it off the window stack. DailyRewardCalendar is the session's
// answer: it owns the one window and puts it on the stack. Main thread only.
//
// SpriteIconServices: the entity icons' sprite services over the game's
// sprite players and the layout canvas's clip.

#include <memory>
#include <string>

#include "datarecords/entities/IconSprites.h"
#include "game/contracts/DailyRewardWindow.h"
#include "game/gui/Gui.h"

class CDailyRewardsDaysTemplateEntity;

namespace game {

class SpritePlayer;

class CDailyRewardsGui : public CGui {
public:
    static constexpr int kLayout = 7;
    static constexpr int kOrder = 4;
    static constexpr int kDays = 5;
    // The calendar's sprite sheet and the slot it is loaded into.
    static constexpr int kSpriteSlot = 40;
    static constexpr const char* kSpriteFile = "ui/daily_rewards_ui.bsprite";
    // Layout elements (d is a day 1 to 5).
    static constexpr int kPortraitCover = 12, kReachedMark = 13, kTitle = 23, kMessage = 24,
                         kRewardsCaption = 25, kTodayAmount = 26, kOkCaption = 48, kPortraitArea = 49,
                         kTodayArea = 50, kOkZone = 56;
    static constexpr int AheadLook(int d) { return 2 * d - 1; }
    static constexpr int ReachedLook(int d) { return 2 * d; }
    static constexpr int LaterCover(int d) { return 13 + d; }
    static constexpr int DayLabel(int d) { return 26 + d; }
    static constexpr int DayWord(int d) { return 29 + d; }
    static constexpr int DayNumber(int d) { return 32 + d; }
    static constexpr int RewardName(int d) { return 37 + d; }
    static constexpr int DayAmount(int d) { return 42 + d; }
    static constexpr int DayBox(int d) { return 50 + d; }
    // The text record words a reached day takes from day 1's label and name.
    static constexpr int kFirstStyleWord = 25, kLastStyleWord = 31;

    CDailyRewardsGui();
    ~CDailyRewardsGui() override;

    // The day the series reached when it was last shown (1 to 5; 0 before).
    int GetCurrentDay() const { return m_currentDay; }
    const SpritePlayer* GetPortrait() const { return m_portrait.get(); }

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

private:
    void SetUp();
    std::shared_ptr<CDailyRewardsDaysTemplateEntity> Day(int d) const;
    void ClearIcons();

    std::unique_ptr<SpritePlayer> m_portrait;
    int m_currentDay = 0;
    std::uint64_t m_clockMs = 0;
};

class DailyRewardCalendar final : public IDailyRewardWindow {
public:
    DailyRewardCalendar();
    ~DailyRewardCalendar() override;
    // Makes the window when the layouts exist, onto the stack.
    void Show() override;
    bool IsShown() const override;
    // Takes the window off the stack and deletes it (before the layouts go).
    void Release();
    CDailyRewardsGui* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CDailyRewardsGui> m_window;
};

class SpriteIconServices final : public IIconServices {
public:
    std::unique_ptr<IIconSprite> CreateLoopingIcon(const std::string& folder, const std::string& file,
                                                   int animation) override;
    float GetUIScale() const override;
    void ClipToRows(int top, int bottom) override;
    void ResetClip() override;
};

}  // namespace game
