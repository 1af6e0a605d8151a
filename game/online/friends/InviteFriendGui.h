#pragma once
// CInviteFriendGui: the window in which the player invites friends of a
// social network (layout 27). One tab per network (Sina Weibo for a Chinese
// player, else Facebook; then the community service), the friends who do not
// play yet loaded page by page through the social-network manager and its
// events, sorted by first name, ticked by a tap on their cell, and the
// invitation sent the way the network wants it. With no tab logged in no
// tab is selected: the window shows its hint and ignores send and next.
// A tab whose friends all play already says so instead of showing the
// loading ring.
// A friend whose data has only the picture's address gets its portrait once
// the session's friend cache has downloaded it; the window holds it.
// Answers for a page no longer shown are dropped (their ids are not on it).
// Friends' names come from other players: drawn without control characters,
// cut to their box. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/contracts/TownWindows.h"
#include "game/gui/Gui.h"
#include "game/onlinecore/SocialNetworks.h"

namespace game {
class CBusyOverlayGui;
class CPortraitPopupGui;
class GUIAutoScrollText;
class GUIScrollArea;
class PortraitSpritePlayer;
class SpritePlayer;
struct Session;
}  // namespace game

namespace game::sns {

class SNSManager;

class CInviteFriendGui : public CGui, public ITownWindow {
public:
    static constexpr int kLayout = 27;
    static constexpr int kOrder = 3;
    static constexpr int kSpriteSlot = 41;
    static constexpr const char* kSpriteFile = "ui/invite_friends_ui.bsprite";
    static constexpr const char* kLoadingFile = "ui/sending_gift.bsprite";
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";
    static constexpr int kInvitationTemplate = 1001;
    static constexpr int kTrackingEvent = 13050;
    static constexpr int kQuestKind = 13;
    static constexpr int kAchievementKind = 993;

    // Layout elements.
    static constexpr int kTabBackground = 10, kTitle = 36, kName = 37, kTickLabel = 38, kSendCaption = 39,
                         kLoadingPlace = 42, kNextCaption = 43, kConnectHint = 45, kClose = 46, kSend = 47,
                         kNext = 50, kTabArea = 54, kTabRow = 55, kTabNextRow = 56, kPortrait = 57,
                         kFriendNextRow = 59, kCell = 18, kCellTicked = 19, kTick = 21;

    using Finished = std::function<void(bool sent)>;

    CInviteFriendGui(Session& session, Finished onClose, std::function<void()> second);
    ~CInviteFriendGui() override;

    CGui* GetWindow() override { return this; }

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    void OnTabClicked(int index);
    void OnFriendCellClicked(int row, kesto::core::TVector2D<float> pos);

    const std::vector<int>& GetTabs() const { return m_tabs; }
    int GetSelectedTab() const { return m_selectedTab; }
    // The selected tab's network; 0 for none.
    int GetSelectedNetwork() const;
    const std::vector<std::string>& GetSortedIds() const { return m_sortedIds; }
    // The name texts of the shown friends, in display order.
    std::vector<std::string> GetNameTexts() const;
    const GUIAutoScrollText* GetNameText(std::size_t index) const;
    bool IsTicked(const std::string& id) const;
    // The selected network's portrait of the friend; null when none is made.
    const PortraitSpritePlayer* GetPortrait(const std::string& id) const;
    bool IsLoading() const { return m_loading; }
    unsigned GetPageFirst() const { return m_pageFirst; }
    unsigned GetPageEnd() const { return m_pageEnd; }
    unsigned GetColumns() const { return m_columns; }
    int GetFriendRowElement() const { return m_rowElement; }
    const CGui* GetConnectingWindow() const;
    const CGui* GetNoInternetPopup() const;

    // The first word of a name (up to its first blank), without control characters.
    static std::string FirstWord(const std::string& name);

private:
    SNSManager* Manager() const;
    bool Reachable() const;
    bool HasFriends() const;
    std::vector<std::string>& IdsOf(int network) { return m_idsByNetwork[network]; }
    std::size_t MaxShown() const;
    void BuildTabs();
    void RefreshFriends();
    void LoadPage(const std::vector<std::string>& ids, int network, std::size_t first, std::size_t end);
    void BuildList();
    // Event 207, one registration kept for the window's life.
    void ListenForUserData();
    bool OnPage(int network, const std::string& id) const;
    void OnFriendsReceived(int network);
    void OnNamesReceived(bool success, int network);
    void OnUserDataReceived(bool success, int network, const std::map<std::string, SocialUserData>& users);
    void OnLoginFinished(bool success, int tab);
    void Send();
    void CloseWith(bool sent);
    void Play(const char* sound) const;
    void WatchNetwork();
    // The portraits of friends whose picture has arrived.
    void TakeDownloadedPictures();

    Session& m_session;
    std::vector<int> m_tabs;
    std::unique_ptr<GUIScrollArea> m_tabList;
    int m_selectedTab = -1;
    int m_frameElement = 5;
    std::unique_ptr<GUIScrollArea> m_friendList;
    int m_areaElement = 58;
    int m_rowElement = 60;
    int m_backgroundElement = 1;
    unsigned m_columns = 4;
    unsigned m_rows = 1;
    std::map<int, std::map<std::string, SocialUserData>> m_friendsByNetwork;
    std::map<int, std::map<std::string, std::unique_ptr<PortraitSpritePlayer>>> m_portraits;
    // By network: friends whose picture the friend cache is downloading.
    std::map<int, std::set<std::string>> m_awaitedPictures;
    std::vector<std::string> m_sortedIds;
    std::map<std::string, bool> m_ticked;
    Finished m_onClose;
    std::function<void()> m_second;
    std::vector<std::unique_ptr<GUIAutoScrollText>> m_names;
    std::map<int, std::vector<std::string>> m_idsByNetwork;
    unsigned m_pageFirst = 0;
    unsigned m_pageEnd = 0;
    std::unique_ptr<SpritePlayer> m_loadingAnimation;
    bool m_loading = false;
    std::unique_ptr<CBusyOverlayGui> m_connecting;
    bool m_connectingShownLastFrame = false;
    int m_pendingLoginNetwork = 0;
    int m_loginTab = -1;
    CPortraitPopupGui* m_noInternet = nullptr;  // the window stack's once pushed
    bool m_waitingForRequest = false;
    bool m_closed = false;
};

}  // namespace game::sns
