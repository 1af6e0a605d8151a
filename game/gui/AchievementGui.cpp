/*
 * Shows the two windows of the achievements: a popup for a reached level, which also pays its
 * reward, and a small overlay that slides in with a progress bar and closes itself.
 * AchievementWindows gives callers an interface that builds either one and hands it to the GUI
 * stack. The popup does its reward and layout work once, in SetUp, while Update runs the jingle,
 * the icons and a banner that waits for the trophy notice. The overlay computes its place from the
 * elapsed time and moves its bar along by hand. Both take the achievement from the saved entry's
 * id and keep working without icon and name when it is not found.
 */
#include "game/gui/AchievementGui.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ProgressBar.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace w = layout_word;

namespace {

constexpr float kPi = 3.14159265f;

// An empty key or an absent string manager gives an empty string.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && !key.empty() ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

// Returns the handle that Show keeps for polling the jingle, or -1 when there is no sound manager.
int PlaySound(const char* name) {
    SoundMgr* sound = SoundMgr::GetInstance();
    return sound != nullptr
               ? sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup())
               : -1;
}

// Null when the table does not exist or has no such id; both windows test the result before they
// use it.
std::shared_ptr<CAchievementEntity> FindAchievement(const CAchievementSaveEntity& entry) {
    const CAchievementEntityManager* table = CAchievementEntityManager::GetInstance();
    return table != nullptr ? table->GetItemById(entry.GetAchievementId()) : nullptr;
}

// Width and height of a sized element (text box, box, colour box, zone); 0 for others.
kesto::core::Vector2f ElementSize(const GUILayout& layout, int element) {
    // The type is checked first because the size words are read only for the element types that
    // have a box; for others the caller gets 0 by 0.
    const int type = layout.GetType(element);
    if (type != kLayoutTextBox && type != kLayoutBox && !IsFilledBox(type) && type != kLayoutTouchZone)
        return kesto::core::Vector2f(0.0f, 0.0f);
    return kesto::core::Vector2f(static_cast<float>(layout.GetWord(element, w::kBoxWidth)),
                                 static_cast<float>(layout.GetWord(element, w::kBoxHeight)));
}

// The position as the layout stores it, in layout units and not in screen pixels.
kesto::core::Vector2f ElementPosition(const GUILayout& layout, int element) {
    return kesto::core::Vector2f(static_cast<float>(layout.GetWord(element, kLayoutWordX)),
                                 static_cast<float>(layout.GetWord(element, kLayoutWordY)));
}

// The icon of a template: its sprite (binary name) from its folder, its
// animation looping.
std::unique_ptr<SpritePlayer> MakeIcon(const CTemplateEntity& entity) {
    auto icon = std::make_unique<SpritePlayer>(kesto::String(entity.GetSpriteFolder().c_str()),
                                               kesto::String(ToBinarySpritePath(entity.GetSprite()).c_str()),
                                               0.0f, 0.0f);
    icon->SetAnim(ParseEntityIdString(entity), true);
    return icon;
}

// Fits the sprite into the element's screen rectangle moved by (dx, dy) layout units.
void Fit(SpritePlayer& sprite, const GUILayout& layout, int element, float dx = 0.0f, float dy = 0.0f) {
    float r[4];
    // An element without a rectangle leaves the sprite where it was.
    if (!layout.GetElementRect(element, dx, dy, r)) return;
    sprite.FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout.GetScale());
}

// The ease of a half cosine from 0 to 1 as `t` goes from 0 to 1: no speed at either end.
float Ease(float t) {
    // For example 0 gives 0, 0.25 gives about 0.15, 0.5 gives 0.5 and 1 gives 1.
    return 0.5f - 0.5f * std::cos(kPi * t);
}

// Opens the windows on the global GUI stack and takes the session from there, so the stack must
// exist before either method is called.
class StackWindows final : public IAchievementWindows {
public:
    void OpenUnlocked(CAchievementSaveEntity& entry) override {
        GUIStack& stack = *GUIStack::GetInstance();
        CAchievementUnlockedGui::Open(stack.GetSession(), entry, {}, false);
    }
    void ShowProgress(CAchievementSaveEntity& entry, float x, float y, int displayMs,
                      int direction) override {
        GUIStack& stack = *GUIStack::GetInstance();
        auto* overlay = new CAchievementProgressGui(stack.GetSession(), entry, kesto::core::Vector2f(x, y),
                                                    displayMs, direction);
        // The window is given to the stack with kStack ownership, so the plain new has no matching
        // delete here.
        overlay->SetOwnership(WindowOwnership::kStack);
        stack.AddGui(overlay);
    }
};

}  // namespace

