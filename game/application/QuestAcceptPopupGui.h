#pragma once
// CQuestAcceptPopupGui: the popup in which a quest's giver offers a quest
// the player has not seen yet (layout 73): the giver's portrait, the quest's
// name, its introduction text, accept and not now. Accepting reports the
// mission's start, keeps the quest among the accepted ones, opens its
// details window and saves; when the quest's shop items are no longer sold
// it asks to drop the quest instead and stays open. However it goes, the
// quest counts as seen once the popup is gone. The quest pretext state owns
// it. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/application/QuestScreenParts.h"
#include "game/application/QuestScreenServices.h"
#include "game/gui/Gui.h"

class CQuestTemplateEntity;

namespace game {

class CQuestAcceptPopupGui : public CGui {
public:
    using Callback = std::function<void()>;
    static constexpr int kLayout = 73;
    static constexpr int kOrder = 4;
    static constexpr int kText = 6, kQuestName = 7, kAcceptCaption = 8, kNotNowCaption = 9;
    static constexpr int kAcceptZone = 10, kNotNowZone = 11, kPortraitArea = 12;
    static constexpr const char* kPointcut = "start_mission";

    // Makes the popup, the caller's (Close takes it off the stack), and puts
    // it on the window stack. Null without the quest's template.
    static std::unique_ptr<CQuestAcceptPopupGui> Show(const QuestScreenServices& services, int questId,
                                                      std::string textKey, Callback onDone, bool opaque);

    CQuestAcceptPopupGui(const QuestScreenServices& services, std::shared_ptr<CQuestTemplateEntity> quest,
                         std::string textKey, Callback onDone, bool opaque);
    // Marks the quest seen (and the HUD's quest slot refreshed) when it was not.
    ~CQuestAcceptPopupGui() override;

    virtual void Accept();
    virtual void NotNow();
    // The "start_mission" data: the quest's tracking id as a JSON string.
    static std::string MissionJson(int trackingId);

    int GetQuestId() const;
    bool HasPortrait() const { return m_giver.portrait != nullptr; }

    void Show() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

protected:
    // The popup of another kind of quest: the giver's look, no quest template.
    CQuestAcceptPopupGui(const QuestScreenServices& services, QuestGiverLook giver, Callback onDone,
                         bool opaque);
    // The texts it shows: the quest's name and the introduction.
    virtual std::string GetTitleText() const;
    virtual std::string GetIntroText() const;
    // Closes, then runs the done callback.
    void CloseAndReport();
    const QuestScreenServices& GetServices() const { return m_services; }

private:
    QuestScreenServices m_services;
    std::shared_ptr<CQuestTemplateEntity> m_quest;
    std::string m_textKey;
    Callback m_onDone;
    QuestGiverLook m_giver;
};

}  // namespace game
