/*
 * Takes the player from choosing a gift to the result popup, with m_step saying which window is
 * due. A chosen gift goes straight to SendToFriends when the friend is preset, and through the
 * friend window otherwise. SendToFriends pushes the busy overlay and handles the ids one by one;
 * the outcomes come back through OnGiftAnswered, which counts them until they match the number of
 * ids. OnAllGiftsAnswered then closes the overlay, pushes the popup and reports the counts, and
 * the popup's callbacks either restart at the gift choice or leave.
 */
#include "game/states/GS_SendGift.h"

#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/OnlineScreens.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/Player.h"
#include "game/states/GS_BusyOverlay.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

constexpr int kWaitingVariant = 1;

CGui* WindowOf(const std::unique_ptr<ITownWindow>& window) {
    return window != nullptr ? window->GetWindow() : nullptr;
}

CPlayer* Player() {
    return CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
}

}  // namespace

// m_hasFriend is declared before m_friendId, so the empty test reads the argument before it is
// moved from. Swapping the two declarations would make the test read a moved-from string.
GS_SendGift::GS_SendGift(std::string friendId)
    : m_hasFriend(!friendId.empty()), m_friendId(std::move(friendId)) {
    // Made before the state is pushed: the windows answer through the stack
    // they go on.
    Session& session = GUIStack::GetInstance()->GetSession();
    IOnlineScreens& screens = session.onlineScreens;
    m_giftWindow = screens.MakeGiftWindow(
        session, m_hasFriend, [this] { OnWindowClosed(); },
        [this](std::uint32_t id, std::uint32_t value) { OnGiftChosen(id, value); }, [] {});
    m_friendWindow = screens.MakeFriendWindow(
        session, [this] { OnWindowClosed(); },
        [this](const std::vector<std::string>& ids) { SendToFriends(ids); });
    // The windows go on and off the stack several times while the unique_ptr members hold them, so
    // they are marked as kept by their owner.
    for (CGui* window : {GetGiftWindow(), GetFriendWindow()}) {
        if (window != nullptr) window->SetOwnership(WindowOwnership::kOwner);
    }
    // Starting from the real state lets the first update notice a connection lost since
    // construction.
    m_wasOnline = session.townHost.IsNetworkReachable();
}

// The body runs before the members are destroyed: the flag falls first so that a late answer does
// nothing, then both windows leave the stack before their unique_ptrs delete them.
GS_SendGift::~GS_SendGift() {
    *m_alive = false;
    TakeOff(GetGiftWindow());
    TakeOff(GetFriendWindow());
}

CGui* GS_SendGift::GetGiftWindow() const {
    return WindowOf(m_giftWindow);
}

CGui* GS_SendGift::GetFriendWindow() const {
    return WindowOf(m_friendWindow);
}

void GS_SendGift::Show(CGui* window) {
    if (window == nullptr) {
        // Nothing to choose with: the state ends as a closed window would.
        OnWindowClosed();
        return;
    }
    GUIStack::GetInstance()->AddGui(window);
}

void GS_SendGift::HideBanner() {
    GetSession().adBanner.HideBanner();
}

void GS_SendGift::ResumeState() {
    if (m_step == kLeaving) {
        PopState(true);
        return;
    }
    GS_Online::ResumeState();
}

void GS_SendGift::OnConnectedResume() {
    // The pointer stays set after the overlay has closed, so this resume shows no window from the
    // first sending on. OnSendMore adds the gift window itself; showing it here too would add it a
    // second time.
    if (m_waitingState != nullptr) return;
    if (m_step == kChooseFriends) {
        Show(GetFriendWindow());
    } else if (m_step == kChooseGift) {
        Show(GetGiftWindow());
    }
}

// During kSending neither window is touched, because both were taken off before the overlay was
// pushed.
void GS_SendGift::SuspendConnected() {
    if (m_step == kChooseFriends) {
        TakeOff(GetFriendWindow());
    } else if (m_step == kChooseGift) {
        TakeOff(GetGiftWindow());
    }
    HideBanner();
}

void GS_SendGift::UpdateConnected() {
    const bool online = GetSession().townHost.IsNetworkReachable();
    // Reacts to the change from online to offline, so one loss gives one popup and not one per
    // update.
    if (m_wasOnline && !online) {
        AddNativePopup(Text("STR_ERROR_NO_INTERNET"), nullptr, Text("STR_BUT_OK"), true, {}, {});
    }
    m_wasOnline = online;
}

