/*
 * Lets the player pick a social network and then either logs in on it or posts a share there,
 * depending on the mode given at construction. In share mode a press goes straight to Share when
 * the network reports a login, otherwise through LoginFirst, whose results come back as events in
 * OnLogin and OnIdentity. Facebook and community posts are made on the calling thread, while a
 * Sina Weibo post runs on a worker that Update polls and collects. The shared flags block repeat
 * presses and drive the check marks. The bubble owns the busy overlay and only lends it to the
 * window stack.
 */
#include "game/application/SNSSelectionBubbleGui.h"

#include <utility>

#include "game/contracts/AdBanner.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/BusyOverlayGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/states/GameEventManager.h"
#include "game/states/SocialEvents.h"

namespace game {

namespace {

// Lives outside the bubble, so IsFacebookShared can still answer after the window is gone, until
// the next bubble is made.
bool g_facebookShared = false;

// A network's button, check mark, share tracking value and login-failure code.
struct NetworkRow {
    int network;
    int button;
    int checkMark;
    int failureCode;
};
// A press on element 14, for example, finds the Sina Weibo row, whose check mark is element 7 and
// whose login failure is tracked as 52011.
constexpr NetworkRow kNetworks[] = {
    {kSocialFacebook, CSNSSelectionBubbleGui::kFacebookButton, 11, 52009},
    {kSocialSinaWeibo, CSNSSelectionBubbleGui::kWeiboButton, 7, 52011},
    {kSocialCommunity, CSNSSelectionBubbleGui::kCommunityButton, 4, 52008},
};

// Null for an element that is no network button, which OnButtonClicked uses to ignore the press.
const NetworkRow* RowOfButton(int button) {
    for (const NetworkRow& row : kNetworks)
        if (row.button == button) return &row;
    return nullptr;
}

const NetworkRow* RowOfNetwork(int network) {
    for (const NetworkRow& row : kNetworks)
        if (row.network == network) return &row;
    return nullptr;
}

// Without a string manager the key itself is returned, so a label is never empty for that reason.
std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

// Only -1 selects the custom texts; every other id, 0 included, is posted as a template. Runs on
// the main thread or on the share worker's.
void MakeShare(ISocialNetworks& networks, int network, const ShareContent& share) {
    if (share.shareMessageId == -1)
        networks.ShareCustom(network, share.texts, share.value);
    else
        networks.ShareTemplate(network, share.shareMessageId);
}

}  // namespace

// The share is moved into a const member and the creator calls Start afterwards, so Step can read
// it without the lock.
CSNSShareWorker::CSNSShareWorker(ISocialNetworks& networks, int network, ShareContent share, Sleeper sleep)
    : CPembThread(kPeriodMs, std::move(sleep)),
      m_networks(networks),
      m_share(std::move(share)),
      m_network(network) {}

// Joins here and not later, because Step uses this class's members, which are gone once this
// destructor has finished.
CSNSShareWorker::~CSNSShareWorker() {
    StopAndJoin();
}

bool CSNSShareWorker::Step() {
    // Posted before the lock is taken, so the main thread's IsDone poll does not wait for the
    // network call. Once m_done is true, the call has returned.
    MakeShare(m_networks, m_network, m_share);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    return true;
}

bool CSNSShareWorker::IsDone() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

int CSNSShareWorker::GetNetwork() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_network;
}

CSNSSelectionBubbleGui::CSNSSelectionBubbleGui(Session& session, ShareBubbleHost host,
                                               std::function<void()> after, int mode, int shareMessageId)
    : CGui(kLayoutIndex, false, false, false, kOrder),
      m_session(session),
      m_host(std::move(host)),
      m_after(std::move(after)),
      m_mode(mode),
      m_connecting(std::make_unique<CBusyOverlayGui>(Text(kConnectingText), 0)) {
    m_share.shareMessageId = shareMessageId;
    m_online = NetworkAvailable();
    // The flag is shared by all bubbles: left set, it would make IsShared refuse a Facebook press
    // in this new one.
    g_facebookShared = false;
}

CSNSSelectionBubbleGui::~CSNSSelectionBubbleGui() {
    // The bus goes first because its callbacks capture this bubble. The overlay must then leave
    // the stack before it is deleted, as the stack was given only a raw pointer. Resetting the
    // worker joins its thread, so closing can wait for a post in progress.
    if (GameEventManager* bus = GameEventManager::GetInstance()) bus->UnregisterListener(this);
    HideConnecting();
    m_connecting.reset();
    m_worker.reset();
}

