/*
 * Lets the player pick friends of a social network and send them an invitation. Show picks the
 * first logged-in tab; RefreshFriends asks for ids, LoadPage requests one page of names or user
 * data, and the answers fill maps kept per network, from which BuildList makes the sorted grid.
 * Answers come as events whose callbacks capture this window, and m_loading blocks tab changes,
 * paging and sending until they arrive. Update sets the buttons and collects late pictures,
 * RenderOverlay draws the grid and watches the connection, and every way out goes through
 * CloseWith.
 */
#include "game/online/friends/InviteFriendGui.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/SNSShareMsgManager.h"
#include "game/contracts/OptionsServices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/gui/BusyOverlayGui.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/input/SoundMgr.h"
#include "game/online/social/SNSManager.h"
#include "game/online/social/ShareTemplates.h"
#include "game/player/GameConfig.h"
#include "game/states/GameEventManager.h"
#include "game/states/SocialEvents.h"
#include "lib/ovsociallib/src/SNSTypes.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "webtools/Log.h"

namespace game::sns {

namespace {

constexpr int kFacebook = sociallib::CLIENT_SNS_FACEBOOK;
constexpr int kCommunity = sociallib::CLIENT_SNS_OVLIVE;
constexpr int kWeibo = sociallib::CLIENT_SNS_SINA_WEIBO;
constexpr int kNumbers = sociallib::CLIENT_SNS_NUMBER_PHONEBOOK;
constexpr int kGameCenter = sociallib::CLIENT_SNS_GAME_CENTER;
constexpr int kTestNetwork = sociallib::CLIENT_SNS_TEST;
constexpr int kBackKey = 4;
constexpr float kTabletAspect = 1.4f;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

std::string Text(const char* key) {
    return GetTextOrKey(key);
}

// The number that goes into the tracking event; a network without one is tracked as 0.
unsigned NetworkCode(int network) {
    switch (network) {
        case kFacebook:
            return 52009;
        case kCommunity:
            return 52008;
        case kWeibo:
            return 52011;
        default:
            return 0;
    }
}

// Gives the element of the unselected icon. The selected one is the next element, so 14 becomes
// 15, except for 31, which RenderOverlay draws in both cases.
int TabIcon(int network) {
    switch (network) {
        case kTestNetwork:
        case kFacebook:
            return 14;
        case kWeibo:
            return 16;
        case kCommunity:
            return 28;
        case kNumbers:
            return 30;
        default:
            return 31;
    }
}

std::string FieldOf(const SocialUserData& user, const char* field) {
    const auto found = user.fields.find(field);
    return found != user.fields.end() ? found->second : std::string();
}

}  // namespace

// Stops at the first space and drops control bytes: "Ann Lee" gives "Ann", and a name starting
// with a space gives an empty word. Bytes from 0x80 up are kept, so UTF-8 letters stay whole.
std::string CInviteFriendGui::FirstWord(const std::string& name) {
    std::string word;
    for (const char c : name) {
        if (c == ' ') break;
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) continue;
        word.push_back(c);
    }
    return word;
}

// Only prepares the lists, the ring and the sprite. Tabs are chosen and friends requested in Show,
// so a window that is built but not shown asks the network for nothing.
CInviteFriendGui::CInviteFriendGui(Session& session, Finished onClose, std::function<void()> second)
    : CGui(kLayout, true, true, true, kOrder),
      m_session(session),
      m_onClose(std::move(onClose)),
      m_second(std::move(second)) {
    m_tabList = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    m_friendList = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    const float scale = GetLayout() != nullptr ? GetLayout()->GetScale() : 1.0f;
    m_loadingAnimation = std::make_unique<SpritePlayer>(kesto::String(kLoadingFile), 0.0f, 0.0f);
    m_loadingAnimation->SetAnim(0, true);
    m_loadingAnimation->SetScale(0.33f * scale);
    const LayoutScreen& screen = LayoutScreen::Current();
    // Picks the element set for the screen shape. A screen of 1024 by 768 has an aspect of 1.33
    // and gets five columns; one of 800 by 480 has 1.67 and, when not marked wide, keeps the
    // members' initial values.
    if (!screen.wide && screen.height > 0.0f && screen.width / screen.height < kTabletAspect) {
        m_frameElement = 7, m_areaElement = 66, m_rowElement = 64, m_columns = 5, m_backgroundElement = 3;
    } else if (screen.wide) {
        m_frameElement = 6, m_areaElement = 61, m_rowElement = 63, m_columns = 4, m_backgroundElement = 2;
    }
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile), kesto::String());
}

CInviteFriendGui::~CInviteFriendGui() {
    // The registered callbacks capture this window, so they have to go before its members do.
    if (GameEventManager* events = GameEventManager::GetInstance()) events->UnregisterListener(this);
    // The overlay belongs to a member pointer that is freed right after this body, so the stack
    // must let go of it first.
    GUIStack* stack = GUIStack::GetInstance();
    if (m_connecting != nullptr && stack != nullptr && stack->Contains(m_connecting.get()))
        stack->RemoveGui(m_connecting.get());
    // Its button calls this window: it goes with it.
    if (m_noInternet != nullptr && stack != nullptr && stack->Contains(m_noInternet)) {
        stack->RemoveGui(m_noInternet);
        delete m_noInternet;
    }
}

