/*
 * Runs a picker made of two lists over one pool of friends. Show gathers the network's friends,
 * Fill filters and sorts them into m_availableIds, and Rebuild sizes both scroll lists. A tap
 * comes back as an index into one of the id vectors; Move carries that id to the other vector and
 * calls Rebuild again, so vectors and lists have to change together. RenderOverlay walks the same
 * vectors and looks up names in m_friends and pictures in m_portraits by id. The result leaves
 * through the m_sent or m_closed callback.
 */
#include "game/online/friends/SelectFriendGui.h"

#include <algorithm>
#include <set>
#include <utility>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/input/SoundMgr.h"
#include "game/online/friends/InviteFriendGui.h"
#include "game/online/social/SNSDataCache.h"
#include "game/online/social/SNSManager.h"
#include "game/onlinecore/FriendCache.h"
#include "game/player/Player.h"
#include "game/states/GameEventManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game::sns {

namespace {

// Width divided by height: 1024 by 768 gives 1.33 and takes the tablet elements, 960 by 640 gives
// 1.5 and does not.
constexpr float kTabletAspect = 1.4f;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kPortraitMaxScale = 10.0f;
// Portraits advance by this fixed step each time they are drawn, not by the time Update receives,
// so a friend in the selected list has a portrait that stands still.
constexpr int kPortraitStepMs = 20;

// A user without a "name" field gets an empty name, which sorts ahead of every other.
std::string NameOf(const SocialUserData& user) {
    const auto found = user.fields.find("name");
    return found != user.fields.end() ? found->second : std::string();
}

}  // namespace

CSelectFriendGui::CSelectFriendGui(Session& session, Closed closed, Sent sent)
    : CGui(kLayout, true, true, true, kOrder),
      m_session(session),
      m_closed(std::move(closed)),
      m_sent(std::move(sent)) {
    const LayoutScreen& screen = LayoutScreen::Current();
    // The height test keeps the division from a zero height; such a screen keeps the element
    // numbers set in the class.
    if (screen.height > 0.0f && screen.width / screen.height < kTabletAspect) {
        m_backgroundElement = 3, m_availableCell = 32, m_availableFrom = 28, m_availableTo = 30;
        m_selectedCell = 39, m_selectedFrom = 34, m_selectedTo = 36;
    }
    // Not an else: this changes the background and the selected cell only, and leaves the
    // available list's elements and the from and to elements as they were.
    if (screen.wide) m_backgroundElement = 2, m_selectedCell = 38;
    m_selectedList = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    m_availableList = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile), kesto::String());
}

// Has to be defined here, where GUIScrollArea and PortraitSpritePlayer are complete types, because
// the unique_ptr members delete them.
CSelectFriendGui::~CSelectFriendGui() {
    if (GameEventManager* events = GameEventManager::GetInstance()) events->UnregisterListener(this);
}

// The pointer stays the window's own and ends when TakeDownloadedPictures replaces that friend's
// portrait, so it should not be kept across an Update.
const PortraitSpritePlayer* CSelectFriendGui::GetPortrait(const std::string& id) const {
    const auto found = m_portraits.find(id);
    return found != m_portraits.end() ? found->second.get() : nullptr;
}

std::string CSelectFriendGui::GetShownName(const std::string& id) const {
    const auto found = m_friends.find(id);
    return found != m_friends.end() ? CInviteFriendGui::FirstWord(NameOf(found->second)) : std::string();
}

