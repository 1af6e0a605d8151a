#pragma once
// CFriendVisitGui: the bar shown while the player visits a town that is not
// their own (layout 56 for a friend's town, 57 for a town without owner: the
// dream island and the fake neighbours). It names the town and its level,
// leads home, back to the world map, to a gift for the owner and to the
// daily friend reward; once the reward is taken the same button visits a
// random cached friend, or opens the invite window when there is none.
// Clicks in the first second after a show are dropped. The town state's
// ways (home, world map, next friend, send-gift state, options window) come
// as callbacks. VisitTownWindows is the game's town window factory with
// this bar in place of the plain one. Main thread only.

#include <set>
#include <string>

#include "game/contracts/TownWindows.h"
#include "game/gui/Gui.h"
#include "game/states/TownTutorial.h"

namespace game {
struct Session;
}

namespace game::sns {

class CFriendVisitGui : public CGui, public IFriendTownWindow {
public:
    static constexpr int kFriendLayout = 56;
    static constexpr int kNoOwnerLayout = 57;
    static constexpr int kOrder = 3;
    static constexpr int kClickGuardMillis = 1000;
    static constexpr int kActionEvent = 13042;
    static constexpr int kRewardEvent = 13052;
    static constexpr int kAchievementKind = 996;
    // The window actions tracked with kActionEvent.
    static constexpr int kActionBackKey = 13446, kActionWorld = 13455, kActionGifts = 13456,
                         kActionHome = 13457, kActionVisitNext = 13458;
    // The visit codes of kRewardEvent.
    static constexpr int kVisitChosen = 55633, kVisitRandom = 55634, kVisitNoOwner = 55635;

    // The elements of one layout; -1 where the layout has none.
    struct Elements {
        int name, level, world, gifts, village, rewardTitle, rewardText, nextTitle, nextText, noReward,
            giftSent;
        int home, giftButton, collect, back;
    };
    static const Elements& ElementsOf(bool isDreamMap);

    CFriendVisitGui(Session& session, bool isDreamMap, FriendTownCallbacks callbacks);

    // IFriendTownWindow: the look follows the visit mode.
    CGui* GetWindow() override { return this; }
    void SetSampleTown(bool sample) override { SetMode(sample); }

    // Binds layout 57 (true) or 56, un-presses its buttons and shows again.
    void SetMode(bool isDreamMap);
    void Show() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int button) override;
    bool OnKeyRelease(int key) override;
    // Recomputes which elements are shown.
    void RefreshLayout();

    bool IsDreamMap() const { return m_isDreamMap; }
    bool IsRewardShown() const { return m_rewardShown; }
    // Whether the element is shown: text boxes as the window keeps them,
    // other elements by their layout words.
    bool IsElementShown(int element) const;
    // The visited town's owner id (empty for a town without owner).
    std::string OwnerId() const;
    // The name the bar shows for the town.
    std::string TownName() const;
    // The child-protection answer of the last refresh, for all windows.
    static void ResetForTests() { s_protectionKnown = false; }

private:
    void SetElementVisible(int element, bool shown);
    void DrawShown(const std::string& text, int element);
    // Layout 56 once no gift may go to the owner: the marker in place of the button.
    void ShowGiftSentMarker();
    bool ChildProtected() const;
    bool RewardAvailable() const;
    bool GiftAvailable() const;
    bool HasCachedFriend() const;
    void Track(int event, std::initializer_list<std::int64_t> values);
    void CollectOrVisitNext();
    void OpenInviteFriends();

    Session& m_session;
    FriendTownCallbacks m_callbacks;
    bool m_isDreamMap;
    bool m_rewardShown = false;
    bool m_needsLayout = false;
    int m_timeShown = 0;
    std::set<int> m_hiddenTexts;

    static inline bool s_protectionKnown = false;
    static inline bool s_lastChildProtection = false;
};

// The game's town windows with CFriendVisitGui as the friend-town bar.
class VisitTownWindows final : public TutorialTownWindows {
public:
    using TutorialTownWindows::TutorialTownWindows;
    std::unique_ptr<IFriendTownWindow> MakeFriendTownHud(Session& session, bool sampleTown,
                                                         FriendTownCallbacks callbacks) override;
};

}  // namespace game::sns