SNSManager* CInviteFriendGui::Manager() const {
    return SNSManager::GetInstance();
}

// The social host's own check wins when it is set; otherwise the town host answers.
bool CInviteFriendGui::Reachable() const {
    if (const SNSManager* manager = Manager(); manager != nullptr && manager->GetHost().networkReachable)
        return manager->GetHost().networkReachable();
    return m_session.townHost.IsNetworkReachable();
}

// 0 stands for "no tab selected", and the other methods rely on it to mean that no network is
// logged in.
int CInviteFriendGui::GetSelectedNetwork() const {
    if (m_selectedTab < 0 || m_selectedTab >= static_cast<int>(m_tabs.size())) return 0;
    return m_tabs[static_cast<std::size_t>(m_selectedTab)];
}

// At least 1, even without a config: a page size of 0 would request nothing and never move on to
// the next page.
std::size_t CInviteFriendGui::MaxShown() const {
    const CGameConfig* config = CGameConfig::GetInstance();
    const std::size_t most = config != nullptr ? config->GetMaxDisplayedFriends() : 0;
    return most > 0 ? most : 1;
}

// False both for a network not loaded yet and for one with an empty list; the overlay tells these
// apart by the ids.
bool CInviteFriendGui::HasFriends() const {
    const auto found = m_friendsByNetwork.find(GetSelectedNetwork());
    return GetSelectedNetwork() != 0 && found != m_friendsByNetwork.end() && !found->second.empty();
}

std::vector<std::string> CInviteFriendGui::GetNameTexts() const {
    std::vector<std::string> texts;
    for (const auto& name : m_names) texts.push_back(name->GetText());
    return texts;
}

const GUIAutoScrollText* CInviteFriendGui::GetNameText(std::size_t index) const {
    return index < m_names.size() ? m_names[index].get() : nullptr;
}

bool CInviteFriendGui::IsTicked(const std::string& id) const {
    const auto found = m_ticked.find(id);
    return found != m_ticked.end() && found->second;
}

const CGui* CInviteFriendGui::GetConnectingWindow() const {
    return m_connecting.get();
}

const CGui* CInviteFriendGui::GetNoInternetPopup() const {
    return m_noInternet;
}

void CInviteFriendGui::Play(const char* sound) const {
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(sound), kesto::stream::StreamManager::GetMainGroup());
}

// The first tab depends on the game's language, the second is the same for all. The position
// matters, as RenderOverlay uses another background for the first tab.
void CInviteFriendGui::BuildTabs() {
    m_tabs.clear();
    m_tabs.push_back(m_session.optionsServices.IsChinese() ? kWeibo : kFacebook);
    m_tabs.push_back(kCommunity);
}

void CInviteFriendGui::Show() {
    if (GUILayout* layout = GetLayout()) {
        // Tab icons such as 14 or 28 are drawn by hand in RenderOverlay, moved by the scroll
        // offset. Left visible, the layout would paint them a second time at their fixed places.
        for (int e = 10; e <= 31; ++e) {
            if (e < 22 || e > 23) layout->SetElementShown(e, false);
        }
        layout->SetElementEnabled(48, 0);
        layout->SetElementEnabled(49, 0);
        layout->SetElementShown(m_backgroundElement, true);
    }
    CGui::Show();
    BuildTabs();
    m_selectedTab = -1;
    const SNSManager* manager = Manager();
    // The first tab that is logged in wins. With none, or without a manager, the index stays -1
    // and the overlay shows the hint to connect.
    for (std::size_t i = 0; i < m_tabs.size() && manager != nullptr; ++i) {
        if (manager->IsLoggedIn(m_tabs[i])) {
            m_selectedTab = static_cast<int>(i);
            break;
        }
    }
    m_tabList->Setup(true, 0, static_cast<int>(m_tabs.size()), kLayout, kTabArea, kTabRow, kTabNextRow,
                     false);
    // Capturing this window is fine for the list's lifetime, as the window owns the list.
    m_tabList->SetOnItemClicked([this](int item, GUIScrollArea::Point) { OnTabClicked(item); });
    RefreshFriends();
    if (Reachable()) m_session.adBanner.ShowBanner();
}

