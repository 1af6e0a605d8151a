#pragma once
// CCrmActionListener: the game's side of the marketing actions. It listens on
// the marketing manager's dispatcher: popups and advertisements go back to
// the manager once the tutorial is over (step above 11), a "give_object"
// grants a reward named by the server, a "launch_url" opens an address the
// link rule allows, a "launch_store" is ignored.
//
// A reward goes through the player's purse and is saved at once together
// with the marketing actions' impressions (what caused it), so a run killed
// after it keeps both or neither and the action does not pay twice.
// Quantities outside +-100,000 are refused; a negative one is a spend the
// purse refuses whole when the player holds less.
//
// The listeners run inside the manager's dispatch, on the main thread (the
// manager's Update, which RunActions calls once a frame).

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zephra {
class CrmManager;
}

namespace game {
class IPurse;
struct PurseChange;
}  // namespace game

namespace game::sns {

// A shop entry as a reward names it.
struct RewardShopEntry {
    int templateId = -1;
    bool petFood = false;
};

struct CrmRewardHost {
    // The player's purse; null while there is no player.
    std::function<game::IPurse*()> purse;
    // The player's tutorial step; false while there is no player.
    std::function<bool(int& step)> tutorialStep;
    // The shop entry whose price entity has that name; false when none.
    std::function<bool(const std::string& name, RewardShopEntry& entry)> findShopEntry;
    // Items arrived in the inventory (the town's new-items marker).
    std::function<void()> newItems;
    // The outside-link rule and the opener; unset: nothing is opened.
    std::function<bool(const std::string& link)> isAllowedLink;
    std::function<void(const std::string& link)> openLink;
    std::function<void(const std::string& line)> log;
};

class CCrmActionListener {
public:
    static constexpr int kMaxQuantity = 100000;
    static constexpr int kFinishedTutorialStep = 11;
    static constexpr int kPetFoodItemType = 38593;

    // Registers the six listeners on `crm` (which outlives this), with this
    // object as their user data.
    CCrmActionListener(zephra::CrmManager& crm, CrmRewardHost host);
    ~CCrmActionListener();
    CCrmActionListener(const CCrmActionListener&) = delete;
    CCrmActionListener& operator=(const CCrmActionListener&) = delete;

    // The process's listener on the process's manager, made on first use;
    // each call gives it `host` (the current game's).
    static CCrmActionListener& GetInstance(CrmRewardHost host = {});
    static CCrmActionListener* Instance() { return s_instance; }

    // 1 when something was granted or the name is a currency (also when the
    // purse refused a spend), 0 when the name names nothing or the quantity
    // is out of bounds.
    int GiveServerReward(const std::string& name, int quantity);
    // The manager's armed actions run (once a frame).
    void RunActions();

private:
    static bool OnPopup(void* self, bool flag, Json::Value payload);
    static bool OnNonGamePopup(void* self, bool flag, Json::Value payload);
    static bool OnOutsideAd(void* self, bool flag, Json::Value payload);
    static bool OnGiveObject(void* self, bool flag, Json::Value payload);
    static bool OnLaunchUrl(void* self, bool flag, Json::Value payload);
    static bool OnLaunchStore(void* self, bool flag, Json::Value payload);
    bool TutorialDone() const;
    // The change applied and saved with the actions' impressions.
    bool Credit(const PurseChange& change, const std::string& name);
    void Log(const std::string& line) const;

    zephra::CrmManager& m_crm;
    CrmRewardHost m_host;
    static inline CCrmActionListener* s_instance = nullptr;
};

}  // namespace game::sns
