#pragma once
// CQuestCompletePopupGui: the celebration of a finished quest (layout 71)
// over turning light rays with six fluttering butterflies: the giver's
// portrait, "quest complete" with the quest's name, the quest's closing
// text, its rewards (the quest manager granted them at completion; the
// popup shows them), a share button (none under child protection) and
// continue. While it is up the town map is not drawn, the map's effects and
// the flying icons are hidden and the music pauses until the accomplishment
// sound has ended. Continue reports the mission's end; leaving the stack
// drops the quest if it is still active. The quest congratulation state
// owns it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "game/application/QuestScreenParts.h"
#include "game/application/QuestScreenServices.h"
#include "game/gui/Gui.h"

class CQuestTemplateEntity;

namespace game {

class IShareBubble;

class CQuestCompletePopupGui : public CGui {
public:
    using Callback = std::function<void()>;
    // One layout serves phones and tablets.
    static constexpr int kPhoneLayout = 71;
    static constexpr int kTabletLayout = 71;
    static constexpr int kLayout = kPhoneLayout;
    static constexpr int kOrder = 5;
    static constexpr int kShareArt[2] = {2, 4};
    static constexpr int kLoneContinueArt = 6;
    static constexpr int kText = 8, kQuestName = 9, kTitle = 10, kShareCaption = 11, kContinueCaption = 12;
    static constexpr int kRewardsTitle = 13, kLoneContinueCaption = 17;
    static constexpr int kRewardAmount[QuestRewardRow::kSlots] = {14, 15, 16};
    static constexpr int kShareZone = 18, kContinueZone = 19, kLoneContinueZone = 20, kPortraitArea = 21;
    static constexpr int kRewardSlot[QuestRewardRow::kSlots] = {22, 23, 24};
    static constexpr int kButterflies = 6;
    static constexpr const char* kPointcut = "finish_mission";
    static constexpr const char* kAccomplishSound = "sfx_cmn_accomplish_quest.mpc";
    static constexpr const char* kButterflySprite = "ui/butterfly.bsprite";
    // The texts sit this much higher in Russian on screens that are not high resolution.
    static constexpr float kRussianLift = 9.0f;

    // Makes the popup, the caller's (Close takes it off the stack), and puts
    // it on the window stack. Null without the quest's template.
    // Chooses the layout of the popups made from now on for the screen
    // class (the game's screen set-up); the phone's until then.
    static void SetScreenLayout(bool tablet);
    static int GetScreenLayout();

    static std::unique_ptr<CQuestCompletePopupGui> Show(const QuestScreenServices& services, int questId,
                                                        Callback onDone, bool opaque);

    CQuestCompletePopupGui(const QuestScreenServices& services, std::shared_ptr<CQuestTemplateEntity> quest,
                           Callback onDone, bool opaque);
    // Resumes the music if it still waits for the sound; the share bubble goes.
    ~CQuestCompletePopupGui() override;

    // `onDone`, then "finish_mission", then the close.
    virtual void Continue();
    // The share bubble on the stack, or off it when it is there.
    void ToggleShareBubble();
    // The "finish_mission" data: the tracking id as a JSON string and success.
    static std::string MissionJson(int trackingId);

    int GetQuestId() const;
    bool IsSharingLimited() const { return m_sharingLimited; }
    bool IsMusicPaused() const { return m_musicPaused; }
    bool HasPortrait() const { return m_giver.portrait != nullptr; }
    const QuestRewardRow& GetRewards() const { return m_rewards; }
    const SpritePlayer* GetButterfly(int index) const;
    std::uint8_t GetButterflyAlpha(int index) const {
        return m_butterflyAlpha[static_cast<std::size_t>(index)];
    }
    IShareBubble* GetShareBubble() const { return m_shareBubble.get(); }

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

protected:
    // The popup of another kind of quest: its giver's look, rewards and share
    // message id; no quest template.
    CQuestCompletePopupGui(const QuestScreenServices& services, QuestGiverLook giver,
                           const QuestRewardAmounts& rewards, int shareMessage, Callback onDone, bool opaque);
    // The quest's name and its closing text.
    virtual std::string GetTitleText() const;
    virtual std::string GetClosingText() const;
    // What leaving the stack undoes: the flying icons and map effects shown
    // again, the share bubble off the stack.
    void RestoreScreen();
    void RunDone() const {
        if (m_onDone) m_onDone();
    }
    const QuestScreenServices& GetServices() const { return m_services; }

private:
    // Butterfly `index` at a new random place with a random start.
    void PlaceButterfly(int index);
    void ResumeMusic();

    static inline int s_layout = kPhoneLayout;

    QuestScreenServices m_services;
    std::shared_ptr<CQuestTemplateEntity> m_quest;
    Callback m_onDone;
    std::array<std::unique_ptr<SpritePlayer>, kButterflies> m_butterflies;
    std::array<std::uint8_t, kButterflies> m_butterflyAlpha = {};
    QuestGiverLook m_giver;
    QuestRewardRow m_rewards;
    int m_accomplishSound = -1;
    bool m_musicPaused = false;
    std::unique_ptr<IShareBubble> m_shareBubble;
    bool m_sharingLimited = false;
};

}  // namespace game