void CInviteFriendGui::RefreshFriends() {
    // Ticks hold ids of the network shown until now, so they must not survive a change of tab and
    // end up among the recipients of another network.
    m_ticked.clear();
    m_sortedIds.clear();
    const int network = GetSelectedNetwork();
    SNSManager* manager = Manager();
    if (network == 0 || manager == nullptr) {
        BuildList();
        return;
    }
    // An entry counts as loaded even when its list is empty, so a network with nobody to invite is
    // not asked again. While a request runs, no second one is started.
    if (m_friendsByNetwork.count(network) != 0 || m_loading) {
        BuildList();
        return;
    }
    // Set before the request goes out, so that an answer arriving during the call can already
    // clear it.
    m_loading = true;
    if (GameEventManager* events = GameEventManager::GetInstance()) {
        events->RegisterEventCallback(
            kEventSocialFriendsOthers, this,
            [this](common::EventDispatcher::EventPtr event) {
                const auto* status = dynamic_cast<const SNSRequestStatusEvent*>(event.get());
                if (status != nullptr) OnFriendsReceived(status->network);
            },
            false);
    }
    const int mode = network == kGameCenter || network == kWeibo ? 2 : 1;
    manager->RequestFriends(network, mode, {});
}

// The event only names the network; the ids are then read from the manager's cache. An answer for
// a tab that is not selected is ignored.
void CInviteFriendGui::OnFriendsReceived(int network) {
    SNSManager* manager = Manager();
    if (manager == nullptr || network != GetSelectedNetwork()) return;
    const std::vector<std::string> ids = manager->GetDataCache(network)->GetList(TSNSData::kFriendsToInvite);
    LoadPage(ids, network, 0, MaxShown());
}

// Requests the ids from `first` up to but not including `end`. With 45 ids, a page of 40 to 60 is
// cut to 40 to 45 and asks for five.
void CInviteFriendGui::LoadPage(const std::vector<std::string>& ids, int network, std::size_t first,
                                std::size_t end) {
    m_loading = true;
    IdsOf(network) = ids;
    if (ids.empty()) {
        m_loading = false;
        // The bare index creates an empty entry, which is what tells RefreshFriends that this
        // network has been loaded.
        m_friendsByNetwork[network];
        BuildList();
        return;
    }
    // The bounds are stored as well as used: OnPage and OnUserDataReceived compare late answers
    // with them.
    m_pageFirst = static_cast<unsigned>(std::min(first, ids.size()));
    m_pageEnd = static_cast<unsigned>(std::min(end, ids.size()));
    const std::vector<std::string> page(ids.begin() + m_pageFirst, ids.begin() + m_pageEnd);
    SNSManager* manager = Manager();
    GameEventManager* events = GameEventManager::GetInstance();
    if (manager == nullptr || events == nullptr) {
        m_loading = false;
        return;
    }
    // These two networks give names first, and OnNamesReceived then asks for the rest. The others
    // send names and pictures in one answer. The callback is registered before the request in both
    // cases, so that no answer is missed.
    if (network == kGameCenter || network == kTestNetwork) {
        events->RegisterEventCallback(
            kEventSocialUserNames, this,
            [this](common::EventDispatcher::EventPtr event) {
                const auto* status = dynamic_cast<const SNSRequestStatusEvent*>(event.get());
                if (status != nullptr) OnNamesReceived(status->success, status->network);
            },
            true);
        manager->RequestUserNames(network, page);
    } else {
        ListenForUserData();
        manager->RequestUserData(network, page);
    }
}

// Shared by LoadPage and OnNamesReceived, so both kinds of network end in OnUserDataReceived.
void CInviteFriendGui::ListenForUserData() {
    GameEventManager* events = GameEventManager::GetInstance();
    if (events == nullptr) return;
    events->RegisterEventCallback(
        kEventSocialUserData, this,
        [this](common::EventDispatcher::EventPtr event) {
            const auto* data = dynamic_cast<const SNSUserDataStatusEvent*>(event.get());
            if (data != nullptr) OnUserDataReceived(data->success, data->network, data->users);
        },
        false);
}

// Compares the id both as stored and without its credential type, because an answer may carry
// either form. The end is cut to the list's size, so a list that became shorter is not read past
// its end.
bool CInviteFriendGui::OnPage(int network, const std::string& id) const {
    const auto ids = m_idsByNetwork.find(network);
    if (ids == m_idsByNetwork.end()) return false;
    const std::size_t end = std::min<std::size_t>(m_pageEnd, ids->second.size());
    for (std::size_t i = m_pageFirst; i < end; ++i) {
        if (ids->second[i] == id || StripCredentialType(ids->second[i]) == id) return true;
    }
    return false;
}

void CInviteFriendGui::OnNamesReceived(bool success, int network) {
    SNSManager* manager = Manager();
    if (!success || manager == nullptr) {
        m_loading = false;
        return;
    }
    std::map<std::string, SocialUserData> named;
    // The cache can also hold names of other pages, so only those on the current page are taken.
    for (const auto& [id, name] : manager->GetDataCache(network)->GetUserNames()) {
        if (!OnPage(network, id)) continue;
        SocialUserData user;
        user.fields = {{"id", id}, {"name", name}, {"picture", ""}};
        named.emplace(id, std::move(user));
    }
    // Names of a page no longer shown.
    if (named.empty() && !manager->GetDataCache(network)->GetUserNames().empty()) return;
    // Also reached when the cache holds no names at all: the list then becomes empty and the wait
    // ends.
    m_loading = false;
    m_friendsByNetwork[network] = named;
    // Pictures are requested only for friends without a portrait, so paging back to known friends
    // costs no second download.
    std::vector<std::string> missing;
    for (const auto& [id, user] : named) {
        if (m_portraits[network].count(id) == 0) missing.push_back(id);
    }
    if (!missing.empty()) {
        ListenForUserData();
        manager->RequestUserData(GetSelectedNetwork(), missing);
    }
    // The list appears with names alone; portraits are looked up by id while drawing and so turn
    // up later without a rebuild.
    if (network == GetSelectedNetwork()) BuildList();
}

