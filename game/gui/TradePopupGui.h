#pragma once
// CTradePopupGui: the popup telling the player what they have just received
// (layout 87): a picture (a given sprite or a random citizen portrait), a
// title, a message, up to three reward icons, an OK button and, unless child
// protection limits it, a share button with the social networks' bubble.
// It grants nothing: its openers have paid already. Two forms: the rewards
// form (a traded collection: the icons of its item, experience and coins)
// and the icons form (the icons given, taken over). OK plays the close
// sound, closes the window and runs the OK callback. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/Gui.h"

namespace game {

class GUIAnimatedSprite;
class IShareBubble;
class ITradePopupMaker;
class SpritePlayer;

// What a traded collection gave: an item (when the quantity is at least 1),
// experience, coins and rubies.
struct TradeRewards {
    int itemId = 0;
    int itemQuantity = 0;
    int experience = 0;
    int coins = 0;
    int rubies = 0;
};

class CTradePopupGui : public CGui {
public:
    using Callback = std::function<void()>;
    static constexpr int kLayout = 87;
    static constexpr int kMaxIcons = 3;
    // Layout elements.
    static constexpr int kShareArt = 1, kOkArt = 3, kLoneOkArt = 5, kTitle = 7, kMessage = 8,
                         kShareCaption = 9, kOkCaption = 10, kLoneOkCaption = 11, kShareZone = 12,
                         kOkZone = 13, kLoneOkZone = 14, kPicture = 15, kFirstIcon = 16;
    // Animations of the reward icons' sprite.
    static constexpr int kExperienceAnim = 5, kCoinAnim = 2;
    static constexpr int kRewardsShareMessage = 811, kIconsShareMessage = 795;

    // The rewards form (modal, see-through, order 5); null rewards: no icons.
    CTradePopupGui(Callback onOk, Callback onSecond, std::string title, std::string message,
                   std::string okText, std::string shareText, const TradeRewards* rewards,
                   const std::string& pictureFile, int pictureAnimation);
    // The icons form (modal, opaque, order 4); icon i stands on element 16 + i.
    CTradePopupGui(Callback onOk, Callback onSecond, std::string title, std::string message,
                   std::string okText, std::string shareText, const std::string& pictureFile,
                   int pictureAnimation, std::vector<SpritePlayer*> icons);
    ~CTradePopupGui() override;

    const std::string& GetTitle() const { return m_title; }
    const std::string& GetMessage() const { return m_message; }
    int GetIconCount() const { return static_cast<int>(m_icons.size()); }
    const SpritePlayer& GetIcon(int i) const { return *m_icons[static_cast<std::size_t>(i)]; }
    const GUIAnimatedSprite& GetPicture() const { return *m_picture; }
    bool IsSharingLimited() const { return m_sharingLimited; }
    IShareBubble* GetShareBubble() const { return m_shareBubble.get(); }

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    CTradePopupGui(bool opaque, int order, Callback onOk, Callback onSecond, std::string title,
                   std::string message, std::string okText, std::string shareText,
                   const std::string& pictureFile, int pictureAnimation);
    void AddIcon(std::unique_ptr<SpritePlayer> icon);
    void Finish(int shareMessage);

    Callback m_onOk;
    Callback m_onSecond;
    std::unique_ptr<GUIAnimatedSprite> m_picture;
    std::string m_title;
    std::string m_message;
    std::string m_okText;
    std::string m_shareText;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    std::unique_ptr<IShareBubble> m_shareBubble;
    bool m_sharingLimited = false;
};

// The session's trade popup maker: the icons form, its OK the first
// callback.
ITradePopupMaker& TradePopupWindows();

}  // namespace game
