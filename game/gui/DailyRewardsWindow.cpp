/*
 * Runs a five-day reward calendar window, the object that owns it and the sprite adapter for
 * reward icons. Show leads to SetUp, which copies the current day from the player's profile, has
 * the day records build their icons and switches the layout's elements; Update and RenderOverlay
 * then work from that stored day until the next Show. The icons belong to the day records and not
 * to the window, so closing or destroying the window has to release them there.
 * DailyRewardCalendar creates the window on first use, keeps it for later shows and lends the
 * stack a plain pointer to it.
 */
#include "game/gui/DailyRewardsWindow.h"

#include <cmath>
#include <string>

#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/player/DailyRewards.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr const char* kPortraitFile = "population/citizens/portraits.bsprite";
constexpr int kPortraits = 8;
// Today's message: the day's own text, c filled in.
constexpr const char* kMessageKey = "STR_DAILY_DAY0%d_01";
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Falls back to NullSession without a window stack, so callers can use the reference without a
// test.
Session& WindowSession() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession() : NullSession();
}

// `text` with its first `marker` replaced by `value` (a translated text is
// never a printf format).
std::string Fill(std::string text, const char* marker, const std::string& value) {
    // A text without the marker comes back unchanged, and a second marker stays in place: "Day %d"
    // with "3" becomes "Day 3".
    const std::size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(marker), value);
    return text;
}

// The amount of the day's first stat reward, grouped.
std::string FirstAmount(const CDailyRewardsDaysTemplateEntity& day) {
    // A day with no stat reward at index 0 is formatted as amount 0.
    const CDailyRewardsAddingStatsTemplateEntity* stats = day.GetAddingStats(0);
    return FormatNumber(stats != nullptr ? stats->GetQuantity() : 0);
}

// Turns x, y, width and height into rounded edges. The right edge is rounded from the sum, not
// from the width: x 10.4 and width 20.3 give 10 and 31, where separate rounding would end at 30.
// The zeros set beforehand stand in if the element yields no rectangle.
SIconRect ScreenRect(const GUILayout& layout, int element) {
    float r[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    layout.GetElementRect(element, r);
    return {static_cast<int>(std::lround(r[0])), static_cast<int>(std::lround(r[1])),
            static_cast<int>(std::lround(r[0] + r[2])), static_cast<int>(std::lround(r[1] + r[3]))};
}

// Lets code that knows only IIconSprite drive a SpritePlayer. It owns the player, which must not
// be null because the methods use it untested.
class SpriteIcon final : public IIconSprite {
public:
    explicit SpriteIcon(std::unique_ptr<SpritePlayer> player) : m_player(std::move(player)) {}
    void Update(int milliseconds) override { m_player->Update(milliseconds); }
    void Draw() override { m_player->Draw(); }
    void FitToRect(const SIconRect& rect, float maxScale) override {
        m_player->FitToRect(
            kesto::core::Rectf(static_cast<float>(rect.Left), static_cast<float>(rect.Top),
                               static_cast<float>(rect.Right), static_cast<float>(rect.Bottom)),
            maxScale);
    }
    float GetPosX() const override { return m_player->x; }
    float GetPosY() const override { return m_player->y; }
    void SetPos(float x, float y) override {
        m_player->x = x;
        m_player->y = y;
    }
    void SetColour(std::uint32_t argb) override { m_player->color = argb; }

private:
    std::unique_ptr<SpritePlayer> m_player;
};

ILayoutCanvas* CurrentCanvas() {
    return GUIMgr::HasInstance() ? &GUIMgr::GetInstance()->GetCanvas() : nullptr;
}

}  // namespace

CDailyRewardsGui::CDailyRewardsGui() : CGui(kLayout, true, true, true, kOrder) {
    SetOwnership(WindowOwnership::kOwner);
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile), kesto::String());
}

// Repeats the release done in OnClose, for a window that is deleted without having been closed.
CDailyRewardsGui::~CDailyRewardsGui() {
    ClearIcons();
}

