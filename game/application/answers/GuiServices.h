#pragma once
// The windows' services the shell gave (or the null form), with the
// downloaded quests' calls answered by their manager and the quest-complete
// popup's layout chosen here.

#include <functional>
#include <utility>

#include "game/gui/GuiServices.h"

class DownloadedQuestGui final : public game::IGuiServices {
public:
    DownloadedQuestGui(std::function<game::IGuiServices&()> inner, std::function<bool()> inTownOrWorld)
        : m_inner(std::move(inner)), m_inTownOrWorld(std::move(inTownOrWorld)) {}
    void DestroyFlyingIconManager() override;
    void ClearFlyingIcons() override;
    void CreateNativePopupManager() override;
    void SetScreenLayouts(bool tablet) override;
    void StartExternalQuestDownloads(int quest) override;
    // The time away does not count as quest time; the active quests are
    // checked again, the player may have got their games meanwhile.
    void CatchUpExternalQuests(int quest) override;
    int GetGuidedItemId() const override;

private:
    std::function<game::IGuiServices&()> m_inner;
    std::function<bool()> m_inTownOrWorld;
};