void CSelectFriendGui::Show() {
    CGui::Show();
    if (GUILayout* layout = GetLayout()) {
        for (const int e : {3, 1, 2, 4}) layout->SetElementShown(e, false);
        layout->SetElementShown(m_backgroundElement, true);
        // RenderOverlay draws these four cell elements itself, once per friend and moved by the
        // scroll offset.
        for (const int e : {5, 6, 7, 8}) layout->SetElementShown(e, false);
        layout->SetButtonVisible(kSend, false);
        layout->SetElementEnabled(kSend, 0);
        layout->SetElementShown(kNobodySelected, true);
        layout->SetElementShown(16, false);
    }
    // Every opening starts with nobody selected. m_portraits and m_awaitedPictures are left alone,
    // so finished portraits and running downloads carry over.
    m_friends.clear();
    m_selectedIds.clear();
    m_availableIds.clear();
    m_selectedPressed = m_availablePressed = -1;
    SNSManager* manager = SNSManager::GetInstance();
    const std::set<int> networks = manager != nullptr ? manager->GetLoggedInNetworks() : std::set<int>();
    std::map<std::string, SocialUserData> networkFriends;
    // A non-empty set also proves that manager is not null. The set is ordered, so with networks 2
    // and 4 logged in the friends of 2 are offered.
    if (!networks.empty()) {
        for (const auto& [id, user] : manager->GetDataCache(*networks.begin())->GetAllUserData())
            networkFriends[id] = SNSManager::ToSocialUserData(user);
    }
    // Rebuild takes its cell counts from the vectors, so Fill has to run first.
    Fill(networkFriends);
    Rebuild();
}

void CSelectFriendGui::Fill(const std::map<std::string, SocialUserData>& networkFriends) {
    m_friends.clear();
    m_availableIds.clear();
    const IFriendCache::Friends& cached = m_session.friendCache.GetFriends();
    if (networkFriends.empty() || cached.empty()) return;
    for (const auto& [key, entity] : cached) {
        // The cache key may carry a prefix up to its first colon: "2:123" gives "123", and "123"
        // stays as it is. Without this cut the ids would not match those of the network.
        const std::size_t colon = key.find(':');
        const std::string id = colon == std::string::npos ? key : key.substr(colon + 1);
        const auto user = networkFriends.find(id);
        // The data kept is the network's, not the cache's entity; two keys that end in the same id
        // make one friend.
        if (user != networkFriends.end()) m_friends[id] = user->second;
    }
    const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    std::map<std::string, SocialUserData> awaited;
    for (const auto& [id, user] : m_friends) {
        // Without a player nobody is filtered out.
        if (player != nullptr && !player->HasDayPassedSince(id)) continue;
        const std::string name = NameOf(user);
        // Finds the first friend whose name is not less than this one, which keeps the vector
        // sorted: Bob goes between Ann and Cid. The full name is compared byte by byte, so "Zoe"
        // comes before "ann", and of two equal names the later one goes in front.
        const auto before =
            std::find_if(m_availableIds.begin(), m_availableIds.end(),
                         [&](const std::string& other) { return !(NameOf(m_friends.at(other)) < name); });
        m_availableIds.insert(before, id);
        // Made once per friend and kept: a later opening reuses it.
        if (m_portraits.count(id) == 0) {
            // The id is added to a copy, so the entry in m_friends stays as the network gave it.
            SocialUserData stored = user;
            stored.fields["id"] = id;
            m_portraits[id] = std::make_unique<PortraitSpritePlayer>(stored);
            // Reached only when the portrait is first made, so a friend whose download failed is
            // not asked for again while this window object lives.
            if (stored.picture.empty() && !stored.fields["picture"].empty()) awaited[id] = stored;
        }
    }
    // Data with only the picture's address: the session's friend cache
    // downloads it, and Update makes the portrait anew once it has arrived.
    for (const auto& [id, user] : awaited) m_awaitedPictures.insert(id);
    if (!awaited.empty()) m_session.friendCache.RequestPictures(awaited);
}

void CSelectFriendGui::TakeDownloadedPictures() {
    for (auto id = m_awaitedPictures.begin(); id != m_awaitedPictures.end();) {
        SocialUserData user;
        // Not there yet: the id stays in the set and is asked for again on the next Update.
        if (!m_session.friendCache.GetDownloadedUser(*id, user)) {
            ++id;
            continue;
        }
        // A failed download keeps the portrait made without a picture.
        if (!user.picture.empty()) {
            // Both uses of *id have to come before the erase below, which destroys the string it
            // refers to.
            user.fields["id"] = *id;
            m_portraits[*id] = std::make_unique<PortraitSpritePlayer>(user);
        }
        // Erased whether or not a picture came, which ends the waiting after a failure too; erase
        // returns the next id, so the loop goes on without a step of its own.
        id = m_awaitedPictures.erase(id);
    }
}

