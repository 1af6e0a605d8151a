#include "game/contracts/TownHudServices.h"

namespace game {

namespace {

class NoHud : public ITownHudServices {
public:
    void OpenShop() override {}
    void TravelToWorldMap() override {}
    void OpenInventory(int) override {}
    void OpenEditTool() override {}
    void OpenCommunity() override {}
    void ShowOptionsWindow() override {}
    void EnterSection(const char*) override {}
    bool IsAccountBlocked() const override { return false; }
    void ShowBlockWarning() override {}
    bool HasNewContent() const override { return false; }
    bool HasNewInventoryItem() const override { return false; }
    void ClearNewInventoryItem() override {}
    bool IsPondGameReady() const override { return false; }
    int CountQuests() const override { return 0; }
    bool IsQuestListShown() const override { return false; }
    void ShowQuestList(bool) override {}
    int GetQuestIconCount() const override { return 0; }
    void DrawQuestIcon(int, const float[4], float, std::uint32_t) override {}
    void StartQueuedQuests() override {}
    bool IsPetScreenOpen() const override { return false; }
    void ShowCrossPromotion() override {}
};

}  // namespace

ITownHudServices& NullTownHudServices() {
    static NoHud services;
    return services;
}

}  // namespace game