// Gives null without a player, so each use of a day is tested first.
std::shared_ptr<CDailyRewardsDaysTemplateEntity> CDailyRewardsGui::Day(int d) const {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr ? player->GetDailyRewards().GetReward(d) : nullptr;
}

void CDailyRewardsGui::ClearIcons() {
    // Goes through all five days instead of starting at m_currentDay, so it does not depend on
    // which day the icons were made for.
    for (int d = 1; d <= kDays; ++d)
        if (const auto day = Day(d)) day->ReleaseIcons();
}

TouchReceiver* CDailyRewardsGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    CGui::OnTouchPress(touch, pos);
    // The base class's answer is dropped: the window claims every press, including those that hit
    // none of its buttons.
    return this;
}

bool CDailyRewardsGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) Hide();
    // Every key is reported as handled, not just the back key.
    return true;
}

void CDailyRewardsGui::Show() {
    CGui::Show();
    PlayUiSound("sfx_ui_open_window.mpc");
    // Drops the two lowest bits, then takes the remainder, giving 0 to 7: a random word of 45
    // becomes 11 and picks animation 3.
    const unsigned portrait = (kesto::core::RandomWord() >> 2) % static_cast<unsigned>(kPortraits);
    m_portrait = std::make_unique<SpritePlayer>(kesto::String(kPortraitFile), 0.0f, 0.0f);
    m_portrait->SetAnim(static_cast<int>(portrait), true);
    // Comes after the portrait is made, because SetUp fits it into its area.
    SetUp();
}

// Brings the reused window in line with the profile. With day 3 reached, days 1 to 3 get the
// reached look, 4 and 5 the look ahead, and icons are made for 3, 4 and 5 only. Without a player
// the day is 0 and all five count as ahead.
void CDailyRewardsGui::SetUp() {
    const CPlayer* player = CPlayer::GetInstance();
    m_currentDay = player != nullptr ? player->GetDailyRewards().GetState().currentDay : 0;
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const int c = m_currentDay;
    // The portrait fitted to the area's width, in its frame's proportions.
    float area[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (m_portrait != nullptr && layout->GetElementRect(kPortraitArea, area)) {
        kesto::core::Rectf frame;
        m_portrait->GetRect(frame);
        const float fw = frame.max.x - frame.min.x;
        const float fh = frame.max.y - frame.min.y;
        // An area 200 wide and a frame of 100 by 150 give a height of 300. That may be more than
        // the area has, and the clip in RenderOverlay cuts the rest. A frame without width takes
        // the area's height, which avoids dividing by zero.
        const float height = fw > 0.0f ? area[2] * fh / fw : area[3];
        m_portrait->FitToRect(kesto::core::Rectf(area[0], area[1], area[0] + area[2], area[1] + height),
                              layout->GetScale());
    }
    if (const auto today = Day(c)) today->CreateIcons(ScreenRect(*layout, kTodayArea));
    for (int d = c + 1; d <= kDays; ++d)
        if (const auto day = Day(d)) day->CreateIcons(ScreenRect(*layout, DayBox(d)));
    for (int d = 1; d <= kDays; ++d) {
        layout->SetElementShown(AheadLook(d), d > c);
        layout->SetElementShown(ReachedLook(d), d <= c);
    }
    // Reached days take day 1's text style; the others their own.
    for (int d = 2; d <= kDays; ++d) {
        for (const int element : {DayLabel(d), RewardName(d)}) {
            if (d > c) {
                // Undoes the style copied below at an earlier Show; without it, a new series
                // starting at day 1 would keep later days in the reached style.
                layout->ResetElement(element);
                continue;
            }
            // Labels copy from day 1's label and names from day 1's name: for day 4, element 30
            // takes its words from 27 and element 41 from 38.
            const int first = element == DayLabel(d) ? DayLabel(1) : RewardName(1);
            for (int w = kFirstStyleWord; w <= kLastStyleWord; ++w)
                layout->SetWord(element, w, layout->GetWord(first, w));
        }
    }
}

void CDailyRewardsGui::OnClose() {
    CGui::OnClose();
    PlayUiSound("sfx_ui_close_window.mpc");
    ClearIcons();
    m_portrait.reset();
}

void CDailyRewardsGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // A negative step counts as zero, since the unsigned cast would turn it into a huge jump. The
    // clock is not reset by Show, so the background carries on from where it stood.
    m_clockMs += static_cast<std::uint64_t>(elapsedMs > 0 ? elapsedMs : 0);
    // Starts at today because SetUp makes no icons for earlier days.
    for (int d = m_currentDay; d <= kDays; ++d)
        if (const auto day = Day(d)) day->UpdateIcons(elapsedMs);
    if (m_portrait != nullptr) m_portrait->Update(elapsedMs);
}

