#pragma once
// The downloaded quests on screen. Their windows share the layouts, the
// drawing and the steps of the quest windows where those are the same:
// - CExtQuestAcceptPopupGui (layout 73): the offer. However it goes (accept,
//   not now, torn down), the quest counts as accepted afterwards. Accepting
//   reports "start_mission" {"mission": the quest's tracking id}, refreshes
//   the quest strip, opens the details and saves.
// - CExternalQuestPopupGui (layout 74): the details of an accepted quest: its
//   one task with the downloaded picture, a ruby skip that finishes the quest
//   at once, a help that opens the promoted game's store page, the rewards.
// - CExtQuestCompletePopupGui (layout 71): the celebration of a paid quest;
//   leaving the window stack, however, completes the quest once.
// Each names its quest by id and asks the manager for it: a window whose
// quest went closes (the details) or shows what it read when it opened.
// ExternalQuestScreens answers the session's downloaded-quest screens.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/application/QuestAcceptPopupGui.h"
#include "game/application/QuestCompletePopupGui.h"
#include "game/application/QuestScreenParts.h"
#include "game/application/QuestScreenServices.h"
#include "game/contracts/ExternalQuestScreens.h"
#include "game/gui/Gui.h"

class CExternalQuestEntity;

namespace game {

class SpritePlayer;

// The stored quest of the id; null when the manager holds none.
const CExternalQuestEntity* FindDownloadedQuest(const std::string& questId);

class CExtQuestAcceptPopupGui : public CQuestAcceptPopupGui {
public:
    // Made and put on the window stack; the caller's (off the stack before
    // it is deleted). Null for a quest the manager does not hold.
    static std::unique_ptr<CExtQuestAcceptPopupGui> Open(const QuestScreenServices& services,
                                                         const std::string& questId, Callback onDone,
                                                         bool opaque);
    CExtQuestAcceptPopupGui(const QuestScreenServices& services, const CExternalQuestEntity& quest,
                            Callback onDone, bool opaque);
    // The quest counts as accepted.
    ~CExtQuestAcceptPopupGui() override;

    void Accept() override;
    void NotNow() override;
    void OnButtonClicked(int element) override;
    // The "start_mission" data: the tracking id as a JSON number.
    static std::string MissionJson(int trackingId);
    const std::string& GetQuestKey() const { return m_questId; }

protected:
    std::string GetTitleText() const override { return m_title; }
    std::string GetIntroText() const override { return m_intro; }

private:
    void MarkAccepted() const;

    std::string m_questId;
    std::string m_title;
    std::string m_intro;
};

class CExternalQuestPopupGui : public CGui {
public:
    using Callback = std::function<void()>;
    static constexpr int kLayout = 74;
    static constexpr int kRows = 3;
    static constexpr int kBackground = 0, kBackgroundFrame = 84, kShorterFrame = 82;
    static constexpr int kOkZone = 49, kPortraitArea = 57, kGiverArt = 20;
    static constexpr int kQuestName = 27, kRewardsTitle = 28, kDescription = 29, kOkCaption = 45;
    static constexpr int kMovedDown[4] = {49, 6, 7, 45};
    static constexpr int kPlaceholder = 3, kFirstRowArt = 17, kRuby = 10;
    static constexpr int kTaskText = 30, kProgress = 31, kPrice = 32, kUnlock = 33, kHelpCaption = 46;
    static constexpr int kSkipZone[kRows] = {50, 51, 52};
    static constexpr int kHelpZone[kRows] = {53, 54, 55};
    static constexpr int kRowArt[2][3] = {{4, 13, 18}, {5, 16, 19}};
    static constexpr int kRowTexts[2][2] = {{34, 35}, {39, 40}};
    static constexpr int kRewardAmount[kRows] = {42, 43, 44};
    static constexpr int kRewardSlot[kRows] = {58, 59, 60};
    static constexpr int kSkipEvent = 14103;
    static constexpr int kSkipEventKind = 38588;

    // Opens the window of the quest (the stack's) and fills its rewards; null
    // for a quest the manager does not hold.
    static CExternalQuestPopupGui* Open(const QuestScreenServices& services, const std::string& questId,
                                        Callback onClose);
    CExternalQuestPopupGui(const QuestScreenServices& services, const std::string& questId, Callback onClose);
    ~CExternalQuestPopupGui() override;

    // Pays the skip price in rubies and finishes the quest; without the
    // rubies, the not-enough-money popup and nothing paid.
    void Skip();
    // Clears every guidance mark, opens the promoted game's store page and closes.
    void Help();
    void CloseWindow();

    const std::string& GetQuestKey() const { return m_questId; }
    const QuestRewardRow& GetRewards() const { return m_rewards; }
    bool HasPortrait() const { return m_giver.portrait != nullptr; }
    const SpritePlayer* GetTaskIcon() const { return m_taskIcon.get(); }

    void Show() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    void SetupRewards();
    void UpdateTaskRow();
    void CloseByOk();

    QuestScreenServices m_services;
    std::string m_questId;
    Callback m_onClose;
    QuestRewardRow m_rewards;
    QuestGiverLook m_giver;
    std::unique_ptr<SpritePlayer> m_taskIcon;
    bool m_firstUpdateDone = false;
    int m_showCount = 0;
};

class CExtQuestCompletePopupGui : public CQuestCompletePopupGui {
public:
    static std::unique_ptr<CExtQuestCompletePopupGui> Open(const QuestScreenServices& services,
                                                           const std::string& questId, Callback onDone,
                                                           bool opaque);
    CExtQuestCompletePopupGui(const QuestScreenServices& services, const CExternalQuestEntity& quest,
                              Callback onDone, bool opaque);

    // The details window goes, then the done callback, then the close.
    void Continue() override;
    // Completes the quest, once.
    void OnClose() override;
    const std::string& GetQuestKey() const { return m_questId; }

protected:
    std::string GetTitleText() const override { return m_title; }
    std::string GetClosingText() const override { return m_closing; }

private:
    std::string m_questId;
    std::string m_title;
    std::string m_closing;
    bool m_completed = false;
};

// The session's downloaded-quest screens: givers on the own town, the
// quest strip (through `refreshSideWindow`), the offer, the details and the
// congratulation over the current state.
class ExternalQuestScreens final : public IExternalQuestScreens {
public:
    ExternalQuestScreens(std::function<QuestScreenServices()> services,
                         std::function<void()> refreshSideWindow);

    bool CanPlaceGiver(const std::string& questId) const override;
    void CreateGiver(const CExternalQuestEntity& quest) override;
    void RemoveGivers(const std::string& questId) override;
    void UpdateGiver(const CExternalQuestEntity& quest) override;
    void RefreshSideWindow() override;
    bool HasCurrentState() const override;
    void PushCongratulations(const CExternalQuestEntity& quest, const std::string& text) override;
    void OpenQuest(const std::string& questId) override;

private:
    std::function<QuestScreenServices()> m_services;
    std::function<void()> m_refreshSideWindow;
};

}  // namespace game
