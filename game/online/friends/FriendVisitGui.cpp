/*
 * Runs the bar over a visited town: it decides which layout elements are shown, draws their texts
 * and turns button presses into callbacks, tracking events and rewards. Show only marks the layout
 * as stale; the next Update calls RefreshLayout, which asks the player record whether a reward is
 * open and stores the answer for RenderOverlay to draw by. ElementsOf maps the same roles to the
 * element numbers of either layout, so most code is written once for both. The last
 * child-protection answer is static and thus shared by all windows of this class.
 */
#include "game/online/friends/FriendVisitGui.h"

#include <memory>
#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/format/LayoutFile.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/FriendCache.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/player/Player.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_InviteFriends.h"
#include "game/states/GameStateMachine.h"

namespace game::sns {

namespace {

constexpr int kBackKey = 4;
constexpr int kMenuKey = 82;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Layout 56's frame, shown in every state.
constexpr int kFriendFrame = 5;
// Shown with a reward or without child protection (the first refresh step).
constexpr int kRewardOrFree[] = {7, 8, 9, 21};
// Layout 57's decorations.
constexpr int kNoOwnerDecorations[] = {7, 8, 9};
// The reward event's fixed values: its coins and kind words.
constexpr std::int64_t kRewardCoins = 25, kRewardKind = 2, kRewardValue = 4;

std::string Text(const char* key) {
    return GetTextOrKey(key);
}

CPlayer* Player() {
    // Null while no player exists; RewardAvailable and GiftAvailable then answer false.
    return CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
}

}  // namespace

const CFriendVisitGui::Elements& CFriendVisitGui::ElementsOf(bool isDreamMap) {
    // The values are matched to the fields of Elements by position: in the friend layout the last
    // four, 25 to 28, are home, giftButton, collect and back. Reordering the struct without these
    // rows would send clicks to the wrong action.
    static constexpr Elements kFriend{17, 16, 18, 23, 24, 21, 19, 22, 20, 7, 8, 25, 26, 27, 28};
    static constexpr Elements kNoOwner{13, 12, 14, -1, 19, 17, 15, 18, 16, 11, -1, 20, -1, 21, 22};
    return isDreamMap ? kNoOwner : kFriend;
}

CFriendVisitGui::CFriendVisitGui(Session& session, bool isDreamMap, FriendTownCallbacks callbacks)
    : CGui(isDreamMap ? kNoOwnerLayout : kFriendLayout, false, false, false, kOrder),
      m_session(session),
      m_callbacks(std::move(callbacks)),
      m_isDreamMap(isDreamMap) {}

void CFriendVisitGui::SetMode(bool isDreamMap) {
    m_isDreamMap = isDreamMap;
    // The set holds element numbers of the old layout, and the same number names another element
    // in the new one (17 is the town name in one, the reward text in the other).
    m_hiddenTexts.clear();
    BindLayout(isDreamMap ? kNoOwnerLayout : kFriendLayout);
    Show();
}

void CFriendVisitGui::Show() {
    CGui::Show();
    // The visibility work waits for the next Update. Resetting the time also starts the click
    // guard again.
    m_needsLayout = true;
    m_timeShown = 0;
}

bool CFriendVisitGui::ChildProtected() const {
    return m_session.coppaAccessor.IsCoppaLimited();
}

std::string CFriendVisitGui::OwnerId() const {
    const CGameMap* map = CGameMap::GetInstance();
    if (m_isDreamMap || map == nullptr) return std::string();
    return map->GetTownRecord().GetString1();
}

bool CFriendVisitGui::RewardAvailable() const {
    const CPlayer* player = Player();
    // A town without owner asks with an empty id.
    return player != nullptr && player->CanCollectVisitReward(OwnerId());
}

bool CFriendVisitGui::GiftAvailable() const {
    const CPlayer* player = Player();
    return !m_isDreamMap && player != nullptr && player->HasDayPassedSince(OwnerId());
}

bool CFriendVisitGui::HasCachedFriend() const {
    return !m_session.friendCache.GetFriends().empty();
}

std::string CFriendVisitGui::TownName() const {
    const CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return std::string();
    if (m_isDreamMap) {
        // The lookup key joins the town file and the town name with a line break. A town that has
        // no entry falls through to its own name.
        if (const char* key =
                CPlayer::GetFakeNeighbourNameKey(map->GetTownFile() + "\n" + map->GetTownName()))
            return Text(key);
    }
    return map->GetTownName();
}

bool CFriendVisitGui::IsElementShown(int element) const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(element)) return false;
    switch (layout->GetType(element)) {
        case kLayoutTextBox:
            return m_hiddenTexts.count(element) == 0;
        case kLayoutSprite:
            return layout->GetWord(element, layout_word::kSpriteVisible) != 0;
        case kLayoutColourBox:
        case kLayoutFrame:
            return layout->GetWord(element, layout_word::kColourVisible) != 0;
        case kLayoutTouchZone:
            return layout->IsElementEnabled(element);
        default:
            return true;
    }
}