void CInviteFriendGui::OnUserDataReceived(bool success, int network,
                                          const std::map<std::string, SocialUserData>& users) {
    if (!success) {
        m_loading = false;
        return;
    }
    // Walks the page's own ids rather than the answer's. Each user is thus stored under the id
    // this window uses, even when the answer names it without the credential type.
    const auto ids = m_idsByNetwork.find(network);
    std::vector<std::pair<std::string, const SocialUserData*>> onPage;
    if (ids != m_idsByNetwork.end()) {
        const std::size_t end = std::min<std::size_t>(m_pageEnd, ids->second.size());
        for (std::size_t i = m_pageFirst; i < end; ++i) {
            const std::string& id = ids->second[i];
            auto user = users.find(id);
            if (user == users.end()) user = users.find(StripCredentialType(id));
            if (user != users.end()) onPage.emplace_back(id, &user->second);
        }
    }
    // An answer for a page no longer shown: its ids are not on this one.
    if (onPage.empty() && !users.empty()) return;
    m_loading = false;
    // The users are merged into the existing map, so an answer for only the missing portraits
    // leaves the other friends of the page in place.
    auto& friends = m_friendsByNetwork[network];
    auto& portraits = m_portraits[network];
    std::map<std::string, SocialUserData> awaited;
    for (const auto& [id, user] : onPage) {
        SocialUserData stored = *user;
        // BuildList takes the id from this field, and ticks and recipients follow from there, so
        // it has to be the same id as the map key.
        stored.fields["id"] = id;
        // A user with picture data gets a portrait at once, one with only an address is put on the
        // waiting list, and one with neither keeps the cell's own face.
        if (!stored.picture.empty() && portraits.count(id) == 0)
            portraits[id] = std::make_unique<PortraitSpritePlayer>(stored);
        else if (stored.picture.empty() && !stored.fields["picture"].empty() && portraits.count(id) == 0)
            awaited[id] = stored;
        // The move comes last because the portrait and the waiting list above still read from
        // `stored`.
        friends[id] = std::move(stored);
    }
    // Data with only the picture's address: the session's friend cache
    // downloads it, and Update makes the portrait once it has arrived.
    for (const auto& [id, user] : awaited) m_awaitedPictures[network].insert(id);
    if (!awaited.empty()) m_session.friendCache.RequestPictures(awaited);
    if (network == GetSelectedNetwork()) BuildList();
}

const PortraitSpritePlayer* CInviteFriendGui::GetPortrait(const std::string& id) const {
    const auto network = m_portraits.find(GetSelectedNetwork());
    if (network == m_portraits.end()) return nullptr;
    const auto found = network->second.find(id);
    return found != network->second.end() ? found->second.get() : nullptr;
}

// Asks the friend cache about each awaited id on every update. An id stays in the set until its
// download has ended, well or badly, and is then removed, so a failed picture is not asked for
// again.
void CInviteFriendGui::TakeDownloadedPictures() {
    for (auto& [network, ids] : m_awaitedPictures) {
        for (auto id = ids.begin(); id != ids.end();) {
            SocialUserData user;
            if (!m_session.friendCache.GetDownloadedUser(*id, user)) {
                ++id;
                continue;
            }
            // A failed download leaves the cell's own face.
            if (!user.picture.empty() && m_portraits[network].count(*id) == 0) {
                user.fields["id"] = *id;
                m_portraits[network][*id] = std::make_unique<PortraitSpritePlayer>(user);
            }
            // Erasing ends the old iterator; the loop goes on from the one that erase returns.
            id = ids.erase(id);
        }
    }
}

// Rebuilds rows, names and order from the friends stored for the selected network. Call it after
// any change to that map, as the grid is not updated otherwise.
void CInviteFriendGui::BuildList() {
    const auto found = m_friendsByNetwork.find(GetSelectedNetwork());
    const std::size_t count =
        GetSelectedNetwork() != 0 && found != m_friendsByNetwork.end() ? found->second.size() : 0;
    // Rounds up to whole rows: 13 friends in 4 columns give 16 / 4 = 4 rows. An empty list still
    // has one row.
    m_rows = std::max(1u, static_cast<unsigned>((count + m_columns - 1) / m_columns));
    m_friendList->Setup(true, 0, static_cast<int>(m_rows), kLayout, m_areaElement, m_rowElement,
                        kFriendNextRow, true);
    m_friendList->SetOnItemClicked(
        [this](int row, GUIScrollArea::Point pos) { OnFriendCellClicked(row, pos); });
    // m_names and m_sortedIds are filled together and share one index, the cell number.
    // RenderOverlay checks that index against the ids only, so the two must keep the same length.
    m_names.clear();
    m_sortedIds.clear();
    // Beyond this point `found` is valid, since a count above 0 needs an entry.
    if (count == 0) return;
    std::vector<std::pair<std::string, std::string>> byWord;  // first word, id
    for (const auto& [id, user] : found->second) {
        byWord.emplace_back(FirstWord(FieldOf(user, "name")), FieldOf(user, "id"));
    }
    // Compares bytes, so capitals come before small letters. The stable sort leaves friends with
    // the same first word in the map's order, which is by id.
    std::stable_sort(byWord.begin(), byWord.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [word, id] : byWord) {
        m_sortedIds.push_back(id);
        auto name = std::make_unique<GUIAutoScrollText>(kLayout, kName, 40.0f, 1.2f, 1);
        name->SetText(word);
        m_names.push_back(std::move(name));
    }
}

