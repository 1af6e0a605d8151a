#pragma once
// CSelectFriendGui: the window in which the player picks the friends a free
// gift goes to (layout 76). It offers the friends of the first network the
// player is logged in on who are also in the friend cache and have had no
// gift from the player for a day, sorted by name, with their portraits; a
// tap moves a friend between the available and the selected list, one button
// selects everybody, one sends, one closes. With no logged-in network both
// lists stay empty. A friend's portrait is made once and kept while the
// window lives; where the friend's data has only the picture's address,
// the session's friend cache downloads it and the portrait is made anew,
// held by the window, once it has arrived. Names come from other players: drawn without control
// characters, within their element. Main thread only.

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
class GUIScrollArea;
class PortraitSpritePlayer;
}  // namespace game

namespace game::sns {

class CSelectFriendGui : public CGui, public ITownWindow {
public:
    static constexpr int kLayout = 76;
    static constexpr int kOrder = 3;
    static constexpr int kSpriteSlot = 44;
    static constexpr const char* kSpriteFile = "ui/select_friends_ui.bsprite";
    // Layout elements.
    static constexpr int kAvailablePressed = 5, kAvailableCell = 6, kSelectedCell = 7, kSelectedPressed = 8,
                         kNobodySelected = 15, kTitle = 19, kSelectedCaption = 20, kAvailableName = 21,
                         kSelectedName = 22, kSendCaption = 23, kSelectAllCaption = 24, kPortrait = 26,
                         kClose = 40, kSelectAll = 41, kSend = 42;

    using Closed = std::function<void()>;
    using Sent = std::function<void(const std::vector<std::string>& friendIds)>;

    CSelectFriendGui(Session& session, Closed closed, Sent sent);
    ~CSelectFriendGui() override;

    CGui* GetWindow() override { return this; }

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // The lists' callbacks.
    void OnAvailableClicked(int item);
    void OnSelectedClicked(int item);
    void OnAvailablePressed(int item) { m_availablePressed = item; }
    void OnSelectedPressed(int item) { m_selectedPressed = item; }
    void OnAvailableScrollStart() { m_availablePressed = -1; }
    void OnSelectedScrollStart() { m_selectedPressed = -1; }

    const std::vector<std::string>& GetAvailableIds() const { return m_availableIds; }
    const std::vector<std::string>& GetSelectedIds() const { return m_selectedIds; }
    int GetAvailablePressed() const { return m_availablePressed; }
    int GetSelectedPressed() const { return m_selectedPressed; }
    std::size_t GetPortraitCount() const { return m_portraits.size(); }
    const PortraitSpritePlayer* GetPortrait(const std::string& id) const;
    // The first name of a friend as drawn: up to the first blank, without
    // control characters.
    std::string GetShownName(const std::string& id) const;
    int GetAvailableCellElement() const { return m_availableCell; }
    int GetSelectedCellElement() const { return m_selectedCell; }
    int GetBackgroundElement() const { return m_backgroundElement; }

private:
    void Fill(const std::map<std::string, SocialUserData>& networkFriends);
    void Rebuild();
    void Move(std::vector<std::string>& from, std::vector<std::string>& to, int item);
    void HideWith(const Closed& then);
    // The portraits of friends whose picture has arrived, made anew.
    void TakeDownloadedPictures();

    Session& m_session;
    Closed m_closed;
    Sent m_sent;
    int m_backgroundElement = 1;
    int m_selectedCell = 37, m_selectedFrom = 33, m_selectedTo = 35;
    int m_availableCell = 31, m_availableFrom = 27, m_availableTo = 29;
    std::map<std::string, SocialUserData> m_friends;
    std::vector<std::string> m_selectedIds;
    std::vector<std::string> m_availableIds;
    std::map<std::string, std::unique_ptr<PortraitSpritePlayer>> m_portraits;
    // Friends whose picture the friend cache is downloading.
    std::set<std::string> m_awaitedPictures;
    std::unique_ptr<GUIScrollArea> m_selectedList;
    std::unique_ptr<GUIScrollArea> m_availableList;
    int m_selectedPressed = -1;
    int m_availablePressed = -1;
};

}  // namespace game::sns