void GS_SendGift::RenderState() {
    IAdBanner& banner = GetSession().adBanner;
    if (!GetSession().townHost.IsNetworkReachable()) {
        banner.HideBanner();
        return;
    }
    const GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    // Runs on each render, so a banner that is already shown is not requested again.
    if (stack == nullptr || banner.IsBannerShown()) return;
    if (stack->Contains(GetGiftWindow()) || stack->Contains(GetFriendWindow())) banner.ShowBanner();
}

void GS_SendGift::OnWindowClosed() {
    TakeOff(GetGiftWindow());
    TakeOff(GetFriendWindow());
    // Closing the friend window is a step back to the gift choice; closing at any other step ends
    // the state.
    if (m_step == kChooseFriends) {
        m_step = kChooseGift;
        if (CGui* window = GetGiftWindow()) GUIStack::GetInstance()->AddGui(window);
        return;
    }
    m_step = kLeaving;
    HideBanner();
    PopState(true);
}

void GS_SendGift::OnGiftChosen(std::uint32_t giftId, std::uint32_t) {
    TakeOff(GetGiftWindow());
    m_giftId = giftId;
    if (m_hasFriend) {
        SendToFriends({m_friendId});
        return;
    }
    m_giftValue = 1;
    m_step = kChooseFriends;
    Show(GetFriendWindow());
}

void GS_SendGift::SendToFriends(const std::vector<std::string>& friendIds) {
    GameStateMachine* machine = GetMachine();
    if (friendIds.empty() || machine == nullptr) {
        // Nothing to wait for: back to the gift choice.
        TakeOff(GetFriendWindow());
        m_step = kChooseGift;
        if (CGui* window = GetGiftWindow()) GUIStack::GetInstance()->AddGui(window);
        return;
    }
    TakeOff(GetFriendWindow());
    m_step = kSending;
    // m_step is already kSending here, so a suspend caused by the push finds no window to remove.
    m_waitingState = new GS_BusyOverlay(Text("STR_POP_SENDING_GIFT"), kWaitingVariant);
    m_waiting = true;
    machine->PushState(m_waitingState);
    // The counters must be complete before the first request, since an answer can arrive inside
    // the loop below. With three ids, the third answer ends the wait, in whatever order they come.
    m_friendCount = static_cast<int>(friendIds.size());
    m_answerCount = 0;
    m_sentCount = 0;
    m_allSent = true;
    // The answers may come at once: the list is the caller's.
    const std::vector<std::string> ids = friendIds;
    const std::weak_ptr<bool> alive = m_alive;
    for (const std::string& id : ids) {
        // An answer may end in the destruction of this state, so the check uses only locals and
        // comes before the next member call.
        if (alive.expired()) return;
        SendGiftToFriend(id);
    }
}

void GS_SendGift::SendGiftToFriend(const std::string& friendId) {
    // A refused id counts as a failed answer; without that the total would never be reached and
    // the overlay would stay.
    if (!IsSendableId(friendId)) {
        OnGiftAnswered(false, friendId);
        return;
    }
    CPlayer* player = Player();
    // Recorded before the request goes out, so that a failure answered at once finds the record to
    // reset.
    if (player != nullptr) player->RecordGiftSent(friendId);
    const std::string recipient = RecipientFor(friendId, LoggedInNetworks());
    const std::string sender = player != nullptr ? player->GetTownName() : std::string();
    std::weak_ptr<bool> alive = m_alive;
    GetSession().onlineManager.SendGift(
        sender, recipient, static_cast<int>(m_giftId), static_cast<int>(m_giftValue),
        [this, alive = std::move(alive), friendId](bool sent) {
            // Both tests are needed: while the destructor runs, the shared flag can still be
            // locked but already holds false. The id is captured by copy because the list it came
            // from may be gone by then.
            if (const std::shared_ptr<bool> here = alive.lock(); here != nullptr && *here)
                OnGiftAnswered(sent, friendId);
        });
}

