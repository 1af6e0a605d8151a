/*
 * Shows what a finished round earned and pays it out once. The constructor settles the reward
 * lines, which may raise the energy in the popup's own copy of the bundle, and Credit later pays
 * from that same copy. Show hides the map effects and flying icons and pauses the music; OnClose
 * brings the first two back and credits. The music returns separately, from Update when the jingle
 * is over or from the destructor.
 */
#include "game/minigames/whackaworm/WormCompletePopup.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kResultText = 4;
constexpr int kTitleText = 6;
constexpr int kButtonText = 7;
constexpr int kRewardsText = 8;
// Line n writes into element 9 + n and puts its icon into box 15 + n. Four lines take the texts 9
// to 12; a fifth would land on 13, the button's number.
constexpr int kFirstLineText = 9;
constexpr int kPortraitBox = 14;
constexpr int kFirstIconBox = 15;
constexpr int kMostLines = 4;
constexpr int kButterflies = 6;
constexpr int kCoinsAnimation = 2;
constexpr int kXpAnimation = 4;
constexpr int kEnergyAnimation = 10;
constexpr std::uint32_t kNoMask = 0xFFFFFFFFu;
constexpr const char* kPortraitSprite = "ui/citizen_elf_girl_PORT.bsprite";
constexpr const char* kButterflySprite = "ui/butterfly.bsprite";

std::string Text(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

// Rounds down to whole units: 250 gives 2 and 99 gives 0. Negative amounts become 0, which Credit
// then skips.
int Whole(int hundredths) {
    return std::max(hundredths / 100, 0);
}

std::string Plus(int value) {
    // Room for the plus sign, a 32-bit number of up to eleven characters and the terminator, 13 in
    // all.
    char text[16];
    std::snprintf(text, sizeof text, "+%d", value);
    return text;
}

// A fraction of 65536 from the low 16 bits of one draw of the shared generator.
float Fraction() {
    // The largest result is 65535 / 65536, so 1 is not reached.
    return static_cast<float>(kesto::core::RandomWord() & 0xFFFFu) / 65536.0f;
}

}  // namespace

std::vector<WormRewardLine> WormRewardLines(WormRewardBundle& bundle) {
    std::vector<WormRewardLine> lines;
    // An amount below one whole unit leaves no line: 99 hundredths show nothing, 250 show +2.
    if (bundle.coins / 100 != 0)
        lines.push_back({kCoinsAnimation, std::string("+").append(FormatNumber(bundle.coins / 100))});
    if (bundle.xp / 100 != 0) lines.push_back({kXpAnimation, Plus(bundle.xp / 100)});
    // A fraction of one energy still gives one.
    if (bundle.energy > 1 && bundle.energy < 100) bundle.energy = 100;
    // An energy of 45 has become 100 by now and reads +1, while exactly 1 was left as it is and
    // gets no line.
    if (bundle.energy / 100 != 0 && lines.size() < kMostLines)
        lines.push_back({kEnergyAnimation, Plus(bundle.energy / 100)});
    if (bundle.collectionItem != 0) lines.push_back({-1, std::string()});
    return lines;
}

// Each line short of four moves the rest by half a spacing, (4 - lines) / 2. Two lines then stand
// at places 1 and 2 of the places 0 to 3.
float WormRewardRowShift(int lines) {
    switch (lines) {
        case 1:
            return 1.5f;
        case 2:
            return 1.0f;
        case 3:
            return 0.5f;
        default:
            return 0.0f;
    }
}

struct CWhackAWormCompleteGui::Butterfly {
    explicit Butterfly(const kesto::String& group)
        : player(group, kesto::String(kButterflySprite), 0.0f, 0.0f) {}
    SpritePlayer player;
    int alpha = 0;
};

