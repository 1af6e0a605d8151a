#pragma once
// CQuestPopupGui: the details window of one active quest (layout 74): the
// giver's portrait, the quest's name and description, up to three task rows
// with their progress, a ruby price to skip each unfinished task, a help
// button per task that leads to where the task is done, and up to three
// rewards. Every frame the rows follow the live quest status; the window
// finishes by itself when the status goes. Closed windows are the stack's.
// Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/application/QuestScreenParts.h"
#include "game/application/QuestScreenServices.h"
#include "game/gui/Gui.h"

class CQuestTemplateEntity;
class CTaskTemplateEntity;

namespace game {

class IGameHost;
class SpritePlayer;

// The popup text of a quest whose shop items are no longer sold.
inline constexpr const char* kMissedTrainText = "STR_MISSED_DA_TRAIN";
// Pushes that popup over the current state; its OK drops the quest.
void AskToDropMissedQuest(IGameHost& host, int questId);

class CQuestPopupGui : public CGui {
public:
    using Callback = std::function<void()>;
    static constexpr int kLayout = 74;
    static constexpr int kRows = 3;
    static constexpr int kBackground = 0, kOkZone = 49, kPortraitArea = 57;
    static constexpr int kQuestName = 27, kRewardsTitle = 28, kDescription = 29, kOkCaption = 45;
    static constexpr int kPlaceholder[kRows] = {3, 4, 5};
    static constexpr int kRuby[kRows] = {10, 13, 16};
    static constexpr int kDone[kRows] = {17, 18, 19};
    static constexpr int kTaskText[kRows] = {30, 34, 39};
    static constexpr int kProgress[kRows] = {31, 35, 40};
    static constexpr int kPrice[kRows] = {32, 36, 37};
    static constexpr int kUnlock[kRows] = {33, 38, 41};
    static constexpr int kRewardAmount[kRows] = {42, 43, 44};
    static constexpr int kHelpCaption[kRows] = {46, 47, 48};
    static constexpr int kSkipZone[kRows] = {50, 51, 52};
    static constexpr int kHelpZone[kRows] = {53, 54, 55};
    static constexpr int kRewardSlot[kRows] = {58, 59, 60};
    static constexpr int kSkipEvent = 14103;
    // Purchase origins the shop reports for a help's purchase.
    static constexpr int kHelpOrigin = 25085, kShopOrigin = 25084;
    // A plant task's help: the empty field it points at, or the shop to buy one.
    static constexpr int kFieldTemplate = 336;
    static constexpr int kFieldScrollMs = 2000;

    // Clears the quest's highlight time; unless `suppress`, opens the window
    // on the stack and fills its rewards. Null without a status or when
    // suppressed.
    static CQuestPopupGui* Show(const QuestScreenServices& services, int questId, Callback onClose,
                                bool suppress);

    CQuestPopupGui(const QuestScreenServices& services, int questId, Callback onClose, bool isNew);
    ~CQuestPopupGui() override;

    // "%d/%d" below a target of 100, else the whole percentage.
    static std::string ProgressText(int progress, int target);
    // The confirmed skip of row `row`'s task.
    void SkipTask(int row);
    // Shows the tutorial hint, turns the guide of the last helped task on,
    // marks the quest seen and closes the window.
    void Finish();
    void RequestSkip(int row);
    void Help(int row);

    int GetQuestId() const { return m_questId; }
    int GetTaskCount() const { return m_taskCount; }
    const std::string& GetProgressText(int row) const {
        return m_progressText[static_cast<std::size_t>(row)];
    }
    const std::string& GetRewardAmountText(int slot) const { return m_rewards.GetAmountText(slot); }
    int GetRewardCount() const { return m_rewards.GetCount(); }
    bool HasPortrait() const { return m_giver.portrait != nullptr; }
    bool HasMultipleRewards() const { return m_multipleRewards; }
    int GetGuidedTaskId() const { return m_guidedTaskId; }

    void Show() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    void SetupRewards();
    void RefreshTaskRow(int row, const CTaskTemplateEntity* task);
    void CloseByOk();
    // Pushes the shop on `itemId` over the current state.
    void Buy(int itemId, int origin);
    // The plant shop preselects `plant`; the first empty field on the town
    // map is marked and scrolled to, else the shop opens on the field.
    void GuideToPlant(int plant);

    QuestScreenServices m_services;
    int m_questId;
    int m_taskCount = 0;
    Callback m_onClose;
    std::shared_ptr<CQuestTemplateEntity> m_quest;
    std::array<std::string, kRows> m_progressText;
    QuestRewardRow m_rewards;
    bool m_rewardsTitleDirty = false;
    bool m_multipleRewards = false;
    bool m_isNew;
    bool m_firstUpdateDone = false;
    std::array<bool, kRows> m_rowHasTask = {};
    std::array<std::unique_ptr<SpritePlayer>, kRows> m_taskIcons;
    QuestGiverLook m_giver;
    int m_guidedTaskId = 0;
    int m_showCount = 0;
    bool m_finished = false;
};

}  // namespace game
