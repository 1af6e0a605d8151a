#pragma once
// CQuestManager: the player's quests. It keeps the state of every available
// quest (task progress, how often each quest was completed, which quests
// are active and which wait for a free place), advances tasks through its
// one event hook, completes quests and pays their rewards, makes quests
// available by their conditions, saves all of it in the "questdata" block
// and switches the guidance highlights of the tutorial quests.
//
// Quest data comes from the quest, task, condition and element-reward
// tables (QuestTables.h). What it asks of the screens goes through
// IQuestHost, of the shop through the session's market entries and the
// price table (game/prices); a null service keeps its null form.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/QuestEvents.h"
#include "game/contracts/TutorialTarget.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

class CQuestStatusEntity;
class CQuestTemplateEntity;
class CConditionTemplateEntity;
class CTaskTemplateEntity;

namespace game {
class IQuestHost;
class IQuestProgress;
class ITrackingServices;
struct Session;
}  // namespace game

class CQuestManager : public Singleton<CQuestManager>,
                      public game::IQuestEvents,
                      public game::ITutorialTarget {
public:
    static constexpr int kMenuFlags = 5;
    static constexpr int32_t kHighlightTimeMs = 8000;
    static constexpr int kRubyQuestLimit = 2;
    static constexpr int kOtherQuestLimit = 3;

    struct Services {
        game::IQuestHost* host = nullptr;
        game::ITrackingServices* tracking = nullptr;
        // The contracts of the running game (not owned); null: the null session.
        game::Session* session = nullptr;
    };

    // Sets the quest clock (again when given the services) and resets; the
    // session reaches its event hook and tutorial target through
    // QuestAnswers.h. The block file lives in the user folder.
    CQuestManager();
    ~CQuestManager() override;
    CQuestManager(const CQuestManager&) = delete;
    CQuestManager& operator=(const CQuestManager&) = delete;

    void SetServices(const Services& services);
    // The screens' answers (the null form without services).
    game::IQuestHost& GetHost() const { return Host(); }
    // What the player profile calls (reset, availability), as its seam.
    game::IQuestProgress& GetProgressSeam() { return *m_progressSeam; }

    // Events and completion.
    void NotifyEvent(int kind, int objectId, int value) override;
    bool IsQuestActive(int questId) const override;
    // The guidance of task 440 raises the first menu flag.
    bool IsFirstQuestSlotFlagged() const override { return GetMenuHighlight(0); }
    // The slot flags are the first four menu flags.
    void SetQuestSlotIndicator(int slot, bool on) override {
        if (slot >= 0 && slot < 4) SetMenuHighlight(slot, on);
    }
    // A saved status exists only until completion: open means saved and active.
    bool GetOpenQuestProgress(int questId, int& firstTask) const override;
    bool HasQuestStatus(int questId) const override { return m_statuses.contains(questId); }
    // True when the quest was completed now.
    bool CompleteQuestIfDone(int questId, bool silent);
    void CompleteFinishedQuests();
    // Null when the quest is not available.
    CQuestStatusEntity* FindQuestStatus(int questId);
    bool AreAllTasksDone(int questId);
    bool IsQuestInProgress(int questId);
    int32_t GetCompletionCount(int questId) const;
    // Rubies to skip the task at `taskIndex`; 0 without task, status or target.
    int32_t GetTaskSkipPrice(const CQuestTemplateEntity& quest, int taskIndex) const;
    // The index-th entry of the reward list: (reward kind, amount).
    std::pair<int32_t, int32_t> GetRewardEntry(const CQuestTemplateEntity& quest, int index) const;
    // Coins, rubies, mana, experience and the element reward, once per completion.
    void GrantRewards(const CQuestTemplateEntity& quest);

    // Availability and activation.
    void UpdateAvailableQuests(bool restoring);
    void StartQuest(int questId, bool restoring);
    bool TryActivate(const CQuestTemplateEntity& quest);
    void RemoveActiveQuest(int questId);
    // The accepted quest joins the active list unless it is there (outside
    // the per-class limits: it was offered already); the side bar refreshes.
    void AcceptQuest(int questId);
    void RetryWaitingQuests();
    bool CheckConditions(const CQuestTemplateEntity& quest);
    bool CheckCondition(const CConditionTemplateEntity& condition);
    bool AreQuestItemsInMarket(const CQuestTemplateEntity& quest);
    bool HasRubyTask(const CQuestTemplateEntity& quest);
    bool IsRubyTask(const CTaskTemplateEntity& task);
    bool IsRubyItem(int templateId) const;
    bool HasLevelCondition(const CQuestTemplateEntity& quest) const;
    void RecountQuestFromMap(int questId, bool silent);
    void RecountAllQuestsFromMap();
    void ValidateStatuses();
    const std::vector<int32_t>& GetActiveQuests() const { return m_active; }
    const std::vector<int32_t>& GetWaitingQuests() const { return m_waiting; }
    int32_t GetActiveRubyCount() const { return m_activeRuby; }
    int32_t GetActiveOtherCount() const { return m_activeOther; }
    const std::map<int32_t, std::unique_ptr<CQuestStatusEntity>>& GetStatuses() const { return m_statuses; }

    // Quest time, in game seconds.
    void AccumulateQuestTime();
    void ResetQuestClock();
    float GetQuestTime(int questId) const;

    // The "questdata" block. Save writes nothing before Load; false when the
    // block could not be written (the previous file stays).
    bool Save();
    // The block's file for a set written elsewhere (the player's save);
    // nothing before Load; false when it cannot be made. Clears the pending save.
    bool AddSaveFile(std::vector<kesto::stream::FileContent>& files);
    void Load();
    bool IsLoaded() const { return m_loaded; }
    void Reset();
    void RefreshSideGui();
    // Events and completions ask for a save; the frame's end writes it once.
    void RequestSave();
    bool IsSavePending() const { return m_savePending; }
    void FlushPendingSave();
    std::string GetBlockPath() const;

    // Guidance highlights.
    void HighlightTask(int id, bool on);
    void ClearTaskHighlights();
    void SetMenuHighlight(int index, bool on);
    bool GetMenuHighlight(int index) const;
    void RefreshQuestSlotIndicator();
    void ClearMenuHighlight(int index);
    // "STR_UI_CLICK_EMPTY_PLOT" for id 463, null otherwise.
    static const char* GetTaskHintText(int id);

    // game::ITutorialTarget
    bool HasQuestManager() const override { return true; }
    int GetTutorialLayout() const override { return m_targetLayout; }
    int GetTutorialElement() const override { return m_targetElement; }

private:
    game::IQuestHost& Host() const;
    game::Session& GetSession() const;
    void SendEvent(int id, const std::vector<int64_t>& values) const;
    // The guidance marks a finished task or quest clears; a task's status
    // gets the highlight time when given.
    void ClearGuidanceMarks(CQuestStatusEntity* status);
    // Applies one event to the quest's matching tasks; `changed` is set
    // when one advanced.
    void AdvanceTasks(const CQuestTemplateEntity& quest, CQuestStatusEntity& status, int kind, int objectId,
                      int value, bool& changed);
    // Whether every task, condition and element reward the quest names has
    // a template; logs the quest once when not.
    bool HasAllTemplates(const CQuestTemplateEntity& quest);
    void TaskTrackingValues(const CQuestTemplateEntity& quest, int64_t out[3]) const;
    void ResetTarget();

    // The limit a quest was counted against when it became active.
    enum class ActiveClass { kUnlimited, kRuby, kOther };

    std::map<int32_t, int32_t> m_completions;
    std::map<int32_t, std::unique_ptr<CQuestStatusEntity>> m_statuses;
    std::map<int32_t, std::string> m_sessions;
    std::vector<int32_t> m_active;
    std::vector<int32_t> m_waiting;
    std::map<int32_t, ActiveClass> m_activeClass;
    int32_t m_activeRuby = 0;
    int32_t m_activeOther = 0;
    uint8_t m_menuFlags[kMenuFlags] = {};
    bool m_loaded = false;
    int32_t m_targetElement = -1;
    int32_t m_targetLayout = -1;
    int64_t m_questClock = 0;
    bool m_savePending = false;
    int m_videoCamera = -1;  // -1 not asked yet
    std::set<int32_t> m_reportedBroken;
    Services m_services;
    std::unique_ptr<game::IQuestProgress> m_progressSeam;
};

// The pet photo screen's reports: a photo shared (kind 28) and a photo
// saved (kind 34), object -1, value 1, to the quest manager when it exists.
void ReportPhotoSharedToQuests();
void ReportPhotoSavedToQuests();