IAchievementWindows& AchievementWindows() {
    // Created at the first call and shared by all callers, which is harmless as the object holds
    // no state.
    static StackWindows windows;
    return windows;
}

// The unlocked popup.

CAchievementUnlockedGui* CAchievementUnlockedGui::Open(Session& session, CAchievementSaveEntity& entry,
                                                       std::function<void()> onContinue, bool opaque) {
    // The stack owns the popup, so the returned pointer is for access only and callers must not
    // delete it.
    auto* popup = new CAchievementUnlockedGui(session, entry, std::move(onContinue), opaque);
    popup->SetOwnership(WindowOwnership::kStack);
    GUIStack::GetInstance()->AddGui(popup);
    return popup;
}

CAchievementUnlockedGui::CAchievementUnlockedGui(Session& session, CAchievementSaveEntity& entry,
                                                 std::function<void()> onContinue, bool opaque)
    : CGui(kLayout, true, opaque, true, kOrder),
      m_session(session),
      m_onContinue(std::move(onContinue)),
      m_entry(entry),
      m_achievement(FindAchievement(entry)),
      m_shareBubble(session.shareBubbleMaker.Make({}, 1, 756)) {
    // SetUp reads m_achievement and the session, so it has to run in the body, after the
    // initialisers.
    SetUp();
}

CAchievementUnlockedGui::~CAchievementUnlockedGui() {
    // OnClose does this too; here it covers a popup that is destroyed without having been closed.
    TakeShareBubbleOff(m_shareBubble.get());
}

// Index 0 is the money icon and index 1 the item's, if there is one. The sign is tested before the
// cast, as a negative index would turn into a huge unsigned number.
const SpritePlayer* CAchievementUnlockedGui::GetRewardSprite(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_sprites.size()
               ? m_sprites[static_cast<std::size_t>(index)].get()
               : nullptr;
}

// Pays the reward as well as laying out the window. It runs from the constructor, so constructing
// a popup is what credits the player, and neither Continue nor the back key adds anything. Without
// an achievement or a layout it returns before paying.
void CAchievementUnlockedGui::SetUp() {
    // The town's effects stay hidden while the popup is open.
    m_session.mapEffects.SetHidden(true);
    if (SpriteMgr* sprites = SpriteMgr::GetInstance()) {
        sprites->LoadSprite(kKissSlot, kesto::String("minigames/kiss.bsprite"), kesto::String());
        sprites->LoadSprite(kProductionIconsSlot, kesto::String("productionicons.bsprite"), kesto::String());
    }
    GUILayout* layout = GetLayout();
    if (m_achievement == nullptr || layout == nullptr) return;
    const CAchievementEntity& a = *m_achievement;
    m_icon = MakeIcon(a);
    Fit(*m_icon, *layout, kIconRect);

    m_reached = CountReachedTiers(a, m_entry.GetProgress());
    const bool itemReward = m_reached == 3 && !a.m_rewardItems.empty();
    // Centres the pair of icons on the place the money icon has when alone. With money at x 300
    // and the item at 200 the offset is 50, so they land at 350 and 250, with 300 midway. Without
    // an item the offset keeps its initial value.
    if (itemReward)
        m_rewardOffsetX =
            (ElementPosition(*layout, kMoneyIconRect).x - ElementPosition(*layout, kItemIconRect).x) / 2.0f;
    // The tier index is the count reached less one: after the second level, index 1 is paid. The
    // list row asks for the tier after it, using the count itself.
    int32_t amount = 0;
    // No level reached: a coin icon and nothing credited.
    if (!GetAchievementTierReward(a, m_reached - 1, m_rewardKind, amount)) m_rewardKind = 0;
    const bool large = LayoutScreen::Current().width >= 2048.0f;
    auto money = std::make_unique<SpritePlayer>(
        kesto::String(large ? "ui/jumping_icons_2048.bsprite" : "ui/jumping_icons.bsprite"), 0.0f, 0.0f);
    // The same animations as in the list row: 2 for kind 0, 26 for kind 1, and 0 otherwise.
    if (m_rewardKind == 1) {
        money->SetAnim(26, true);
    } else if (m_rewardKind == 0) {
        money->SetAnim(2, true);
    } else {
        money->SetAnim(0, true);
    }
    Fit(*money, *layout, kMoneyIconRect, m_rewardOffsetX);
    m_sprites.push_back(std::move(money));
    m_amounts[0] = amount;

    if (itemReward) {
        const int itemId = a.m_rewardItems.front();
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        const std::shared_ptr<CTemplateEntity> item =
            templates != nullptr ? templates->GetItemById(itemId) : nullptr;
        // The template is needed for the icon alone; the inventory credit below goes by id. A null
        // icon must not be added, because Update and RenderOverlay use the entries of m_sprites
        // without testing them.
        if (item != nullptr) {
            auto icon = MakeIcon(*item);
            Fit(*icon, *layout, kItemIconRect, m_rewardOffsetX);
            m_sprites.push_back(std::move(icon));
        }
        m_session.purse.Apply(
            {.reason = PurseReason::kReward, .entry = PurseEntry::kInventoryItem, .amount = 1, .id = itemId});
    }
    PurseChange credit;
    // A zero amount never reaches the purse, and the change is applied only if ResourceChange
    // could fill it in for this kind.
    if (amount != 0 && ResourceChange(PurseReason::kReward, m_rewardKind, amount, credit))
        m_session.purse.Apply(credit);
    m_description = Text(a.GetString6());
    m_name = Text(a.GetTextId());

    // The banner of this screen class; the other one's background is hidden.
    const bool tablet = m_session.gameHost.GetScreenType() == kScreenTablet;
    // A banner is four elements: background, label, name, and the one whose size is used. The
    // first three move together.
    m_banner = tablet ? kTabletBanner : kPhoneBanner;
    layout->SetElementShown(tablet ? kPhoneBanner[0] : kTabletBanner[0], false);
    const kesto::core::Vector2f background = ElementPosition(*layout, m_banner[0]);
    // The distances from the background are taken now, before MoveBanner overwrites the positions
    // they are computed from.
    m_labelOffset = ElementPosition(*layout, m_banner[1]) - background;
    m_nameOffset = ElementPosition(*layout, m_banner[2]) - background;
    const kesto::core::Vector2f size = ElementSize(*layout, m_banner[3]);
    // A scale of 0 or less is replaced by 1 because the screen width is divided by it.
    const float scale = layout->GetScale() > 0.0f ? layout->GetScale() : 1.0f;
    // Centred across the screen in layout units: 1024 pixels at scale 2 are 512 units, so a banner
    // 200 wide starts at x 156. One 60 high starts at y -60, just out of sight, and a full slide
    // of 60 + kBannerDrop brings it to y = kBannerDrop.
    m_bannerStart = kesto::core::Vector2f((LayoutScreen::Current().width / scale - size.x) / 2.0f, -size.y);
    m_bannerPosition = m_bannerStart;
    m_bannerSlide = kesto::core::Vector2f(0.0f, size.y + kBannerDrop);
    MoveBanner();
}

