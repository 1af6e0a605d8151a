/*
 * Presents a finished quest with its rewards, butterflies and a share bubble, holding the music
 * back while the accomplishment sound plays. Construction builds the sprites and picks either a
 * share and continue pair or a lone continue button; the flag behind that choice also steers the
 * captions and the share tap. Show hides the map effects and flying icons and pauses the music.
 * OnClose brings the effects and icons back, while the music returns from Update when the sound
 * ends, or from the destructor at the latest.
 */
#include "game/application/QuestCompletePopupGui.h"

#include <algorithm>
#include <utility>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/QuestTables.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShareBubble.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Compared with the current language in RenderOverlay, which shifts two of the titles for it.
constexpr int kRussian = 9;
constexpr float kPauseFadeSeconds = 0.4f;
constexpr float kResumeFadeSeconds = 0.6f;

// Returns the handle that Update later uses to ask whether the sound still plays, or -1 when there
// is no sound manager or no name.
int PlayPopupSound(const std::string& name) {
    SoundMgr* sound = SoundMgr::GetInstance();
    if (sound == nullptr || name.empty()) return -1;
    return sound->PlaySound(kesto::String(name.c_str()), kesto::stream::StreamManager::GetMainGroup());
}

// Handed to m_rewards.Build as the formatter of the reward amounts.
std::string Grouped(int amount) {
    return FormatNumber(amount);
}

// A fraction from the shared generator: 16 bits of one draw.
float Fraction() {
    // A draw of 0x8000, for example, gives 0.5.
    return static_cast<float>(RandomRange(0, 0x10000)) / 65536.0f;
}

// Accepts its ends in either order. PlaceButterfly needs that: on a screen narrower than 240 the
// right end, width - 120, falls below 120. With ends 120 and 840, a fraction of 0.25 gives 300.
float Between(float a, float b) {
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    return low + (high - low) * Fraction();
}

}  // namespace

// The choice is shared by the whole class and read at construction, so a change reaches only the
// popups made after it.
void CQuestCompletePopupGui::SetScreenLayout(bool tablet) {
    s_layout = tablet ? kTabletLayout : kPhoneLayout;
}

int CQuestCompletePopupGui::GetScreenLayout() {
    return s_layout;
}

std::unique_ptr<CQuestCompletePopupGui> CQuestCompletePopupGui::Show(const QuestScreenServices& services,
                                                                     int questId, Callback onDone,
                                                                     bool opaque) {
    std::shared_ptr<CQuestTemplateEntity> quest = quests::FindQuest(questId);
    // The constructor reads the look, the rewards and the share message from the template, so an
    // unknown id ends here with nothing stacked.
    if (quest == nullptr) return nullptr;
    auto popup =
        std::make_unique<CQuestCompletePopupGui>(services, std::move(quest), std::move(onDone), opaque);
    popup->SetOwnership(WindowOwnership::kOwner);
    GUIStack::GetInstance()->AddGui(popup.get());
    return popup;
}

CQuestCompletePopupGui::CQuestCompletePopupGui(const QuestScreenServices& services,
                                               std::shared_ptr<CQuestTemplateEntity> quest, Callback onDone,
                                               bool opaque)
    // The quest's share message is its template's Int3.
    : CQuestCompletePopupGui(services, LoadQuestGiverLook(*quest), RewardAmountsOf(*quest), quest->GetInt3(),
                             std::move(onDone), opaque) {
    // Moved only now, because the initialiser above still reads the template through this pointer.
    m_quest = std::move(quest);
}