bool CSNSSelectionBubbleGui::IsFacebookShared() {
    return g_facebookShared;
}

bool CSNSSelectionBubbleGui::IsShared(int network) const {
    if (network == kSocialFacebook) return g_facebookShared;
    if (network == kSocialSinaWeibo) return m_weiboShared;
    return network == kSocialCommunity && m_communityShared;
}

void CSNSSelectionBubbleGui::SetCustomShare(const std::array<std::string, 5>& texts, int value) {
    m_share.texts = texts;
    m_share.value = value;
    // Switches MakeShare to the custom branch and drops the template id given to the constructor.
    m_share.shareMessageId = -1;
}

// A host without this callback counts as offline.
bool CSNSSelectionBubbleGui::NetworkAvailable() const {
    return m_host.isNetworkAvailable && m_host.isNetworkAvailable();
}

bool CSNSSelectionBubbleGui::IsChinese() const {
    if (m_host.isChineseDevice && m_host.isChineseDevice()) return true;
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && texts->IsChinese();
}

namespace {

// Rectangles are left, top, width, height. Touching edges do not overlap: {0, 0, 10, 10} and {10,
// 0, 5, 5} fail at 10 < 10.
bool Overlap(const float a[4], const float b[4]) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

// Whether the rectangle covers a button of the layout: an enabled touch
// zone a player sees (not a silent one).
bool CoversButton(const GUILayout& layout, const float rect[4]) {
    for (int e = 0; e < layout.GetElementCount(); ++e) {
        if (layout.GetType(e) != kLayoutTouchZone || !layout.IsElementEnabled(e) ||
            layout.GetWord(e, layout_word::kZoneSilent) == 1)
            continue;
        float zone[4];
        if (layout.GetElementRect(e, zone) && Overlap(rect, zone)) return true;
    }
    return false;
}

}  // namespace

void CSNSSelectionBubbleGui::PlaceAtElement(int layoutIndex, int element) {
    GUIMgr* layouts = GUIMgr::GetInstance();
    GUILayout* opener = layouts != nullptr ? layouts->GetLayout(layoutIndex) : nullptr;
    GUILayout* own = GetLayout();
    float rect[4];
    if (opener == nullptr || own == nullptr || !opener->GetElementRect(element, rect)) return;
    // The scale is a divisor below, so 0 is replaced by 1.
    const float scale = own->GetScale() != 0.0f ? own->GetScale() : 1.0f;
    // Beside the button, at its right edge and vertical middle, unless the
    // body would cover a button of the window below; then above it, below
    // it or left of it, the first place that covers none.
    own->RoundPosition(0.0f, 0.0f);
    // Measured with the window at 0, 0, so body[0] and body[1] are the body's offset from the
    // window's origin. They are subtracted again when a place is turned into a window position.
    float body[4];
    if (!own->GetElementRect(kBody, body)) return;
    const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    const float bw = body[2], bh = body[3];
    // Centres the body on the button for the places above and below. A button at 100, 200 sized 50
    // x 40 and a body of 120 x 80 with offset 10, -40 give 160, 180 on the right, 65, 120 above,
    // 65, 240 below and -20, 180 on the left, which is refused as negative.
    const float midX = x + (w - bw) / 2.0f;
    // Screen points for the body's top left corner.
    const std::pair<float, float> places[] = {{x + w + body[0], y + h / 2.0f + body[1]},
                                              {midX, y - bh},
                                              {midX, y + h},
                                              {x - bw, y + (h - bh) / 2.0f}};
    for (const auto& [left, top] : places) {
        const float candidate[4] = {left, top, bw, bh};
        if (left < 0.0f || top < 0.0f || CoversButton(*opener, candidate)) continue;
        // From screen points back to layout units: with the place 160, 180, offset 10, -40 and
        // scale 2 the window goes to 75, 110.
        own->RoundPosition((left - body[0]) / scale, (top - body[1]) / scale);
        return;
    }
    // No place was free, so the window takes the first one, at the button's right edge, despite
    // the overlap.
    own->RoundPosition((x + w) / scale, (y + h / 2.0f) / scale);
}