void CDailyRewardsGui::RenderBackground() {
    const Session& session = WindowSession();
    DrawRewardRaysBackground(
        {session.gameHost.GetScreenWidth(), session.gameHost.GetScreenHeight(), m_clockMs, {}});
}

void CDailyRewardsGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const int c = m_currentDay;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, kWhite);
    };
    if (m_portrait != nullptr) {
        layout->SetClipToElement(kPortraitArea);
        m_portrait->Draw();
        layout->ClearClipElement();
        if (ILayoutCanvas* canvas = CurrentCanvas()) canvas->ResetClip();
    }
    layout->RenderSpriteElement(kPortraitCover, 0.0f, 0.0f, kWhite);
    draw(GetTextOrKey("STR_DAILY_REWARDS"), kTitle);
    draw(GetTextOrKey("STR_UI_QUEST_REWARDS2"), kRewardsCaption);
    draw(GetTextOrKey("STR_BUT_OK"), kOkCaption);
    const auto today = Day(c);
    if (today != nullptr) {
        // Day 3 gives the key STR_DAILY_DAY03_01; the %s in the translated text then takes the
        // reward's translated name.
        const std::string key = Fill(kMessageKey, "%d", std::to_string(c));
        draw(Fill(GetTextOrKey(key.c_str()), "%s", GetTextOrKey(today->GetLabelTextKey().c_str())), kMessage);
        CPlayer* player = CPlayer::GetInstance();
        // Today is drawn with the choice stored in the profile, while the days ahead pass 0.
        today->DrawIcons(player != nullptr ? player->GetDailyRewards().GetChoice(c) : 0);
        if (today->GetCount() == 0) draw("+ " + FirstAmount(*today), kTodayAmount);
    }
    float ref[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The reached mark is one layout element drawn repeatedly; day 1's box is the reference its
    // offsets are measured from.
    layout->GetElementRect(DayBox(1), ref);
    const float scale = layout->GetScale() > 0.0f ? layout->GetScale() : 1.0f;
    for (int d = 1; d <= kDays; ++d) {
        const auto day = Day(d);
        if (day != nullptr) draw(GetTextOrKey(day->GetLabelTextKey().c_str()), RewardName(d));
        if (d > c && day != nullptr) {
            day->DrawIcons(0);
            if (day->GetCount() == 0) draw("+" + FirstAmount(*day), DayAmount(d));
        }
        if (d <= c) {
            // With scale 2, box 1 at x 100 and 80 wide, and this box at x 300 and 100 wide, dx is
            // (200 + 10) / 2 = 105 layout units, which centres the mark on the box. dy uses
            // heights only, which keeps the mark centred for boxes sharing a bottom edge. Day 1
            // gets 0 and 0.
            float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            layout->GetElementRect(DayBox(d), box);
            // Screen pixels back to layout units: the mark moves with the box.
            const float dx = ((box[0] - ref[0]) + (box[2] - ref[2]) / 2.0f) / scale;
            const float dy = ((ref[3] - box[3]) / 2.0f) / scale;
            layout->RenderSpriteElement(kReachedMark, dx, dy, kWhite);
        }
        // Once a day has been reached, this starts at day 3 at the earliest. The element numbers
        // rely on that: DayWord(3) is 32, directly after DayLabel(5), 31.
        if (d >= c + 2) {
            layout->RenderSpriteElement(LaterCover(d), 0.0f, 0.0f, kWhite);
            draw(GetTextOrKey("STR_TIME_DAY_REWARD"), DayWord(d));
            draw(std::to_string(d), DayNumber(d));
        }
        // The counterpart of the branch above, so a day gets either a cover with word and number
        // or one label. On day 4, days 1 and 2 are numbered, then come yesterday, today and
        // tomorrow.
        if (d <= c + 1) {
            std::string label;
            if (d == c) {
                label = GetTextOrKey("STR_DAILY_TODAY");
            } else if (d == c + 1) {
                label = GetTextOrKey("STR_DAILY_TOMORROW");
            } else if (d == c - 1) {
                label = GetTextOrKey("STR_DAILY_YESTERDAY");
            } else {
                label = Fill(GetTextOrKey("STR_TIME_DAY_NUM_REWARD"), "%d", std::to_string(d));
            }
            draw(label, DayLabel(d));
        }
    }
}