CWhackAWormCompleteGui::CWhackAWormCompleteGui(Session& session, const WormRewardBundle& bundle,
                                               std::string resultTextKey, int result,
                                               std::function<void()> closed)
    : CGui(kLayout, true, true, true, kOrder),
      m_session(session),
      m_bundle(bundle),
      m_resultTextKey(std::move(resultTextKey)),
      m_closed(std::move(closed)) {
    SetOwnership(WindowOwnership::kOwner);
    const kesto::String group = kesto::stream::StreamManager::GetMainGroup();
    GUILayout* layout = GetLayout();
    float rect[4] = {};
    m_portrait = std::make_unique<SpritePlayer>(group, kesto::String(kPortraitSprite), 0.0f, 0.0f);
    // The result number serves directly as the portrait's animation number.
    m_portrait->SetAnim(result, false);
    // The layout gives x, y, width and height, while Rectf takes two corners, hence the sums.
    if (layout != nullptr && layout->GetElementRect(kPortraitBox, rect))
        m_portrait->FitToRect(kesto::core::Rectf(rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]),
                              layout->GetScale());

    m_lines = WormRewardLines(m_bundle);
    const char* iconFile = JumpingIconSprite(session.gameHost.GetScreenWidth());
    for (std::size_t n = 0; n < m_lines.size(); ++n) {
        std::unique_ptr<SpritePlayer> icon;
        if (m_lines[n].animation >= 0) {
            icon = std::make_unique<SpritePlayer>(group, kesto::String(iconFile), 0.0f, 0.0f);
            icon->SetAnim(m_lines[n].animation, true);
        } else if (const CTemplateManager* templates = CTemplateManager::GetInstance()) {
            if (auto item = templates->GetItemById(m_bundle.collectionItem)) icon = MakeItemIcon(*item);
        }
        if (icon != nullptr && layout != nullptr &&
            layout->GetElementRect(kFirstIconBox + static_cast<int>(n), rect))
            icon->FitToRect(kesto::core::Rectf(rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]),
                            layout->GetScale());
        // Null icons are stored too, for instance when the item's record is not found.
        // RenderOverlay uses one index for lines and icons, so both lists must keep the same
        // length and order.
        m_icons.push_back(std::move(icon));
    }
    float first[4] = {};
    float second[4] = {};
    if (layout != nullptr && layout->GetElementRect(kFirstIconBox, first) &&
        layout->GetElementRect(kFirstIconBox + 1, second)) {
        // The distance between the first two icon boxes is one spacing. Boxes at x 100 and 220
        // with two lines move the icons by 120; at a UI scale of 2 the texts get an offset of 60.
        // This comes after FitToRect, which places the icons.
        const float shift = WormRewardRowShift(static_cast<int>(m_lines.size())) * (second[0] - first[0]);
        for (auto& icon : m_icons) {
            if (icon != nullptr) icon->x += shift;
        }
        m_rowOffset = shift / GUILayout::GetUIScale();
    }

    for (int i = 0; i < kButterflies; ++i) {
        m_butterflies.push_back(std::make_unique<Butterfly>(group));
        PlaceButterfly(*m_butterflies.back(), i);
        // Starts each butterfly 1 to 1659 ms into its flight, so that the six do not move in step.
        m_butterflies.back()->player.Update(WormDraw() % 1659 + 1);
        m_butterflies.back()->alpha = (WormDraw() >> 2) % 20;
    }
}

CWhackAWormCompleteGui::~CWhackAWormCompleteGui() {
    // The popup can be destroyed while the jingle still plays; without this the music groups would
    // stay paused.
    if (m_jingle) {
        if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->ResumeGroups(SoundMgr::kMusicMask, 0.6f);
    }
}

void CWhackAWormCompleteGui::PlaceButterfly(Butterfly& butterfly, int index) {
    const float width = m_session.gameHost.GetScreenWidth();
    const float height = m_session.gameHost.GetScreenHeight();
    // The min and max keep left below or equal to right on any width: 1000 gives 120 to 880, and
    // 200 gives 80 to 120.
    const float left = std::min(width - 120.0f, 120.0f);
    const float right = std::max(width - 120.0f, 120.0f);
    butterfly.player.x = left + (right - left) * Fraction();
    butterfly.player.y = height / 2.0f - 50.0f + 30.0f * Fraction();
    // Even and odd butterflies use different animations. They play once, and their end is the sign
    // for Update to place the butterfly anew.
    butterfly.player.SetAnim(index % 2, false);
}

void CWhackAWormCompleteGui::Show() {
    CGui::Show();
    SetCoversScreen(true);
    m_session.mapEffects.SetHidden(true);
    m_session.flyingIcons.SetHidden(true);
    m_jingleSound = PlayUiSound("sfx_cmn_level_up.mpc");
    if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->PauseGroups(SoundMgr::kMusicMask, 0.4f);
    // Set whether or not the jingle started: Update resumes the music as soon as it finds the
    // sound not playing.
    m_jingle = true;
}

void CWhackAWormCompleteGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_portrait != nullptr) m_portrait->Update(elapsedMs);
    for (int i = 0; i < static_cast<int>(m_butterflies.size()); ++i) {
        Butterfly& b = *m_butterflies[i];
        if (b.player.IsAnimOver()) {
            PlaceButterfly(b, i);
            b.alpha = 0;
        }
        b.player.Update(elapsedMs);
        // Fades in by one step per millisecond, full after 255 ms. The cap matters, because
        // RenderBackground shifts the value into the top byte, where 256 would wrap round to
        // invisible.
        b.alpha = std::min(b.alpha + elapsedMs, 255);
    }
    for (auto& icon : m_icons) {
        if (icon != nullptr) icon->Update(elapsedMs);
    }
    const SoundMgr* sounds = SoundMgr::GetInstance();
    if (m_jingle && (sounds == nullptr || !sounds->IsSoundPlaying(m_jingleSound))) {
        m_jingle = false;
        if (SoundMgr* mgr = SoundMgr::GetInstance()) mgr->ResumeGroups(SoundMgr::kMusicMask, 0.6f);
    }
}

void CWhackAWormCompleteGui::RenderBackground() {
    const LayoutScreen& screen = LayoutScreen::Current();
    DrawFullScreenBackdrop(screen.width, screen.height, 0xFFFFFFFFu);
    for (auto& b : m_butterflies) {
        b->player.color = (static_cast<std::uint32_t>(b->alpha) << 24) | 0x00FFFFFFu;
        b->player.Draw();
    }
}

void CWhackAWormCompleteGui::RenderOverlay() {
    if (m_portrait != nullptr) m_portrait->Draw();
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(Text(m_resultTextKey), kResultText, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Text("STR_WHACK_A_WORM_COMPLETE"), kTitleText, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Text("STR_UI_QUEST_REWARDS2"), kRewardsText, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Text("STR_OK"), kButtonText, 0.0f, 0.0f, false, kNoMask);
    for (std::size_t n = 0; n < m_lines.size(); ++n) {
        if (m_icons[n] != nullptr) m_icons[n]->Draw();
        if (!m_lines[n].text.empty())
            layout->DrawText(m_lines[n].text, kFirstLineText + static_cast<int>(n), m_rowOffset, 0.0f, false,
                             kNoMask);
    }
}

void CWhackAWormCompleteGui::OnButtonClicked(int element) {
    if (element != kButton) return;
    PlayUiSound("sfx_ui_close_window.mpc");
    // The rewards are paid by OnClose when the popup leaves the stack, not here. The popup has to
    // outlive this call, as m_closed is read after it.
    Close();
    if (m_closed) m_closed();
}

void CWhackAWormCompleteGui::OnClose() {
    // The music is left alone here; a jingle still playing is handled by Update or the destructor.
    CGui::OnClose();
    m_session.flyingIcons.SetHidden(false);
    m_session.mapEffects.SetHidden(false);
    Credit();
}

void CWhackAWormCompleteGui::Credit() {
    if (m_credited) return;
    // Set before the first payment, so that a second call arriving while the purse is at work pays
    // nothing.
    m_credited = true;
    IPurse& purse = m_session.purse;
    // The rewards and the round they were won in: one save.
    const SavedTogether together(purse);
    // Amounts of zero or less are dropped, and only changes the purse accepted are logged.
    const auto give = [&purse](PurseEntry entry, int amount, int id, bool silent) {
        const PurseChange change{PurseReason::kReward, entry, amount, id, silent};
        if (amount > 0 && purse.Apply(change)) LogCredit("worm round", change);
    };
    give(PurseEntry::kMoney, Whole(m_bundle.coins), 0, false);
    give(PurseEntry::kExperience, Whole(m_bundle.xp), 0, false);
    give(PurseEntry::kEnergy, Whole(m_bundle.energy), 0, false);
    if (m_bundle.collectionItem != 0) give(PurseEntry::kCollectionItem, 1, m_bundle.collectionItem, true);
    if (m_onCredited) m_onCredited();
}

}  // namespace game