void CSelectFriendGui::Rebuild() {
    // Cell i of each list stands for entry i of its id vector.
    m_availableList->Setup(true, 0, static_cast<int>(m_availableIds.size()), kLayout, m_availableCell,
                           m_availableFrom, m_availableTo, false);
    m_availableList->SetOnItemClicked([this](int item, GUIScrollArea::Point) { OnAvailableClicked(item); });
    m_availableList->SetOnItemPressed([this](int item, GUIScrollArea::Point) { OnAvailablePressed(item); });
    m_availableList->SetOnScrollStart([this] { OnAvailableScrollStart(); });
    // One empty cell after the selected friends.
    m_selectedList->Setup(true, 0, static_cast<int>(m_selectedIds.size()) + 1, kLayout, m_selectedCell,
                          m_selectedFrom, m_selectedTo, false);
    m_selectedList->SetOnItemClicked([this](int item, GUIScrollArea::Point) { OnSelectedClicked(item); });
    m_selectedList->SetOnItemPressed([this](int item, GUIScrollArea::Point) { OnSelectedPressed(item); });
    m_selectedList->SetOnScrollStart([this] { OnSelectedScrollStart(); });
    if (GUILayout* layout = GetLayout()) {
        // Sending is possible only with somebody selected; the hint for an empty selection shows
        // exactly when the button does not.
        const bool any = !m_selectedIds.empty();
        layout->SetButtonVisible(kSend, any);
        layout->SetElementEnabled(kSend, any ? 1 : 0);
        layout->SetElementShown(kNobodySelected, !any);
    }
}

// The range check also refuses the empty cell after the selected friends: with 3 selected the list
// has cells 0 to 3, and a tap on 3 does nothing, not even a sound.
void CSelectFriendGui::Move(std::vector<std::string>& from, std::vector<std::string>& to, int item) {
    if (item < 0 || item >= static_cast<int>(from.size())) return;
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(kClickSound), kesto::stream::StreamManager::GetMainGroup());
    // Copied before it is erased: item 1 of a, b, c puts b at the end of the other list and leaves
    // a, c. A friend who is moved back therefore stands last, not at the alphabetical place.
    to.push_back(from[static_cast<std::size_t>(item)]);
    from.erase(from.begin() + item);
    Rebuild();
    // The indexes were those of the old order and would mark a different friend now.
    m_selectedPressed = m_availablePressed = -1;
}

void CSelectFriendGui::OnAvailableClicked(int item) {
    Move(m_availableIds, m_selectedIds, item);
}

void CSelectFriendGui::OnSelectedClicked(int item) {
    Move(m_selectedIds, m_availableIds, item);
}

// The callback comes last because the owner may end the window in it; nothing of the window is
// used after it.
void CSelectFriendGui::HideWith(const Closed& then) {
    Hide();
    if (then) then();
}

void CSelectFriendGui::OnButtonClicked(int element) {
    switch (element) {
        case kClose:
            HideWith(m_closed);
            return;
        case kSend: {
            Hide();
            // The owner may end this window: the ids are its own copy.
            const std::vector<std::string> ids = m_selectedIds;
            if (m_sent) m_sent(ids);
            return;
        }
        case kSelectAll:
            // Friends picked earlier keep their places and the rest follow in the order they were
            // listed.
            m_selectedIds.insert(m_selectedIds.end(), m_availableIds.begin(), m_availableIds.end());
            m_availableIds.clear();
            Rebuild();
            return;
        default:
            return;
    }
}