void CFriendVisitGui::SetElementVisible(int element, bool shown) {
    GUILayout* layout = GetLayout();
    // Element -1 is dropped here, so RefreshLayout can pass roles that a layout lacks without
    // checking each one.
    if (layout == nullptr || element < 0 || !layout->IsElement(element)) return;
    // Text boxes are hidden through the set, not the layout: DrawShown draws their texts by hand
    // and asks IsElementShown first.
    if (layout->GetType(element) == kLayoutTextBox) {
        if (shown) {
            m_hiddenTexts.erase(element);
        } else {
            m_hiddenTexts.insert(element);
        }
        return;
    }
    layout->SetElementShown(element, shown);
}

void CFriendVisitGui::RefreshLayout() {
    const Elements& e = ElementsOf(m_isDreamMap);
    const bool reward = RewardAvailable();
    const bool protectedChild = ChildProtected();
    if (m_isDreamMap) {
        // Hidden only when there is no reward and the player is child protected. This layout then
        // loses its collect button too, while the friend layout keeps it.
        for (const int element : kNoOwnerDecorations) SetElementVisible(element, reward || !protectedChild);
        SetElementVisible(e.collect, reward || !protectedChild);
    } else {
        // This value is only a first one for some elements: 7, 8 and 21 are also noReward,
        // giftSent and rewardTitle, which the lines below set again. The order of these calls
        // matters.
        for (const int element : kRewardOrFree) SetElementVisible(element, reward || !protectedChild);
        SetElementVisible(e.giftButton, true);
        SetElementVisible(e.collect, true);
        if (GUILayout* layout = GetLayout(); layout != nullptr && layout->IsElement(e.giftButton))
            layout->SetElementEnabled(e.giftButton, 1);
        SetElementVisible(kFriendFrame, true);
        SetElementVisible(e.giftSent, false);
    }
    // The reward's title and text, or the next step's.
    if (reward) SetElementVisible(e.collect, true);
    SetElementVisible(e.noReward, !reward);
    SetElementVisible(e.rewardTitle, reward);
    SetElementVisible(e.rewardText, reward);
    SetElementVisible(e.nextTitle, !reward);
    SetElementVisible(e.nextText, !reward);
    m_rewardShown = reward;
    // Must follow the code above, which shows the gift button and hides the marker; this call
    // swaps them back when no gift may be sent.
    ShowGiftSentMarker();
}

void CFriendVisitGui::ShowGiftSentMarker() {
    // This only ever swaps towards the marker. The way back, once a gift is possible again, is
    // RefreshLayout.
    if (m_isDreamMap || GiftAvailable()) return;
    const Elements& e = ElementsOf(false);
    SetElementVisible(e.giftButton, false);
    SetElementVisible(e.giftSent, true);
}

void CFriendVisitGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    const bool protectedChild = ChildProtected();
    // Three things cause a refresh: a new Show, the first Update before any answer is known, and a
    // changed child-protection answer.
    if (m_needsLayout || !s_protectionKnown || protectedChild != s_lastChildProtection) {
        RefreshLayout();
        m_needsLayout = false;
        s_protectionKnown = true;
        s_lastChildProtection = protectedChild;
    }
    m_timeShown += elapsedMs;
    // Repeated on each update, so a gift sent while the bar is up replaces the button without a
    // full refresh.
    ShowGiftSentMarker();
}

void CFriendVisitGui::DrawShown(const std::string& text, int element) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || element < 0 || !IsElementShown(element)) return;
    layout->DrawText(text, element, 0.0f, 0.0f, false, kWhite);
}

void CFriendVisitGui::RenderOverlay() {
    const Elements& e = ElementsOf(m_isDreamMap);
    const CGameMap* map = CGameMap::GetInstance();
    DrawShown(TownName(), e.name);
    if (m_isDreamMap) {
        DrawShown(Text("STR_DREAMLAND_LEVEL"), e.level);
    } else {
        DrawShown(std::to_string(map != nullptr ? map->GetVisitedPlayerLevel() : 0), e.level);
        DrawShown(Text("STR_UI_MENU_GIFTS"), e.gifts);
    }
    DrawShown(Text("STR_UI_FRIEND_WORLD"), e.world);
    DrawShown(Text("STR_UI_MENU_VILLAGE"), e.village);
    // Uses the answer stored by RefreshLayout rather than asking again, so the texts match the
    // elements shown. A protected player without a reward gets neither pair of texts.
    if (m_rewardShown) {
        DrawShown(Text("STR_UI_FRIEND_REWARDS"), e.rewardTitle);
        DrawShown(Text("STR_UI_COLLECT_REWARDS_TEXT"), e.rewardText);
    } else if (!ChildProtected()) {
        const bool next = HasCachedFriend();
        DrawShown(Text(next ? "STR_UI_VISIT_NEXT" : "STR_UI_BACK_WORLD"), e.nextTitle);
        DrawShown(Text(next ? "STR_UI_VISIT_NEXT_TEXT" : "STR_UI_BACK_WORLD_TEXT"), e.nextText);
    }
}

