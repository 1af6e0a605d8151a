#pragma once
// CPopupGui: the game's all-purpose message window on layout 67: a dimmed
// screen, a framed message, up to two buttons, an optional reward line and,
// in one variant, a share button. Screens open it through the static
// factories, which also hold the stock offers for missing money and energy
// (character popups leading to the shop). One popup at a time: a factory
// first takes the open layout-67 and layout-17 windows off the stack. A
// factory's window belongs to the stack. The offers answer through the
// session their opener gives the factory (it outlives them). Main thread only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/gui/Gui.h"
#include "game/gui/PopupManager.h"

class CTemplateEntity;

namespace game {

class IShareBubble;
class SpritePlayer;
struct Session;

// A UI sound from the main group; its id, -1 when none plays.
int PlayUiSound(const char* name);
// The popups' share bubble: off the window stack when it is on it
// (nothing for null); the toggle puts it on beside the element otherwise.
void TakeShareBubbleOff(IShareBubble* bubble);
void ToggleShareBubble(IShareBubble* bubble, int layoutIndex, int element);
// The popups' icon of an item: its sprite from its folder, playing its icon
// animation in a loop.
std::unique_ptr<SpritePlayer> MakeItemIcon(const CTemplateEntity& item);
// The reward icons' sprite (coins, rubies, energy, experience) of a screen
// that wide.
const char* JumpingIconSprite(float screenWidth);

class CPopupGui : public CGui {
public:
    using Callback = std::function<void()>;
    using AmountCallback = std::function<void(int)>;

    static constexpr int kLayout = 67;
    static constexpr int kCharacterLayout = 17;
    // Types.
    static constexpr int kMessage = 0, kQuestion = 1, kNoButtons = 2, kReward = 3, kShare = 4;
    // Reward kinds.
    static constexpr int kNoReward = 0, kCoins = 1, kRubies = 2;
    // Layout elements.
    static constexpr int kCoinIcon = 3, kRubyIcon = 4, kText = 5, kRewardHeading = 6, kRewardText = 7,
                         kRewardAmount = 8, kBackdropZone = 9, kSingleCaption = 12, kSingleZone = 13,
                         kSecondCaption = 18, kFirstCaption = 19, kSecondZone = 20, kFirstZone = 21;
    // The two buttons' faces, up and pressed: the second's (left), the first's (right).
    static constexpr int kSecondButtonUp = 14, kSecondButtonDown = 15, kFirstButtonUp = 16,
                         kFirstButtonDown = 17;
    // Shop categories and the origin of the offers.
    static constexpr int kCoinShop = 1024, kRubyShop = 1025, kEnergyShop = 128, kOfferOrigin = 30507;
    static constexpr int kOfferEvent = 13042, kOfferAccepted = 48961, kOfferDeclined = 48962;

    // Empty captions take the type's defaults; type 4 makes its share bubble.
    // `backKeyTakesSecond` names the closing action: the back key's and, in a
    // question, the corner zone's (the first callback's otherwise). A
    // question whose first button confirms passes true.
    CPopupGui(int type, std::string text, CPopupManager<CPopupGui>* manager, Callback first, Callback second,
              bool opaque, bool backKeyTakesSecond, int order, std::string firstCaption,
              std::string secondCaption, int shareValue);
    // Takes the share bubble off the stack and leaves the manager's list.
    ~CPopupGui() override;

    // Factories: each returns the new window, already on the stack.
    static CPopupGui* ShowPopup(int type, const std::string& text, CPopupManager<CPopupGui>* manager,
                                Callback first, Callback second, bool opaque, bool backKeyTakesSecond,
                                int order, const std::string& firstCaption, const std::string& secondCaption,
                                int shareValue, int rewardKind, int rewardAmount);
    static CPopupGui* ShowRewardPopup(const std::string& text, int amount, bool inRubies,
                                      CPopupManager<CPopupGui>* manager, Callback onContinue);
    // Money kind 0 coins or 1 rubies; null (and nothing changed) for others.
    static CGui* ShowNoMoneyPopup(Session& session, int moneyKind, Callback yes, Callback no, bool openShop,
                                  int requiredAmount, bool viaShop);
    // The coins missing for `price`, offered for rubies.
    static CGui* ShowInsufficientCoinsPopup(Session& session, Callback yes, Callback no, bool openShop,
                                            int price, bool viaShop, AmountCallback paid);
    // The question for `missing` coins that cost `rubies`: one coin, coins
    // for less than two rubies, or coins and rubies.
    static std::string InsufficientCoinsText(int missing, int rubies);
    // Energy 2 (running out) or 0 (none left); null for other values or
    // while an energy offer is open.
    static CGui* ShowEnergyPopup(Session& session, int energy);
    // The energy offer may open again (the loading of a town).
    static void ResetEnergyOffer();
    static bool IsEnergyOfferOpen();
    // The one-popup-at-a-time removal of the factories.
    static void RemoveOpenPopups();

    // Its manager is going: the popup no longer reports to it.
    void ForgetManager() { m_manager = nullptr; }

    void Show() override;
    void OnOpened() override;
    void OnClose() override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    // Takes every key release; key 4 closes and runs a callback.
    bool OnKeyRelease(int key) override;

    int GetType() const { return m_type; }
    const std::string& GetText() const { return m_text; }
    const std::string& GetFirstCaption() const { return m_firstCaption; }
    const std::string& GetSecondCaption() const { return m_secondCaption; }
    const std::string& GetRewardAmountText() const { return m_rewardAmountText; }
    int GetRewardKind() const { return m_rewardKind; }
    IShareBubble* GetShareBubble() const { return m_shareBubble.get(); }
    // The text is a key, translated whenever it is drawn.
    void SetTextIsKey(bool isKey) { m_textIsKey = isKey; }

private:
    void SetReward(int kind, int amount);
    void SetUpElements();
    void ToggleShareBubble();
    void TakeShareBubbleOff();

    int m_type;
    std::string m_text;
    std::string m_firstCaption;
    std::string m_secondCaption;
    Callback m_first;
    Callback m_second;
    bool m_backKeyTakesSecond;
    CPopupManager<CPopupGui>* m_manager;  // not owned
    bool m_textIsKey = false;
    std::string m_rewardAmountText;
    int m_rewardKind = kNoReward;
    std::unique_ptr<IShareBubble> m_shareBubble;
};

}  // namespace game