// Online, the community button is joined by either Facebook or Sina Weibo, never both; offline,
// element 2 appears with 9 or, for Chinese, 6. The check marks are left to Update.
void CSNSSelectionBubbleGui::ApplyNetworkLayout() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const bool chinese = IsChinese();
    const struct {
        int element;
        bool shown;
    } rows[] = {
        {kCommunityButton, m_online},
        {kFacebookButton, m_online && !chinese},
        {8, m_online && !chinese},
        {kWeiboButton, m_online && chinese},
        {5, m_online && chinese},
        {1, m_online},
        {2, !m_online},
        {9, !m_online && !chinese},
        {6, !m_online && chinese},
    };
    for (const auto& row : rows) {
        layout->SetElementShown(row.element, row.shown);
    }
}

void CSNSSelectionBubbleGui::Show() {
    CGui::Show();
    // Read again because the connection may have changed between construction and showing.
    m_online = NetworkAvailable();
    ApplyNetworkLayout();
}

void CSNSSelectionBubbleGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // The layout is switched only when the connection state flips, not on each update.
    if (NetworkAvailable() != m_online) {
        m_online = !m_online;
        ApplyNetworkLayout();
    }
    if (GUILayout* layout = GetLayout()) {
        // Check marks follow the shared flags on every update and are hidden while offline, even
        // for a network already shared on.
        for (const NetworkRow& row : kNetworks)
            layout->SetElementShown(row.checkMark, IsShared(row.network) && m_online);
    }
    if (m_host.stopFrameCountdown) m_host.stopFrameCountdown();
    CollectWorker();
}

// Does nothing until the worker reports done. The network is read before the reset, which deletes
// the worker.
void CSNSSelectionBubbleGui::CollectWorker() {
    if (m_worker == nullptr || !m_worker->IsDone()) return;
    HideConnecting();
    const int network = m_worker->GetNetwork();
    if (network == kSocialSinaWeibo) m_weiboShared = true;
    if (network == kSocialCommunity) m_communityShared = true;
    if (network == kSocialFacebook && (m_online || m_session.socialNetworks.IsLoggedIn(kSocialFacebook)))
        g_facebookShared = true;
    m_worker.reset();
}

void CSNSSelectionBubbleGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    if (!m_online) {
        layout->DrawText(Text(kOfflineText), kOfflineTitle, 0.0f, 0.0f, false, 0xFFFFFFFFu);
        return;
    }
    if (layout->GetType(kCommunityCaption) == kLayoutTextBox)
        layout->DrawText(Text(kCommunityName), kCommunityCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    // Uses the same IsChinese choice as the buttons, so the caption names the network whose button
    // is shown.
    if (layout->GetType(kNetworkCaption) == kLayoutTextBox)
        layout->DrawText(Text(IsChinese() ? kWeiboName : kFacebookName), kNetworkCaption, 0.0f, 0.0f, false,
                         0xFFFFFFFFu);
}

void CSNSSelectionBubbleGui::Track(int eventId, std::vector<std::int64_t> values) {
    m_session.popupServices.SendTrackingEvent(eventId, values);
}

// The Contains check keeps the overlay from being put on the stack twice.
void CSNSSelectionBubbleGui::ShowConnecting() {
    if (GUIStack::HasInstance() && !GUIStack::GetInstance()->Contains(m_connecting.get()))
        GUIStack::GetInstance()->AddGui(m_connecting.get());
}

// May be called repeatedly: without a stack, or with the overlay not on it, nothing happens.
void CSNSSelectionBubbleGui::HideConnecting() {
    if (m_connecting != nullptr && GUIStack::HasInstance() &&
        GUIStack::GetInstance()->Contains(m_connecting.get()))
        GUIStack::GetInstance()->RemoveGui(m_connecting.get());
}

void CSNSSelectionBubbleGui::OnButtonClicked(int element) {
    const NetworkRow* row = RowOfButton(element);
    if (row == nullptr) return;
    ISocialNetworks& networks = m_session.socialNetworks;
    if (m_mode == kConnectMode) {
        if (!networks.IsSupported(row->network)) return;
        if (row->network == kSocialFacebook && m_host.crossPromotionTracking)
            m_host.crossPromotionTracking(1);
        ShowConnecting();
        m_session.adBanner.HideBanner();
        // Registered before Login is called, so a result sent during that call is not missed.
        if (GameEventManager* bus = GameEventManager::GetInstance()) {
            bus->RegisterEventCallback(
                kEventSocialLogin, this,
                [this](common::EventDispatcher::EventPtr e) {
                    OnLogin(static_cast<const SNSRequestStatusEvent&>(*e), false);
                },
                true);
        }
        // A refused login is turned into a failure event here, so OnLogin takes the overlay down
        // and tracks it like any other failure.
        if (!networks.Login(row->network))
            OnLogin(SNSRequestStatusEvent(kEventSocialLogin, false, row->network), false);
        return;
    }
    // Checked before tracking, so pressing a network already shared on sends no second event.
    if (IsShared(row->network)) return;
    if (row->network == kSocialFacebook) {
        if (m_host.crossPromotionTracking) m_host.crossPromotionTracking(0);
        Track(kShareEvent, {21619, GetTrackingLevelValue()});
    } else if (row->network == kSocialCommunity) {
        Track(kShareEvent, {21620, GetTrackingLevelValue()});
    }
    if (networks.IsLoggedIn(row->network)) {
        Share(row->network);
        return;
    }
    LoginFirst(row->network, true);
}

