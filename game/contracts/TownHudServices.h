#pragma once
// What the town HUD, its main menu bar and the cross-promotion button ask of
// the game: the states their entries start (shop, world map, inventory,
// edit tool, community, the town's options window), the game's news flags,
// the quests the quests button counts and the quest list it opens, the
// blocked-account rule and the shell's cross-promotion screen. The session
// holds the game's answer; the null form opens nothing, has no news, no
// quest, no quest list and no cross-promotion screen, and blocks nobody.

#include <cstdint>

namespace game {

class ITownHudServices {
public:
    virtual ~ITownHudServices() = default;

    // The menu bar's entries, over the town state.
    // The buy state on no category, bought from location 25084.
    virtual void OpenShop() = 0;
    // The town's pending map clicks go, its menu closes, the player leaves
    // for the world map.
    virtual void TravelToWorldMap() = 0;
    // The inventory state; `tab` -1 keeps its own first tab.
    virtual void OpenInventory(int tab) = 0;
    virtual void OpenEditTool() = 0;
    // The options window's community button, as if tapped.
    virtual void OpenCommunity() = 0;
    // The town state's options window onto the window stack.
    virtual void ShowOptionsWindow() = 0;
    // The marketing engine's "enter_section" pointcut with {"section": name}.
    virtual void EnterSection(const char* section) = 0;
    // A blocked account gets the block warning instead of the social entries.
    virtual bool IsAccountBlocked() const = 0;
    virtual void ShowBlockWarning() = 0;

    // The game's news: new content, a new inventory item (cleared when the
    // inventory opens on it), the pond minigame giver out of its cooldown.
    virtual bool HasNewContent() const = 0;
    virtual bool HasNewInventoryItem() const = 0;
    virtual void ClearNewInventoryItem() = 0;
    // An item the player had none of entered the inventory (a prize).
    virtual void MarkNewInventoryItem() {}
    virtual bool IsPondGameReady() const = 0;

    // Active plus downloaded quests.
    virtual int CountQuests() const = 0;
    // The quest icons at the screen side: shown, and how many icons they have.
    virtual bool IsQuestListShown() const = 0;
    virtual void ShowQuestList(bool shown) = 0;
    virtual int GetQuestIconCount() const = 0;
    // Draws icon `index` fitted into the screen rectangle (left, top, width,
    // height), at most at `maxScale`, in the colour (ARGB).
    virtual void DrawQuestIcon(int index, const float rect[4], float maxScale, std::uint32_t argb) = 0;
    // The quests waiting in the quest manager's queue start.
    virtual void StartQueuedQuests() = 0;

    // True while the pet screen is up.
    virtual bool IsPetScreenOpen() const = 0;
    // The shell's cross-promotion screen (the game marks an external screen
    // up until it resumes).
    virtual void ShowCrossPromotion() = 0;
};

// Answers nothing, opens and shows nothing; a base for partial forms.
class NoTownHudServices : public ITownHudServices {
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

// The null form.
ITownHudServices& NullTownHudServices();

}  // namespace game