void CFriendVisitGui::Track(int event, std::initializer_list<std::int64_t> values) {
    m_session.popupServices.SendTrackingEvent(event, std::vector<std::int64_t>(values));
}

void CFriendVisitGui::OnButtonClicked(int button) {
    // The time grows only in Update, so a press at 999 ms is dropped and one at 1000 ms counts.
    if (m_timeShown < kClickGuardMillis) return;
    const Elements& e = ElementsOf(m_isDreamMap);
    if (button == e.home) {
        Track(kActionEvent, {kActionHome, GetTrackingLevelValue()});
        if (m_callbacks.loadHomeMap) m_callbacks.loadHomeMap();
    } else if (button == e.back) {
        Track(kActionEvent, {kActionWorld, GetTrackingLevelValue()});
        if (m_callbacks.backToWorld) m_callbacks.backToWorld();
    } else if (button == e.giftButton && e.giftButton >= 0) {
        Track(kActionEvent, {kActionGifts, GetTrackingLevelValue()});
        // The press is tracked even when no gift may go out; the callback then stays uncalled.
        if (GiftAvailable() && m_callbacks.sendGift) m_callbacks.sendGift(OwnerId());
    } else if (button == e.collect) {
        CollectOrVisitNext();
    }
}

void CFriendVisitGui::CollectOrVisitNext() {
    // Asked afresh, not read from m_rewardShown, as the player record may have changed since the
    // last refresh.
    if (RewardAvailable()) {
        // A town without owner has its own code, whatever the random-visit flag says.
        const std::int64_t visit = m_isDreamMap                                    ? kVisitNoOwner
                                   : m_session.onlineManager.IsRandomFriendVisit() ? kVisitRandom
                                                                                   : kVisitChosen;
        Track(kRewardEvent, {kRewardCoins, kRewardKind, visit, kRewardValue, GetTrackingLevelValue()});
        if (CPlayer* player = Player()) player->CollectVisitReward(OwnerId());
        m_rewardShown = false;
        if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
            if (const auto achievement = achievements->FindByTargetAndKind(-1, kAchievementKind))
                m_session.townPlayer.AddAchievementProgress(achievement->GetId(), 1);
        }
    } else {
        // Set before the visit starts, so that a reward collected in the next town is tracked with
        // kVisitRandom.
        m_session.onlineManager.SetRandomFriendVisit(true);
        Track(kActionEvent, {kActionVisitNext, GetTrackingLevelValue()});
        m_session.flyingIcons.ClearIcons();
        if (!HasCachedFriend()) {
            OpenInviteFriends();
        } else if (m_callbacks.visitRandomFriend) {
            m_callbacks.visitRandomFriend();
        }
    }
    // Runs after both branches: once the reward is gone, the button turns into the next visit. It
    // also means the callbacks above must not destroy this window while they run.
    RefreshLayout();
}

void CFriendVisitGui::OpenInviteFriends() {
    GameStateMachine* machine = m_session.gameHost.GetStateMachine();
    // The invite state is pushed onto the current state, which works only for a composite one;
    // with any other, or with no state machine, the press does nothing more.
    auto* current =
        machine != nullptr ? dynamic_cast<CompositeGameState*>(machine->GetCurrentState()) : nullptr;
    if (current != nullptr) current->PushSubState(new GS_InviteFriends(nullptr), true, 0, false);
}

bool CFriendVisitGui::OnKeyRelease(int key) {
    // The back and menu keys do the same thing. Both count as handled even when there is no
    // options window to open.
    if (key != kBackKey && key != kMenuKey) return false;
    Track(kActionEvent, {kActionBackKey, GetTrackingLevelValue()});
    CGui* options = m_callbacks.optionsWindow ? m_callbacks.optionsWindow() : nullptr;
    if (options != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->AddGui(options);
    return true;
}

std::unique_ptr<IFriendTownWindow> VisitTownWindows::MakeFriendTownHud(Session& session, bool sampleTown,
                                                                       FriendTownCallbacks callbacks) {
    return std::make_unique<CFriendVisitGui>(session, sampleTown, std::move(callbacks));
}

}  // namespace game::sns