// Label and name are placed from the stored offsets each time, so the group keeps its shape
// however often it is moved.
void CAchievementUnlockedGui::MoveBanner() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->SetElementPosition(m_banner[0], m_bannerPosition.x, m_bannerPosition.y);
    layout->SetElementPosition(m_banner[1], m_bannerPosition.x + m_labelOffset.x,
                               m_bannerPosition.y + m_labelOffset.y);
    layout->SetElementPosition(m_banner[2], m_bannerPosition.x + m_nameOffset.x,
                               m_bannerPosition.y + m_nameOffset.y);
}

void CAchievementUnlockedGui::Show() {
    CGui::Show();
    // The handle is kept so that Update can tell when the jingle has ended and bring the paused
    // music groups back.
    m_jingle = PlaySound("sfx_cmn_accomplish_quest.mpc");
    if (SoundMgr* sound = SoundMgr::GetInstance()) sound->PauseGroups(SoundMgr::kMusicMask, 0.4f);
    m_jinglePlaying = true;
    m_session.adBanner.HideBanner();
}

void CAchievementUnlockedGui::OnClose() {
    // Update starts the banner timer when this flag is set, so one left over would run the next
    // popup's banner too early.
    m_session.trophyNotice.ClearDone();
    m_session.mapEffects.SetHidden(false);
    CGui::OnClose();
    TakeShareBubbleOff(m_shareBubble.get());
}