// Listens for two events: the login result takes down the overlay or tracks the failure, while the
// post itself waits for the identity event.
void CSNSSelectionBubbleGui::LoginFirst(int network, bool forShare) {
    ShowConnecting();
    m_session.adBanner.HideBanner();
    if (GameEventManager* bus = GameEventManager::GetInstance()) {
        bus->RegisterEventCallback(
            kEventSocialLogin, this,
            [this, forShare](common::EventDispatcher::EventPtr e) {
                OnLogin(static_cast<const SNSRequestStatusEvent&>(*e), forShare);
            },
            true);
        bus->RegisterEventCallback(
            kEventSocialIdentity, this,
            [this](common::EventDispatcher::EventPtr e) {
                OnIdentity(static_cast<const SNSRequestStatusEvent&>(*e));
            },
            true);
    }
    if (!m_session.socialNetworks.Login(network))
        OnLogin(SNSRequestStatusEvent(kEventSocialLogin, false, network), forShare);
}

// A failed Sina Weibo login before a share is tracked as 52017, 52015, 52023, 52011, 0, 0 and the
// level value; in connect mode the first value is 52018. The opener's callback is the last step on
// success, with no member used after it.
void CSNSSelectionBubbleGui::OnLogin(const SNSRequestStatusEvent& event, bool forShare) {
    HideConnecting();
    if (event.success) {
        if (m_after) m_after();
        return;
    }
    const NetworkRow* row = RowOfNetwork(event.network);
    if (row == nullptr) return;
    Track(kLoginFailureEvent,
          {forShare ? 52017 : 52018, 52015, 52023, row->failureCode, 0, 0, GetTrackingLevelValue()});
}

// Posts only for a successful identity of a network in the table, then runs the opener's callback.
void CSNSSelectionBubbleGui::OnIdentity(const SNSRequestStatusEvent& event) {
    HideConnecting();
    if (!event.success || RowOfNetwork(event.network) == nullptr) return;
    Share(event.network);
    if (m_after) m_after();
}

void CSNSSelectionBubbleGui::Share(int network) {
    ISocialNetworks& networks = m_session.socialNetworks;
    if (network == kSocialFacebook) {
        if (GameEventManager* bus = GameEventManager::GetInstance()) {
            // Facebook counts as shared only when its success event arrives. The callback captures
            // nothing and writes just the global flag.
            bus->RegisterEventCallback(
                kEventSocialShare, this,
                [](common::EventDispatcher::EventPtr e) {
                    const auto& result = static_cast<const SNSRequestStatusEvent&>(*e);
                    if (result.success && result.network == kSocialFacebook) g_facebookShared = true;
                },
                false);
        }
        MakeShare(networks, network, m_share);
    } else if (network == kSocialCommunity) {
        // Set before posting, so a further press is ignored at once without waiting for a result.
        m_communityShared = true;
        MakeShare(networks, network, m_share);
    } else if (network == kSocialSinaWeibo) {
        // Joins any earlier worker before the next starts, so one bubble runs at most one share
        // thread. The new worker gets its own copy of m_share, which a later SetCustomShare does
        // not touch.
        m_worker.reset();
        m_worker = std::make_unique<CSNSShareWorker>(networks, network, m_share);
        m_worker->Start();
    }
}

std::unique_ptr<IShareBubble> SNSSelectionBubbles::Make(std::function<void()> afterShare, int kind,
                                                        int shareValue) {
    // The session comes from the stack, so without one there is no bubble and callers must expect
    // null. The host is copied, leaving the maker able to make more.
    if (!GUIStack::HasInstance()) return nullptr;
    return std::make_unique<CSNSSelectionBubbleGui>(GUIStack::GetInstance()->GetSession(), m_host,
                                                    std::move(afterShare), kind, shareValue);
}

}  // namespace game