// A tab that is logged in is shown at once. Any other first starts a login, and the selection
// changes only when OnLoginFinished reports success.
void CInviteFriendGui::OnTabClicked(int index) {
    if (m_tabs.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(m_tabs.size()) - 1);
    // While loading, the answers are matched against the selected network, so the tab has to stay
    // as it is until they arrive.
    if (index == m_selectedTab || m_loading) return;
    Play(kClickSound);
    const int network = m_tabs[static_cast<std::size_t>(index)];
    SNSManager* manager = Manager();
    if (manager == nullptr) return;
    if (manager->IsLoggedIn(network)) {
        if (Reachable() && !m_session.adBanner.IsBannerShown()) m_session.adBanner.ShowBanner();
        m_selectedTab = index;
        RefreshFriends();
        return;
    }
    m_session.adBanner.HideBanner();
    // Made at the first login and then used again for later ones. The ownership mark says that
    // this window keeps it, so leaving the stack must not free it.
    if (m_connecting == nullptr) {
        m_connecting = std::make_unique<CBusyOverlayGui>(Text("STR_POP_CONNECTING"), 0);
        m_connecting->SetOwnership(WindowOwnership::kOwner);
    }
    if (GUIStack* stack = GUIStack::GetInstance(); stack != nullptr && !stack->Contains(m_connecting.get()))
        stack->AddGui(m_connecting.get());
    // Remembered because the login event does not say which tab it was for; the callback reads it
    // when the event comes.
    m_loginTab = index;
    if (GameEventManager* events = GameEventManager::GetInstance()) {
        events->RegisterEventCallback(
            kEventSocialLogin, this,
            [this](common::EventDispatcher::EventPtr event) {
                const auto* status = dynamic_cast<const SNSRequestStatusEvent*>(event.get());
                // An event of an unexpected type counts as a failed login, so the overlay still
                // goes away.
                OnLoginFinished(status != nullptr && status->success, m_loginTab);
            },
            true);
    }
    // Kept for OnClose, which passes it on to the options services.
    m_pendingLoginNetwork = network;
    manager->Login(network);
}

// After a failure the former tab stays selected. The overlay is removed and the friends are
// refreshed in both cases.
void CInviteFriendGui::OnLoginFinished(bool success, int tab) {
    if (success && tab >= 0) m_selectedTab = tab;
    if (m_connecting != nullptr) {
        if (GUIStack* stack = GUIStack::GetInstance()) stack->RemoveGui(m_connecting.get());
    }
    RefreshFriends();
}

// Finds the friend under the finger from the row and the x position, then flips the tick. A touch
// outside the columns or on an empty cell has no effect.
void CInviteFriendGui::OnFriendCellClicked(int row, kesto::core::TVector2D<float> pos) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || m_columns == 0) return;
    const float cellWidth = static_cast<float>(layout->GetWord(m_rowElement, layout_word::kBoxWidth)) /
                            static_cast<float>(m_columns);
    if (cellWidth <= 0.0f) return;
    // The touch is in screen pixels, so it is divided by the scale before the row's left edge, in
    // layout units, is taken off.
    const float x =
        pos.x / layout->GetScale() - static_cast<float>(layout->GetWord(m_rowElement, kLayoutWordX));
    // With cells 100 wide, x = 250 gives column 2. Rounding down matters left of the row: x = -10
    // gives -1 and is refused, where a plain cast would give column 0.
    const int column = static_cast<int>(std::floor(x / cellWidth));
    if (column < 0 || column >= static_cast<int>(m_columns)) return;
    // Cells count row by row: row 2, column 1 of 4 is entry 9. A negative row would wrap to a huge
    // number here, so it is tested before the entry is used.
    const std::size_t entry = static_cast<std::size_t>(row) * m_columns + static_cast<std::size_t>(column);
    if (row < 0 || entry > m_pageEnd - m_pageFirst || entry >= m_sortedIds.size()) return;
    Play(kClickSound);
    // The index creates a false entry at the first touch. Unticking leaves the entry in the map,
    // so readers must test its value and not the map's size.
    bool& ticked = m_ticked[m_sortedIds[entry]];
    ticked = !ticked;
}