void CDailyRewardsGui::OnButtonClicked(int element) {
    if (element == kOkZone) Hide();
}

DailyRewardCalendar::DailyRewardCalendar() = default;

DailyRewardCalendar::~DailyRewardCalendar() {
    Release();
}

void DailyRewardCalendar::Show() {
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (stack == nullptr || !GUIMgr::HasInstance()) return;
    if (m_window == nullptr) {
        m_window = std::make_unique<CDailyRewardsGui>();
        // A window that found no layout is thrown away, so the next Show tries again from the
        // start.
        if (m_window->GetLayout() == nullptr) {
            m_window.reset();
            return;
        }
    }
    // A second call while the window is on the stack changes nothing. The show state is reset
    // because the same window object may have been closed before.
    if (!stack->Contains(m_window.get())) {
        m_window->ResetShowState();
        stack->AddGui(m_window.get());
    }
}

// A window already asked to hide counts as not shown, even while the stack still contains it.
bool DailyRewardCalendar::IsShown() const {
    return m_window != nullptr && GUIStack::HasInstance() &&
           GUIStack::GetInstance()->Contains(m_window.get()) && !m_window->IsHideRequested();
}

void DailyRewardCalendar::Release() {
    if (m_window == nullptr) return;
    // The stack holds a plain pointer, so the window must leave it before being deleted.
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_window.get()))
        GUIStack::GetInstance()->RemoveGui(m_window.get());
    m_window.reset();
}

std::unique_ptr<IIconSprite> SpriteIconServices::CreateLoopingIcon(const std::string& folder,
                                                                   const std::string& file, int animation) {
    auto player = std::make_unique<SpritePlayer>(
        folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str()),
        kesto::String(file.c_str()), 0.0f, 0.0f);
    // Callers get null for a file that yields no sprite, and no SpriteIcon is built around it.
    if (player->GetSprite() == nullptr) return nullptr;
    player->SetAnim(animation, true);
    return std::make_unique<SpriteIcon>(std::move(player));
}

float SpriteIconServices::GetUIScale() const {
    return GUILayout::GetUIScale();
}

// Limits drawing to a band across the whole screen width. The canvas wants a height, not a bottom
// edge: rows 100 to 160 become top 100, height 60.
void SpriteIconServices::ClipToRows(int top, int bottom) {
    const Session& session = WindowSession();
    if (ILayoutCanvas* canvas = CurrentCanvas())
        canvas->SetClip(0.0f, static_cast<float>(top), session.gameHost.GetScreenWidth(),
                        static_cast<float>(bottom - top), 0);
}

void SpriteIconServices::ResetClip() {
    if (ILayoutCanvas* canvas = CurrentCanvas()) canvas->ResetClip();
}

}  // namespace game