bool CSelectFriendGui::OnKeyRelease(int key) {
    if (key != KeyEventManager::kKeyBack) return false;
    HideWith(m_closed);
    return true;
}

TouchReceiver* CSelectFriendGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // An empty selected list still has its one empty cell, so it is not offered the touch; the
    // press goes on to the available list and then to the window's buttons.
    if (!m_selectedIds.empty()) {
        if (TouchReceiver* taken = m_selectedList->OnTouchPress(touch, pos)) return taken;
    }
    if (!m_availableIds.empty()) {
        if (TouchReceiver* taken = m_availableList->OnTouchPress(touch, pos)) return taken;
    }
    return CGui::OnTouchPress(touch, pos);
}

// The ids and names go, so GetShownName returns an empty string until the next Show; portraits
// stay for reuse.
void CSelectFriendGui::OnClose() {
    CGui::OnClose();
    m_friends.clear();
    m_selectedIds.clear();
    m_availableIds.clear();
}

void CSelectFriendGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_availableList->Update(elapsedMs);
    m_selectedList->Update(elapsedMs);
    TakeDownloadedPictures();
}

void CSelectFriendGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    ILayoutCanvas& canvas = GUIMgr::GetInstance()->GetCanvas();
    const std::uint32_t white = ApplyFade(kWhite);
    layout->DrawText(GetTextOrKey("STR_UI_SELECT_FRIENDS_TITLE"), kTitle, 0.0f, 0.0f, false, white);
    layout->DrawText(GetTextOrKey("STR_UI_SELECT_FRIENDS_SELECT"), kSelectAllCaption, 0.0f, 0.0f, false,
                     white);
    layout->DrawText(GetTextOrKey("STR_UI_SELECT_FRIENDS_SEND_GIFT"), kSendCaption, 0.0f, 0.0f, false, white);

    // Scrolled cells are drawn at their offsets whether visible or not, and the clip cuts off what
    // lies outside the list.
    layout->SetClipToElement(m_availableCell);
    for (std::size_t i = 0; i < m_availableIds.size(); ++i) {
        const std::string& id = m_availableIds[i];
        const GUIScrollArea::Point p = m_availableList->GetItemOffset(static_cast<int>(i));
        layout->RenderSpriteElement(
            static_cast<int>(i) == m_availablePressed ? kAvailablePressed : kAvailableCell, p.x, p.y, white);
        layout->DrawText(GetShownName(id), kAvailableName, p.x, p.y, false, white);
        const auto portrait = m_portraits.find(id);
        float r[4];
        if (portrait != m_portraits.end() && layout->GetElementRect(kPortrait, p.x, p.y, r)) {
            portrait->second->Update(kPortraitStepMs);
            // r holds x, y, width and height, while Rectf takes two corners: 100, 50, 40, 40
            // becomes 100, 50 to 140, 90.
            portrait->second->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]),
                                        kPortraitMaxScale * layout->GetScale());
            portrait->second->color = white;
            portrait->second->Draw();
        }
    }
    // The clip has to end here, or the selected list and the captions below would be cut to the
    // available list's area.
    layout->ClearClipElement();
    canvas.ResetClip();

    layout->SetClipToElement(m_selectedCell);
    for (std::size_t i = 0; i < m_selectedIds.size(); ++i) {
        // Offsets in layout units, as the available list's: the elements carry their own anchors.
        const GUIScrollArea::Point p = m_selectedList->GetItemOffset(static_cast<int>(i));
        layout->RenderSpriteElement(
            static_cast<int>(i) == m_selectedPressed ? kSelectedPressed : kSelectedCell, p.x, p.y, white);
        layout->DrawText(GetShownName(m_selectedIds[i]), kSelectedName, p.x, p.y, false, white);
    }
    layout->ClearClipElement();
    canvas.ResetClip();
    layout->DrawText(GetTextOrKey("STR_SNS_SELECTED_FRIENDS"), kSelectedCaption, 0.0f, 0.0f, false, white);
}

}  // namespace game::sns