// The scroll lists get the touch first, so a drag that starts on them scrolls even where a layout
// zone lies beneath.
TouchReceiver* CInviteFriendGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    if (TouchReceiver* taken = m_tabList->OnTouchPress(touch, pos)) return taken;
    if (TouchReceiver* taken = m_friendList->OnTouchPress(touch, pos)) return taken;
    return CGui::OnTouchPress(touch, pos);
}

bool CInviteFriendGui::OnKeyRelease(int key) {
    if (key != kBackKey) return false;
    OnButtonClicked(kClose);
    return true;
}

void CInviteFriendGui::OnButtonClicked(int element) {
    switch (element) {
        case kClose: {
            ovwebtools::Log(
                ovwebtools::kLogVerbose,
                "[CInviteFriendGui::OnButtonClicked()] Invoked with buttonId=k_InviteFriends_Ui_TA_Close");
            if (!m_onClose) return;
            ovwebtools::Log(ovwebtools::kLogVerbose, "[CInviteFriendGui::OnButtonClicked()] Closing");
            // Shares under way are cancelled only when the player closes the window. Closing after
            // a send skips this step, as it would stop the invitation just made.
            if (SNSManager* manager = Manager()) ShareTemplates(*manager).CancelShares();
            Play(kCloseSound);
            CloseWith(false);
            ovwebtools::Log(ovwebtools::kLogVerbose, "[CInviteFriendGui::OnButtonClicked()] Closed");
            return;
        }
        case kSend:
            if (!m_loading && GetSelectedNetwork() != 0) Send();
            return;
        case kNext: {
            const int network = GetSelectedNetwork();
            if (network == 0 || m_loading) return;
            // Taken as a copy, since LoadPage writes to the very entry that a reference would
            // point to.
            const std::vector<std::string> ids = IdsOf(network);
            const std::size_t most = MaxShown();
            std::size_t first = 0, end = most;
            // Pages go round. With 45 ids and 20 a page the ranges are 0 to 20, 20 to 40 and 40 to
            // 45; the end then equals the size, and the next press starts at 0 again.
            if (m_pageEnd < ids.size()) first = m_pageFirst + most, end = m_pageEnd + most;
            // The old page and its ticks go before the new one is requested, so nobody can be
            // invited who is no longer visible.
            m_friendsByNetwork[network].clear();
            m_ticked.clear();
            LoadPage(ids, network, first, end);
            return;
        }
        default:
            return;
    }
}

// Collects the ticked ids, tracks them, sends by the way the network needs and reports the
// progress. With nobody ticked it returns before any of that.
void CInviteFriendGui::Send() {
    SNSManager* manager = Manager();
    if (manager == nullptr) return;
    const int network = GetSelectedNetwork();
    const TSNSShareMsgManager* table = TSNSShareMsgManager::GetInstance();
    const std::shared_ptr<CSNSShareMsgEntity> invitation =
        table != nullptr ? table->GetItemById(kInvitationTemplate) : nullptr;
    std::vector<std::string> recipients;
    for (const auto& [id, ticked] : m_ticked) {
        if (ticked) recipients.push_back(id);
    }
    if (recipients.empty()) return;
    const SNSHost& host = manager->GetHost();
    // One event per recipient, sent before the invitations and so independent of whether they
    // succeed.
    for (const std::string& id : recipients) {
        if (host.track) {
            host.track(kTrackingEvent,
                       {TrackingValue(id), TrackingValue(1), TrackingValue(NetworkCode(network)),
                        TrackingValue(GetTrackingLevelValue())});
        }
    }
    // Without an invitation entry the texts and the link are empty, and sending still goes ahead.
    const std::string text = invitation != nullptr ? manager->Text(invitation->GetTextKey3()) : std::string();
    const std::string ignored =
        invitation != nullptr ? manager->Text(invitation->GetTextKey2()) : std::string();
    const std::string link = invitation != nullptr ? invitation->GetString1() : std::string();
    ShareTemplates templates(*manager);
    if (network == kCommunity) {
        // This network gets one invitation per friend, while the phone numbers further down go out
        // together in a single one.
        for (const std::string& id : recipients) manager->SendInvite(network, text, {id}, ignored, link);
    } else if (network == kWeibo) {
        templates.ShareTemplateToFriends(kWeibo, kInvitationTemplate, recipients, std::string(), 2);
    } else if (network == kNumbers) {
        manager->SendInvite(network, text, recipients, ignored, link);
    } else {
        if (GameEventManager* events = GameEventManager::GetInstance()) {
            events->RegisterEventCallback(
                kEventSocialGameRequest, this,
                [this](common::EventDispatcher::EventPtr event) {
                    const auto* status = dynamic_cast<const SNSRequestStatusEvent*>(event.get());
                    if (status != nullptr && status->success && status->network == kFacebook &&
                        m_waitingForRequest)
                        CloseWith(true);
                },
                false);
        }
        // Set before the share, so an answer that comes during the call already finds it. The
        // callback closes the window only while this is set; a failed request leaves the window
        // open for another try.
        m_waitingForRequest = true;
        templates.ShareTemplateToFriends(kFacebook, kInvitationTemplate, recipients, std::string(), 1);
    }
    // Progress is counted when sending, not when an answer comes. The quest gets 1 per send, the
    // achievement one per recipient: three friends add 3.
    if (host.questEvent) host.questEvent(kQuestKind, -1, 1);
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        if (const auto achievement = achievements->FindByTargetAndKind(-1, kAchievementKind))
            m_session.townPlayer.AddAchievementProgress(achievement->GetId(),
                                                        static_cast<int>(recipients.size()));
    }
    // Only the Facebook request has an answer to wait for; the other networks close the window at
    // once.
    if (network != kFacebook) CloseWith(true);
}