// Starts without a template: the id is 0, the base title and closing text are empty, and Continue
// reports no mission.
CQuestCompletePopupGui::CQuestCompletePopupGui(const QuestScreenServices& services, QuestGiverLook giver,
                                               const QuestRewardAmounts& rewards, int shareMessage,
                                               Callback onDone, bool opaque)
    : CGui(s_layout, true, opaque, true, kOrder),
      m_services(services),
      m_onDone(std::move(onDone)),
      m_giver(std::move(giver)) {
    for (int i = 0; i < kButterflies; ++i) {
        m_butterflies[static_cast<std::size_t>(i)] =
            std::make_unique<SpritePlayer>(kesto::String(kButterflySprite), 0.0f, 0.0f);
        PlaceButterfly(i);
        // A random head start and a faint random opacity put the butterflies out of step;
        // otherwise those sharing an animation would end and jump to new places together.
        m_butterflies[static_cast<std::size_t>(i)]->Update(RandomRange(1, 1660));
        m_butterflyAlpha[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(RandomRange(0, 20));
    }
    Session& session = m_services.GetSession();
    // Asked once and kept, so the buttons, the captions and the share tap agree for the popup's
    // whole life.
    m_sharingLimited = session.coppaAccessor.IsCoppaLimited();
    m_shareBubble = session.shareBubbleMaker.Make(nullptr, 1, shareMessage);
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    m_rewards.Build(rewards, *layout, kRewardSlot, Grouped);
    if (m_giver.portrait != nullptr) FitIntoElement(*m_giver.portrait, *layout, kPortraitArea);
    // The two button sets exclude each other: limited sharing shows only the lone continue button,
    // otherwise the share and continue pair shows. Art and touch zone are switched together.
    for (int art : kShareArt) layout->SetElementShown(art, !m_sharingLimited);
    layout->SetButtonVisible(kShareZone, !m_sharingLimited);
    layout->SetButtonVisible(kContinueZone, !m_sharingLimited);
    layout->SetElementShown(kLoneContinueArt, m_sharingLimited);
    layout->SetButtonVisible(kLoneContinueZone, m_sharingLimited);
}

CQuestCompletePopupGui::~CQuestCompletePopupGui() {
    // Covers a popup destroyed while its sound still plays; when the music is already back this
    // does nothing.
    ResumeMusic();
    // The bubble goes with the popup, so its window leaves the stack first. The test covers a
    // teardown in which the stack no longer exists.
    if (m_shareBubble != nullptr && GUIStack::HasInstance())
        GUIStack::GetInstance()->RemoveGui(m_shareBubble->GetWindow());
}

int CQuestCompletePopupGui::GetQuestId() const {
    return m_quest != nullptr ? m_quest->GetId() : 0;
}

std::string CQuestCompletePopupGui::GetTitleText() const {
    return m_quest != nullptr ? GetTextOrKey(m_quest->GetTitleKey().c_str()) : std::string();
}

std::string CQuestCompletePopupGui::GetClosingText() const {
    // The closing text is the template's String2.
    return m_quest != nullptr ? GetTextOrKey(m_quest->GetString2().c_str()) : std::string();
}

// An index outside 0 to kButterflies - 1 gives null.
const SpritePlayer* CQuestCompletePopupGui::GetButterfly(int index) const {
    return index >= 0 && index < kButterflies ? m_butterflies[static_cast<std::size_t>(index)].get()
                                              : nullptr;
}

// The id is a JSON string but success is a real boolean: 42 gives {"mission":"42","success":true}.
std::string CQuestCompletePopupGui::MissionJson(int trackingId) {
    return R"({"mission":")" + std::to_string(trackingId) + R"(","success":true})";
}

// The sprite must already exist, as the constructor ensures. On a 960 by 640 screen x falls
// between 120 and 840 and y between 270 and 300. Even indices take animation 0, odd ones animation
// 1.
void CQuestCompletePopupGui::PlaceButterfly(int index) {
    const LayoutScreen& screen = LayoutScreen::Current();
    SpritePlayer& butterfly = *m_butterflies[static_cast<std::size_t>(index)];
    butterfly.x = Between(120.0f, screen.width - 120.0f);
    butterfly.y = Between(screen.height / 2.0f - 50.0f, screen.height / 2.0f - 20.0f);
    butterfly.SetAnim(index % 2, false);
}

void CQuestCompletePopupGui::ResumeMusic() {
    // Makes repeated calls harmless and keeps the popup from resuming music that it did not pause
    // itself.
    if (!m_musicPaused) return;
    m_musicPaused = false;
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->ResumeGroups(SoundMgr::kMusicMask, kResumeFadeSeconds);
}

void CQuestCompletePopupGui::Continue() {
    // The popup's members are still used after this call, so whatever it runs must leave the popup
    // alive.
    RunDone();
    if (m_quest != nullptr)
        m_services.GetSession().purchaseServices.TriggerPointcut(kPointcut,
                                                                 MissionJson(m_quest->GetTrackingValue()));
    Close();
}

void CQuestCompletePopupGui::ToggleShareBubble() {
    if (m_sharingLimited || m_shareBubble == nullptr || m_shareBubble->GetWindow() == nullptr) return;
    GUIStack* stack = GUIStack::GetInstance();
    CGui* bubble = m_shareBubble->GetWindow();
    // The stack itself records whether the bubble is open, so the toggle stays right even when
    // something else has removed the window.
    if (stack->Contains(bubble)) {
        stack->RemoveGui(bubble);
        return;
    }
    stack->AddGui(bubble);
    m_shareBubble->PlaceAtElement(GetLayoutIndex(), kShareZone);
}

void CQuestCompletePopupGui::Show() {
    // Not the base's show step: no tutorial highlight here.
    ResetShowState();
    SetCoversScreen(true);
    Session& session = m_services.GetSession();
    if (CGameMap::HasInstance()) session.mapEffects.SetHidden(true);
    session.flyingIcons.SetHidden(true);
    GUIStack::GetInstance()->CancelActiveTouches();
    m_accomplishSound = PlayPopupSound(kAccomplishSound);
    PlayPopupSound(m_giver.completionSound);
    if (SoundMgr* sound = SoundMgr::GetInstance()) {
        sound->PauseGroups(SoundMgr::kMusicMask, kPauseFadeSeconds);
        // Set only when a sound manager took the pause, so without one there is nothing to resume
        // later.
        m_musicPaused = true;
    }
    session.adBanner.HideBanner();
}

void CQuestCompletePopupGui::RestoreScreen() {
    Session& session = m_services.GetSession();
    session.flyingIcons.SetHidden(false);
    // Tested afresh, since the map may have come or gone since Show.
    if (CGameMap::HasInstance()) session.mapEffects.SetHidden(false);
    if (m_shareBubble != nullptr) GUIStack::GetInstance()->RemoveGui(m_shareBubble->GetWindow());
}

void CQuestCompletePopupGui::OnClose() {
    CGui::OnClose();
    RestoreScreen();
    // The manager removed the quest when it completed: a second removal
    // would run the waiting quests again.
    CQuestManager* quests = CQuestManager::GetInstance();
    if (quests != nullptr && quests->IsQuestActive(GetQuestId())) quests->RemoveActiveQuest(GetQuestId());
}

void CQuestCompletePopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_giver.portrait != nullptr) m_giver.portrait->Update(elapsedMs);
    m_rewards.Update(elapsedMs);
    for (int i = 0; i < kButterflies; ++i) {
        const auto b = static_cast<std::size_t>(i);
        // A butterfly whose animation has ended moves while fully transparent, so the jump is not
        // seen, and then fades in at its new place.
        if (m_butterflies[b]->IsAnimOver()) {
            PlaceButterfly(i);
            m_butterflyAlpha[b] = 0;
        }
        m_butterflies[b]->Update(elapsedMs);
        // Opacity grows by one per millisecond, from 0 to full in 255 ms. The sum is an int capped
        // before the cast: 240 plus 33 gives 255 instead of wrapping round. Negative time counts
        // as zero.
        m_butterflyAlpha[b] =
            static_cast<std::uint8_t>(std::min(255, m_butterflyAlpha[b] + std::max(elapsedMs, 0)));
    }
    const SoundMgr* sound = SoundMgr::GetInstance();
    // The music waits for the accomplishment sound only, not for the giver's completion sound.
    if (m_musicPaused && (sound == nullptr || !sound->IsSoundPlaying(m_accomplishSound))) ResumeMusic();
}