void CAchievementUnlockedGui::Update(int elapsedMs) {
    // The jingle's end is found by polling. Clearing the flag at that moment makes ResumeGroups
    // run once and not on each later update; without a sound manager the flag is simply cleared.
    if (m_jinglePlaying) {
        SoundMgr* sound = SoundMgr::GetInstance();
        if (sound == nullptr || !sound->IsSoundPlaying(m_jingle)) {
            m_jinglePlaying = false;
            if (sound != nullptr) sound->ResumeGroups(SoundMgr::kMusicMask, 0.6f);
        }
    }
    if (m_icon != nullptr) m_icon->Update(elapsedMs);
    for (const auto& sprite : m_sprites) sprite->Update(elapsedMs);
    // The timer stands still until the trophy notice is done, so the banner's times count from
    // then and not from the opening of the popup.
    if (m_session.trophyNotice.IsDone()) {
        m_bannerTimer += elapsedMs;
        const bool slidingIn = m_bannerTimer < kBannerInMs;
        const bool slidingOut = m_bannerTimer >= kBannerOutMs && m_bannerTimer < kBannerOutMs + kBannerInMs;
        if (slidingIn || slidingOut) {
            // d runs down to 0 while sliding in and from 0 into negative values while sliding out.
            // The cosine is the same for both signs, so one formula serves both: e is 1 at d = 0,
            // 0.5 at 250 ms and 0 at 500 ms from it. The factor 0.002 is tied to that 500 ms, so a
            // slide of another length needs another factor.
            const float d = static_cast<float>((slidingIn ? kBannerInMs : kBannerOutMs) - m_bannerTimer);
            const float e = 0.5f + 0.5f * std::cos(kPi * 0.002f * d);
            // Computed from the start position each time and not added up, so uneven frame times
            // cause no drift. Between the two slides the banner stays where it was last put.
            m_bannerPosition = m_bannerStart + m_bannerSlide * e;
            MoveBanner();
        }
    }
    CGui::Update(elapsedMs);
}

void CAchievementUnlockedGui::RenderBackground() {
    RaysBackdrop backdrop;
    backdrop.screenWidth = m_session.gameHost.GetScreenWidth();
    backdrop.screenHeight = m_session.gameHost.GetScreenHeight();
    // The rays get the host's animation clock, so they need no timer in this window.
    backdrop.uiClockMs = m_session.gameHost.GetAnimationMillis();
    DrawRewardRaysBackground(backdrop);
}

void CAchievementUnlockedGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const std::uint32_t white = ApplyFade(0xFFFFFFFFu);
    if (m_icon != nullptr) m_icon->Draw();
    for (std::size_t k = 0; k < m_sprites.size(); ++k) {
        m_sprites[k]->Draw();
        // Zero is still written beside its icon; a negative amount leaves the icon without a
        // number. The text is shifted by the same offset the icon was fitted with, so the two stay
        // together.
        if (k < m_amounts.size() && m_amounts[k] >= 0)
            layout->DrawText(FormatNumber(m_amounts[k]), kAmountElements[k], m_rewardOffsetX, 0.0f, false,
                             white);
    }
    layout->DrawText(m_description, kDescription, 0.0f, 0.0f, false, white);
    layout->DrawText(m_name, kName, 0.0f, 0.0f, false, white);
    layout->DrawText(Text("STR_UI_QUEST_REWARDS2"), kRewardHeading, 0.0f, 0.0f, false, white);
    layout->DrawText(Text("STR_BUT_SHARE"), kShareCaption, 0.0f, 0.0f, false, white);
    layout->DrawText(Text("STR_BUT_CONTINUE"), kContinueCaption, 0.0f, 0.0f, false, white);
    // The banner waits above the screen (its start is its height up) until
    // the trophy notice has finished, and goes back there: drawn only while
    // a pixel of it shows.
    if (m_bannerPosition.y - m_bannerStart.y < 1.0f) return;
    layout->RenderSpriteElement(m_banner[0], 0.0f, 0.0f, white);
    layout->DrawText(Text("STR_ACHI_UNLOCKED"), m_banner[1], 0.0f, 0.0f, false, white);
    layout->DrawText(m_name, m_banner[2], 0.0f, 0.0f, false, white);
}

// Closes before calling on, so that the callback runs with this popup already told to close.
// m_onContinue is read after Close, which means Close must not destroy the object at once.
void CAchievementUnlockedGui::CloseAndContinue() {
    Close();
    if (m_onContinue) m_onContinue();
}

void CAchievementUnlockedGui::OnButtonClicked(int element) {
    if (element == kContinueZone) {
        PlaySound("sfx_ui_close_window.mpc");
        CloseAndContinue();
    } else if (element == kShareZone) {
        ToggleShareBubble(m_shareBubble.get(), kLayout, kShareZone);
    }
}

// Back acts like the Continue button but without its sound. Other keys do nothing here, yet the
// result is true for them too.
bool CAchievementUnlockedGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) CloseAndContinue();
    return true;
}

// The progress overlay.

