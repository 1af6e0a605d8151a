#pragma once
// CSNSSelectionBubbleGui: the bubble beside a popup's share button in which
// the player picks a social network (Facebook, Sina Weibo or the community
// network; layout 78). Connect mode (0) logs in on the network and then runs
// the opener's callback; share mode (1) shares the bubble's share message on
// it, logging in first when needed, once per network and bubble. While a
// login is pending the busy overlay ("STR_POP_CONNECTING") covers the
// screen. Offline the network buttons give way to the offline look.
// The networks are reached through the session's ISocialNetworks; their
// results arrive on the game's event bus (SocialEvents.h). A Sina Weibo share
// runs on a CSNSShareWorker, collected by the bubble's update.
//
// Threads: all on the main thread but the share worker's step, which reads
// only the copy of the share it was started with.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "game/contracts/ShareBubble.h"
#include "game/features/PembThread.h"
#include "game/gui/Gui.h"

namespace game {

class CBusyOverlayGui;
struct Session;
class ISocialNetworks;
class SNSRequestStatusEvent;
struct Session;

// What the bubble asks of the game besides the session.
struct ShareBubbleHost {
    std::function<bool()> isNetworkAvailable;
    // The device's language was Simplified Chinese at the first start.
    std::function<bool()> isChineseDevice;
    // A cross-promotion tracking request (action 0 share, 1 connect).
    std::function<void(int action)> crossPromotionTracking;
    // The frame countdown of the game stops (-1).
    std::function<void()> stopFrameCountdown;
};

// What a share posts: a template's id, or (id -1) custom texts and a value.
struct ShareContent {
    int shareMessageId = 0;
    std::array<std::string, 5> texts;
    int value = 0;
};

// Posts one share on its own thread, then reports done.
class CSNSShareWorker : public CPembThread {
public:
    static constexpr std::int32_t kPeriodMs = 100;
    CSNSShareWorker(ISocialNetworks& networks, int network, ShareContent share, Sleeper sleep = {});
    ~CSNSShareWorker() override;
    bool IsDone() const;
    int GetNetwork() const;

protected:
    bool Step() override;
    void OnStopped() override {}

private:
    ISocialNetworks& m_networks;
    const ShareContent m_share;
    mutable std::mutex m_mutex;
    bool m_done = false;
    int m_network;
};

class CSNSSelectionBubbleGui : public CGui, public IShareBubble {
public:
    static constexpr int kLayoutIndex = 78;
    static constexpr int kOrder = 7;
    static constexpr int kConnectMode = 0;
    static constexpr int kShareMode = 1;
    static constexpr int kCommunityButton = 13;
    static constexpr int kWeiboButton = 14;
    static constexpr int kFacebookButton = 15;
    static constexpr int kOfflineTitle = 12;
    // Text boxes a layout may give the networks' names under their buttons
    // (boxes without text in the shipped layout).
    static constexpr int kCommunityCaption = 3;
    static constexpr int kNetworkCaption = 10;
    // The bubble's body, the extent it covers.
    static constexpr int kBody = 0;
    static constexpr int kShareEvent = 13042;
    static constexpr int kLoginFailureEvent = 51820;
    static constexpr const char* kConnectingText = "STR_POP_CONNECTING";
    static constexpr const char* kOfflineText = "STR_POP_NO_INTERNET_TITLE";
    static constexpr const char* kCommunityName = "STR_UI_MENU_OVLIVE";
    static constexpr const char* kFacebookName = "STR_SNS_FACEBOOK";
    static constexpr const char* kWeiboName = "STR_SNS_SINA_WEIBO";

    CSNSSelectionBubbleGui(Session& session, ShareBubbleHost host, std::function<void()> after, int mode,
                           int shareMessageId);
    // Leaves the bus, deletes the connecting popup (off the stack first) and
    // stops, joins and deletes a running share worker.
    ~CSNSSelectionBubbleGui() override;

    void SetCustomShare(const std::array<std::string, 5>& texts, int value);

    // IShareBubble
    CGui* GetWindow() override { return this; }
    // Beside the element (its right edge, vertical middle), or else above,
    // below or left of it: the first place whose body covers no button of
    // the layout.
    void PlaceAtElement(int layoutIndex, int element) override;
    void SetShareContent(const std::array<std::string, 5>& texts, int value) override {
        SetCustomShare(texts, value);
    }

    void Show() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    bool IsOnline() const { return m_online; }
    bool IsShared(int network) const;
    CBusyOverlayGui* GetConnectingPopup() const { return m_connecting.get(); }
    const CSNSShareWorker* GetShareWorker() const { return m_worker.get(); }
    // The process-wide Facebook-shared flag (cleared by each new bubble).
    static bool IsFacebookShared();

private:
    bool IsChinese() const;
    bool NetworkAvailable() const;
    void ApplyNetworkLayout();
    void ShowConnecting();
    void HideConnecting();
    void LoginFirst(int network, bool forShare);
    void OnLogin(const SNSRequestStatusEvent& event, bool forShare);
    void OnIdentity(const SNSRequestStatusEvent& event);
    void Share(int network);
    void Track(int eventId, std::vector<std::int64_t> values);
    void CollectWorker();

    Session& m_session;
    ShareBubbleHost m_host;
    std::function<void()> m_after;
    ShareContent m_share;
    int m_mode;
    std::unique_ptr<CBusyOverlayGui> m_connecting;
    bool m_online = false;
    bool m_communityShared = false;
    bool m_weiboShared = false;
    std::unique_ptr<CSNSShareWorker> m_worker;
};

// The session's maker of bubbles.
class SNSSelectionBubbles : public IShareBubbleMaker {
public:
    explicit SNSSelectionBubbles(ShareBubbleHost host) : m_host(std::move(host)) {}
    std::unique_ptr<IShareBubble> Make(std::function<void()> afterShare, int kind, int shareValue) override;

private:
    ShareBubbleHost m_host;
};

}  // namespace game