// The one way out for the close button and for a finished send. The flag lets only the first call
// through, so the owner hears once, even if a request is answered after the player has closed the
// window. The callback comes last, when the window is already closed and hidden.
void CInviteFriendGui::CloseWith(bool sent) {
    if (m_closed) return;
    m_closed = true;
    m_waitingForRequest = false;
    Close();
    Hide();
    if (m_onClose) m_onClose(sent);
}

void CInviteFriendGui::OnClose() {
    CGui::OnClose();
    m_session.adBanner.HideBanner();
    // A login started here is handed on, whether or not it succeeded, so the options side can take
    // it up after the window has gone.
    if (m_pendingLoginNetwork != 0) m_session.optionsServices.RequestOnlineLogin(m_pendingLoginNetwork);
}

void CInviteFriendGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_tabList->Update(elapsedMs);
    m_friendList->Update(elapsedMs);
    for (auto& name : m_names) name->Update(elapsedMs);
    m_loadingAnimation->Update(elapsedMs);
    // Done before the layout check and while loading as well, so pictures keep arriving whatever
    // the list is doing.
    TakeDownloadedPictures();
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // Neither sending nor paging is possible until the answer is in, so both buttons disappear.
    if (m_loading) {
        layout->SetButtonVisible(kSend, false);
        layout->SetButtonVisible(kNext, false);
        return;
    }
    bool anyTicked = false;
    for (const auto& [id, ticked] : m_ticked) anyTicked = anyTicked || ticked;
    const int network = GetSelectedNetwork();
    const auto ids = m_idsByNetwork.find(network);
    // Paging is offered only when the ids exceed one page: with 20 a page, 20 ids show no button
    // and 21 do.
    const bool paged = HasFriends() && ids != m_idsByNetwork.end() && ids->second.size() > MaxShown();
    layout->SetButtonVisible(kSend, anyTicked && network != 0);
    layout->SetButtonVisible(kNext, paged);
}

void CInviteFriendGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    ILayoutCanvas& canvas = GUIMgr::GetInstance()->GetCanvas();
    const std::uint32_t white = ApplyFade(kWhite);
    layout->DrawText(Text("STR_ONLINE_ADD_FRIENDS_ISLAND"), kTitle, 0.0f, 0.0f, false, white);

    layout->SetClipToElement(kTabArea);
    auto drawTab = [&](std::size_t i) {
        const GUIScrollArea::Point offset = m_tabList->GetItemOffset(static_cast<int>(i));
        const bool selected = static_cast<int>(i) == m_selectedTab;
        // Two independent steps choose the background: 1 for the first tab and 2 for the selected
        // one. The first tab when selected is thus kTabBackground + 3.
        const int background = kTabBackground + (i == 0 ? 1 : 0) + (selected ? 2 : 0);
        layout->RenderSpriteElement(background, offset.x, offset.y, white);
        const int icon = TabIcon(m_tabs[i]);
        layout->RenderSpriteElement(icon == 31 ? icon : icon + (selected ? 1 : 0), offset.x, offset.y, white);
    };
    // The selected tab is left out here and drawn last, so it lies on top where tabs overlap.
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        if (static_cast<int>(i) != m_selectedTab) drawTab(i);
    }
    // A network other than 0 means that the index was checked against the tabs, so the cast cannot
    // meet -1.
    if (GetSelectedNetwork() != 0) drawTab(static_cast<std::size_t>(m_selectedTab));
    layout->ClearClipElement();
    canvas.ResetClip();

    const auto ids = m_idsByNetwork.find(GetSelectedNetwork());
    const bool paged = ids != m_idsByNetwork.end() && ids->second.size() > MaxShown();
    // Four cases follow, in this order: the grid of friends, the note that nobody is left to
    // invite, the ring while waiting, and the hint to connect when no tab is selected.
    if (HasFriends() && !m_loading) {
        layout->SetClipToElement(m_areaElement);
        const float rowX = static_cast<float>(layout->GetWord(m_rowElement, kLayoutWordX));
        const float cellWidth = static_cast<float>(layout->GetWord(m_rowElement, layout_word::kBoxWidth)) /
                                static_cast<float>(m_columns);
        const float cellOrigin = static_cast<float>(layout->GetWord(kCell, kLayoutWordX)) - 4.0f;
        const auto& portraits = m_portraits[GetSelectedNetwork()];
        for (unsigned row = 0; row < m_rows; ++row) {
            const GUIScrollArea::Point offset = m_friendList->GetItemOffset(static_cast<int>(row));
            for (unsigned column = 0; column < m_columns; ++column) {
                const std::size_t entry = static_cast<std::size_t>(row) * m_columns + column;
                if (entry >= m_sortedIds.size()) break;
                // The cell elements exist once in the layout and are moved to each column. With a
                // row at 30, a cell origin of 20 and cells 100 wide, column 2 is drawn 210 to the
                // right, plus the scroll offset.
                const float dx = offset.x + rowX - cellOrigin + static_cast<float>(column) * cellWidth;
                const float dy = offset.y;
                const std::string& id = m_sortedIds[entry];
                if (IsTicked(id)) {
                    layout->RenderSpriteElement(kCellTicked, dx, dy, white);
                    layout->RenderSpriteElement(kTick, dx, dy, white);
                    layout->DrawText(Text("STR_UI_INVITE_UNCHECK"), kTickLabel, dx, dy, false, white);
                } else {
                    layout->RenderSpriteElement(kCell, dx, dy, white);
                    layout->DrawText(Text("STR_UI_INVITE_CHECK"), kTickLabel, dx, dy, false, white);
                }
                m_names[entry]->Render(dx, dy);
                const auto portrait = portraits.find(id);
                float r[4];
                // The rectangle comes as position and size, while Rectf takes edges, hence the
                // sums. A friend without a portrait keeps the face drawn with the cell.
                if (portrait != portraits.end() && layout->GetElementRect(kPortrait, dx, dy, r)) {
                    portrait->second->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]),
                                                10.0f * layout->GetScale());
                    portrait->second->color = white;
                    portrait->second->Draw();
                }
            }
        }
        // The clip has to end here, or the captions outside the list area would be cut away.
        layout->ClearClipElement();
        canvas.ResetClip();
        bool anyTicked = false;
        for (const auto& [id, ticked] : m_ticked) anyTicked = anyTicked || ticked;
        if (anyTicked) {
            layout->DrawText(
                Text(GetSelectedNetwork() == kNumbers ? "STR_UI_INVITE_SMS" : "STR_BUT_ADDNEIGHBORS"),
                kSendCaption, 0.0f, 0.0f, false, white);
        }
        if (paged) layout->DrawText(Text("STR_UI_NEXT"), kNextCaption, 0.0f, 0.0f, false, white);
    } else if (const auto loaded = m_idsByNetwork.find(GetSelectedNetwork());
               GetSelectedNetwork() != 0 && !m_loading && loaded != m_idsByNetwork.end() &&
               loaded->second.empty()) {
        // Every friend already plays: saying so, where a turning ring would wait for nothing.
        layout->DrawText(Text("STR_UI_INVITE_NOBODY"), kConnectHint, 0.0f, 0.0f, false, white);
    } else if (GetSelectedNetwork() != 0) {
        // Reached while a request runs, or when the selected network has no friends to show yet.
        float r[4];
        if (layout->GetElementRect(kLoadingPlace, r)) {
            m_loadingAnimation->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]),
                                          0.33f * layout->GetScale());
            m_loadingAnimation->Draw();
        }
    } else {
        // No tab logged in: the hint to connect.
        layout->DrawText(Text("STR_POP_MUST_CONNECT"), kConnectHint, 0.0f, 0.0f, false, white);
    }
    // Drawn after the lists, so the frame covers the cut edges of the scrolled rows.
    layout->RenderSpriteElement(m_frameElement, 0.0f, 0.0f, white);
    WatchNetwork();
}

// Called at the end of each drawn frame. It keeps the banner in step with the connection and opens
// the message about a missing connection, whose button closes this window.
void CInviteFriendGui::WatchNetwork() {
    GUIStack* stack = GUIStack::GetInstance();
    const bool connecting =
        stack != nullptr && m_connecting != nullptr && stack->Contains(m_connecting.get());
    if (Reachable()) {
        // The banner returns only when the connecting overlay was absent in both this frame and
        // the last, so it does not flash up just as the overlay goes.
        if (!m_connectingShownLastFrame && !connecting && !m_session.adBanner.IsBannerShown())
            m_session.adBanner.ShowBanner();
    } else if (m_noInternet == nullptr && stack != nullptr) {
        m_session.adBanner.HideBanner();
        // The pointer stays set afterwards, so the message is opened at most once per window,
        // however long the connection is gone.
        m_noInternet = new CPortraitPopupGui(
            m_session, CPortraitPopupGui::kOkOnly, [this] { OnButtonClicked(kClose); }, [] {},
            Text("STR_POP_NO_INTERNET_TITLE"), Text("STR_ERROR_NO_INTERNET"), Text("STR_BUT_OK"),
            std::string());
        stack->AddGui(m_noInternet);
    }
    if (connecting) m_session.adBanner.HideBanner();
    m_connectingShownLastFrame = connecting;
}

}  // namespace game::sns