CAchievementProgressGui::CAchievementProgressGui(const Session& session, CAchievementSaveEntity& entry,
                                                 kesto::core::Vector2f start, int displayMs, int direction)
    : CGui(kLayout, false, false, false, kOrder),
      m_entry(entry),
      m_achievement(FindAchievement(entry)),
      m_direction(direction),
      m_displayMs(displayMs) {
    GUILayout* layout = GetLayout();
    const float scale = layout != nullptr && layout->GetScale() > 0.0f ? layout->GetScale() : 1.0f;
    const float h = layout != nullptr ? ElementSize(*layout, kHeight).y : 0.0f;
    // The start point is in screen pixels; the layout moves in its own units.
    m_slideStart =
        kesto::core::Vector2f(start.x / scale, start.y / scale - 0.5f * static_cast<float>(direction) * h);
    m_position = m_slideStart;
    m_slide = kesto::core::Vector2f(0.0f, static_cast<float>(direction) * h);
    const int progress = entry.GetProgress();
    if (m_achievement != nullptr) {
        // Finds the next threshold above the progress. This must come before the bar is set up, as
        // the target becomes the bar's maximum and the second number of the count.
        for (int t : m_achievement->m_tierThresholds) {
            if (t > progress) {
                m_target = t;
                break;
            }
        }
    }
    CProgressBar::Options bar;
    bar.file = session.mapHost.IsLargeScreen() ? "productionicons_2048.bsprite" : "productionicons.bsprite";
    bar.backgroundAnimation = 53;
    bar.fillAnimation = 56;
    bar.length = 100.0f;
    bar.maximum = static_cast<float>(m_target);
    bar.fadeTimeMs = 500;
    bar.animationPeriodMs = 100;
    bar.type = 2;
    bar.direction = 1;
    bar.useLayoutScale = true;
    m_bar = std::make_unique<CProgressBar>(bar);
    m_bar->Load();
    // The bar is not one of the layout's elements and does not follow it, so its screen position
    // is kept as an offset in pixels, to which the slide is added.
    if (layout != nullptr)
        layout->GetScreenPosition(static_cast<float>(layout->GetWord(kBar, kLayoutWordX)),
                                  static_cast<float>(layout->GetWord(kBar, kLayoutWordY)),
                                  layout->GetElementAnchor(kBar), m_barOffset.x, m_barOffset.y);
    m_bar->SetPosition(m_barOffset.x, m_barOffset.y);
    m_bar->SetTarget(static_cast<float>(progress));
    m_bar->StopFadeOut();
    if (m_achievement != nullptr) {
        m_icon = MakeIcon(*m_achievement);
        m_name = Text(m_achievement->GetTextId());
    }
    m_label = Text("STR_UI_PROGRESS");
    m_count = std::to_string(progress) + "/" + std::to_string(m_target);
    if (layout != nullptr) {
        layout->RoundPosition(m_position.x, m_position.y);
        // The position is in layout units and the offset in pixels, hence the scale: offset 40,
        // position 130 and scale 2 give 300. Update places the bar by the same sum.
        m_bar->SetPosition(m_barOffset.x + m_position.x * scale, m_barOffset.y + m_position.y * scale);
    }
}

CAchievementProgressGui::~CAchievementProgressGui() = default;

void CAchievementProgressGui::Update(int elapsedMs) {
    m_elapsed += elapsedMs;
    m_bar->Update(elapsedMs);
    GUILayout* layout = GetLayout();
    if (m_elapsed < kSlideMs && layout != nullptr) {
        const float e = Ease(static_cast<float>(m_elapsed) / static_cast<float>(kSlideMs));
        // Starts from the unrounded m_slideStart each time, so rounding one frame's position does
        // not carry over into the next.
        m_position = m_slideStart + m_slide * e;
        layout->RoundPosition(m_position.x, m_position.y);
        m_bar->SetPosition(m_barOffset.x + m_position.x * layout->GetScale(),
                           m_barOffset.y + m_position.y * layout->GetScale());
    }
    CGui::Update(elapsedMs);
    // The display time counts from the end of the slide: with displayMs 2000 the overlay stays for
    // 2000 ms after kSlideMs has passed.
    if (m_elapsed >= m_displayMs + kSlideMs) Close();
}

void CAchievementProgressGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const std::uint32_t white = ApplyFade(0xFFFFFFFFu);
    if (m_icon != nullptr) {
        // Fitted at each draw because the overlay moves while it slides in; the popup's icon
        // stands still and is fitted once in SetUp.
        Fit(*m_icon, *layout, kIconRect);
        m_icon->Draw();
    }
    layout->DrawText(m_name, kName, 0.0f, 0.0f, false, white);
    layout->DrawText(m_label, kLabel, 0.0f, 0.0f, false, white);
    m_bar->Render();
    layout->DrawText(m_count, kCount, 0.0f, 0.0f, false, white);
}

}  // namespace game
