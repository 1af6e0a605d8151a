#pragma once
// The plain daily-reward window on layout 7: the title, the five days of the
// current series in their boxes (a day's number, its reward icons and, for
// a day reached, a mark), and an OK button that closes it. It reads the
// profile's daily rewards when shown. PlainDailyRewardWindow is the
// session's answer: it owns the one window and puts it on the window stack.
// Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "game/contracts/DailyRewardWindow.h"
#include "game/gui/Gui.h"

class CDailyRewardsDaysTemplateEntity;

namespace game {

class SpritePlayer;

class CDailyRewardsPlainGui : public CGui {
public:
    static constexpr int kLayout = 7;
    static constexpr int kOrder = 5;
    static constexpr int kDays = 5;
    // Layout elements.
    static constexpr int kTitle = 23, kOkCaption = 48, kFirstDayLabel = 27, kFirstDayBox = 51, kOkZone = 56;
    // Animations of the reward icons' sprite.
    static constexpr int kCoinAnim = 2, kRubyAnim = 26, kEnergyAnim = 11, kExperienceAnim = 5;
    static constexpr std::uint32_t kDayColour = 0xFFE8D8A8u, kReachedColour = 0xFFA8D890u,
                                   kTodayColour = 0xFFF8C040u, kPanelColour = 0xE0503018u;

    CDailyRewardsPlainGui();
    ~CDailyRewardsPlainGui() override;

    // Reads the series again: the days' icons, the current day.
    void Refresh();
    int GetCurrentDay() const { return m_currentDay; }
    int GetIconCount(int day) const;

    void RenderBackground() override;
    void RenderOverlay() override;
    void Update(int elapsedMs) override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    void AddStatIcon(int day, int kind);

    std::array<std::vector<std::unique_ptr<SpritePlayer>>, kDays> m_icons;
    int m_currentDay = 0;
    bool m_collected = false;
};

class PlainDailyRewardWindow final : public IDailyRewardWindow {
public:
    PlainDailyRewardWindow();
    ~PlainDailyRewardWindow() override;
    // Makes the window when the layouts exist, refreshed, onto the stack.
    void Show() override;
    bool IsShown() const override;
    // Takes the window off the stack and deletes it (before the layouts go).
    void Release();
    CDailyRewardsPlainGui* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CDailyRewardsPlainGui> m_window;
};

}  // namespace game