void CQuestCompletePopupGui::RenderBackground() {
    const IGameHost& host = m_services.GetSession().gameHost;
    const LayoutScreen& screen = LayoutScreen::Current();
    DrawRewardRaysBackground({.screenWidth = screen.width,
                              .screenHeight = screen.height,
                              .uiClockMs = host.GetAnimationMillis(),
                              .drawSparks = nullptr});
    for (std::size_t b = 0; b < m_butterflies.size(); ++b) {
        // The opacity goes into the top byte over white: 128 gives 0x80FFFFFF.
        m_butterflies[b]->color = (static_cast<std::uint32_t>(m_butterflyAlpha[b]) << 24) | 0x00FFFFFFu;
        m_butterflies[b]->Draw();
    }
}

void CQuestCompletePopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const std::uint32_t white = 0xFFFFFFFFu;
    if (m_giver.portrait != nullptr) m_giver.portrait->Draw();
    layout->DrawText(GetClosingText(), kText, 0.0f, 0.0f, false, white);
    // Follows the same flag as the button visibility set in the constructor, so no caption is
    // drawn for a hidden button.
    if (m_sharingLimited) {
        layout->DrawText(GetTextOrKey("STR_UI_QUEST_CONTINUE"), kLoneContinueCaption, 0.0f, 0.0f, false,
                         white);
    } else {
        layout->DrawText(GetTextOrKey("STR_BUT_SHARE"), kShareCaption, 0.0f, 0.0f, false, white);
        layout->DrawText(GetTextOrKey("STR_UI_QUEST_CONTINUE"), kContinueCaption, 0.0f, 0.0f, false, white);
    }
    const StringMgr* texts = StringMgr::GetInstance();
    // The limit lies at a width of 624: 600 gives 1.25 and is not high resolution, 640 gives about
    // 1.33 and is.
    const bool highRes = LayoutScreen::Current().width / 480.0f > 1.3f;
    // Not zero only for that one language on a screen below the limit; the offset is negative and
    // applies to the title and the quest's name alone.
    const float lift =
        texts != nullptr && texts->GetLanguage() == kRussian && !highRes ? -kRussianLift : 0.0f;
    layout->DrawText(GetTextOrKey("STR_UI_QUEST_COMPLETE"), kTitle, 0.0f, lift, false, white);
    layout->DrawText(GetTitleText(), kQuestName, 0.0f, lift, false, white);
    // The plural title, whatever the count.
    layout->DrawText(GetTextOrKey("STR_UI_QUEST_REWARDS"), kRewardsTitle, 0.0f, 0.0f, false, white);
    m_rewards.Draw(*layout, kRewardAmount, white);
}

void CQuestCompletePopupGui::OnButtonClicked(int element) {
    // Both continue buttons lead to the same step, as the constructor shows only one of them.
    if (element == kContinueZone || element == kLoneContinueZone) Continue();
    if (element == kShareZone) ToggleShareBubble();
}

bool CQuestCompletePopupGui::OnKeyRelease(int key) {
    // The back key takes the same way out as the button, so the callback and the mission report
    // are not skipped.
    if (key == KeyEventManager::kKeyBack) Continue();
    return true;
}

}  // namespace game