void GS_SendGift::OnGiftAnswered(bool sent, const std::string& friendId) {
    if (!m_waiting) return;
    ++m_answerCount;
    // One failure keeps this false for the whole round.
    m_allSent = m_allSent && sent;
    Session& session = GetSession();
    if (sent) {
        ++m_sentCount;
        if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
            if (const auto a = achievements->FindByItemAndKind(-1, kAchievementKind))
                session.townPlayer.AddAchievementProgress(a->GetId(), 1);
        }
    } else if (CPlayer* player = Player(); player != nullptr && IsSendableId(friendId)) {
        // Ids that were refused up front were never recorded, so there is nothing to reset for
        // them.
        player->ResetGiftSent(friendId);
    }
    if (m_answerCount == m_friendCount) OnAllGiftsAnswered(m_allSent);
    HideBanner();
}

void GS_SendGift::OnAllGiftsAnswered(bool allSent) {
    HideBanner();
    // Cleared first, so any further answer is dropped by OnGiftAnswered.
    m_waiting = false;
    m_waitingState->Close();
    Session& session = GetSession();
    GameStateMachine* machine = GetMachine();
    if (machine != nullptr) {
        auto more = [this] { OnSendMore(); };
        auto leave = [this] { OnLeave(); };
        GameState* popup = nullptr;
        // If two of three gifts went out, allSent is false and the error popup appears, yet the
        // tracking and the quest event below still report 2.
        if (allSent && m_hasFriend) {
            popup =
                new GS_PortraitPopup(CPortraitPopupGui::kOkOnly, leave, leave, Text("STR_POP_GIFT_SENT_OK"),
                                     Text("STR_POP_TOMORROW"), Text("STR_BUT_OK"), Text("STR_BUT_OK"));
        } else if (allSent) {
            popup = new GS_PortraitPopup(CPortraitPopupGui::kOkCancel, more, leave,
                                         Text("STR_POP_GIFT_SENT_OK"), Text("STR_POP_GIFT_SENT_MORE"),
                                         Text("STR_BUT_OK"), Text("STR_POP_CON_LATER"));
        } else {
            popup = new GS_PortraitPopup(CPortraitPopupGui::kOkOnly, more, leave,
                                         Text("STR_POP_PURCHASE_ERROR_TITLE"), Text("STR_GIFT_SENT_ERROR"),
                                         Text("STR_BUT_OK"), Text("STR_POP_CON_LATER"));
        }
        machine->PushState(popup);
    }
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (const auto gift =
            templates != nullptr ? templates->GetItemById(static_cast<int>(m_giftId)) : nullptr) {
        const std::int64_t visit =
            session.onlineManager.IsRandomFriendVisit() ? kRandomVisitValue : kChosenVisitValue;
        session.popupServices.SendTrackingEvent(
            kTrackingEvent,
            {visit, static_cast<std::int64_t>(static_cast<std::uint32_t>(gift->GetTrackingItemId())),
             static_cast<std::int64_t>(static_cast<std::uint32_t>(m_sentCount)), GetTrackingLevelValue()});
    }
    session.questEvents.NotifyEvent(kQuestEventKind, -1, m_sentCount);
}

void GS_SendGift::OnSendMore() {
    m_step = kChooseGift;
    if (CGui* window = GetGiftWindow()) GUIStack::GetInstance()->AddGui(window);
}

void GS_SendGift::OnLeave() {
    HideBanner();
    // Called from the result popup, whose own pop this request joins: the
    // state pops itself once uncovered.
    m_step = kLeaving;
    PopState(true);
}

const char* GS_SendGift::CredentialName(int network) {
    switch (network) {
        case kSocialFacebook:
            return "facebook";
        case kSocialGameCenter:
            return "gamecenter";
        case kSocialCommunity:
            return "ovlive";
        case kSocialSinaWeibo:
            return "weibo";
        default:
            return "iPhone";
    }
}

// The set is ordered, so begin() is the lowest network. With only kSocialFacebook logged in, "42"
// becomes "facebook:42"; with no login, -1 selects the default name and gives "iPhone:42". An id
// such as "weibo:42" passes unchanged.
std::string GS_SendGift::RecipientFor(const std::string& friendId, const std::set<int>& loggedIn) {
    if (friendId.find(':') != std::string::npos) return friendId;
    const int network = loggedIn.empty() ? -1 : *loggedIn.begin();
    return std::string(CredentialName(network)) + ":" + friendId;
}

bool GS_SendGift::IsSendableId(const std::string& friendId) {
    if (friendId.empty()) return false;
    for (const char c : friendId) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below. As
        // unsigned, 0xc3 is 195 and passes, so UTF-8 ids are accepted, while a tab (0x09) is
        // refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

}  // namespace game
