/*
 * Draws the player info bar each frame from the current player data and turns presses on its touch
 * zones into calls on the session's player info services. Update moves the avatar animation on and
 * RenderOverlay draws it, together with bars whose length is set by shrinking a clipping window in
 * the layout. The energy popup is owned here but shown through the window stack, so it has to
 * leave the stack before the bar dies. The free drawing functions at the end take any layout and
 * element numbers, which lets other windows reuse them.
 */
#include "game/gui/PlayerInfoGui.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/EnergyHudPopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PlayerAvatar.h"
#include "game/gui/TutorialGates.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

namespace w = layout_word;

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kNoColourMask = 0xFFFFFFFFu;

// The game second the town-name entry last opened, for the whole run.
std::int64_t g_nameEntrySecond = 0;

bool IsHighResolution() {
    // The limit lies at a width of 624: 640 / 480 is about 1.33 and counts as high resolution, 480
    // / 480 does not.
    return LayoutScreen::Current().width / 480.0f > 1.3f;
}

// Japanese and Korean glyphs are drawn as such on screens that are not high-resolution.
bool UsesCjkText() {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && texts->IsJapaneseOrKorean() && !IsHighResolution();
}

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    // Without a string manager the text is empty, so callers can draw the result unchecked.
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

void PlayClick() {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(CGui::kClickSound), kesto::stream::StreamManager::GetMainGroup());
}

void DrawAmount(GUILayout& layout, int element, int kind) {
    const CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    layout.DrawText(FormatNumber(player->GetDisplayedAmount(kind)), element, 0.0f, 0.0f, false,
                    kNoColourMask);
}

// Sets the bar's window to `width` of the window's loaded width (its full
// one) and draws the bar clipped to it.
void DrawBar(GUILayout& layout, int bar, int window, const std::function<int(int full)>& width) {
    // The reset brings back the loaded width, which the last frame overwrote. Without it a
    // half-filled bar of 100 would shrink to 50, then 25, and so on with each frame.
    layout.ResetElement(window);
    layout.SetWord(window, w::kBoxWidth, width(layout.GetWord(window, w::kBoxWidth)));
    layout.RenderSpriteElement(bar, 0.0f, 0.0f, kOpaqueWhite);
}

}  // namespace

CPlayerInfoGui::CPlayerInfoGui(Session& session, bool tablet)
    : CGui(tablet ? kLayoutTablet : kLayoutPhone, false, false, false, kOrder),
      m_session(session),
      m_energyPopup(std::make_unique<EnergyHudPopupGui>(tablet ? kPopupLayoutTablet : kPopupLayoutPhone)) {
    SetOwnership(WindowOwnership::kOwner);
    if (CPlayer* player = CPlayer::GetInstance()) {
        player->AddObserver(this);
        // Remembers that this bar registered itself, so the destructor does not remove an observer
        // that was never added when the player came into being later.
        m_observing = true;
    }
    if (!RestoreAvatar()) {
        // An earlier avatar may have cleared this word in the layout, so the default picture has
        // to be made visible again.
        if (GUILayout* layout = GetLayout()) layout->SetWord(kDefaultPicture, w::kSpriteVisible, 1);
    }
}

CPlayerInfoGui::~CPlayerInfoGui() {
    DeleteAvatarSprite();
    if (m_observing) {
        if (CPlayer* player = CPlayer::GetInstance()) player->RemoveObserver(this);
    }
    // The stack was given a plain pointer to the popup; deleting the popup first would leave that
    // pointer dangling. A stack that is already gone is passed over.
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_energyPopup.get()))
        GUIStack::GetInstance()->RemoveGui(m_energyPopup.get());
    m_energyPopup.reset();
}

void CPlayerInfoGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // Checked anew at each update, so the town-name button follows the map input state without
    // being told of a change.
    if (GUILayout* layout = GetLayout())
        layout->SetElementEnabled(kTownNameButton, m_session.playerInfoServices.IsMapInputActive() ? 0 : 1);
    if (SpritePlayer* avatar = GetAvatarSprite()) avatar->Update(elapsedMs);
}

int CPlayerInfoGui::BarWidth(std::int64_t value, std::int64_t divisor, int fullWidth) {
    // Also keeps the division below from dividing by zero.
    if (divisor <= 0) return fullWidth;
    // Multiplying before dividing keeps the fraction: 7 out of 20 on a width of 95 is 665 / 20 =
    // 33, while 7 / 20 alone would be 0. The product is 64-bit; the clamp turns 30 out of 20 into
    // 95 and a negative value into 0.
    const std::int64_t width = value * fullWidth / divisor;
    return static_cast<int>(std::clamp<std::int64_t>(width, 0, fullWidth));
}

int CPlayerInfoGui::ExperienceBarWidth(std::int64_t xp, std::int64_t current, std::int64_t next,
                                       int fullWidth) {
    // With current 100, next 200 and xp 150, a bar of 80 is filled to 50 * 80 / 100 = 40. On the
    // last level, with both at 200 and xp 250, the span is 200 and the bar is filled to 50 * 80 /
    // 200 = 20.
    const std::int64_t span = next == current ? next : next - current;
    return BarWidth(xp - current, span, fullWidth);
}

void CPlayerInfoGui::DrawAvatar(GUILayout& layout) {
    SpritePlayer* avatar = GetAvatarSprite();
    if (avatar == nullptr) {
        layout.RenderSpriteElement(kDefaultPicture, 0.0f, 0.0f, kOpaqueWhite);
        return;
    }
    float rect[4];
    // The avatar element is only a box in layout units; the call turns it into a screen position
    // and size in rect, which become two corners below.
    layout.GetScreenRect(static_cast<float>(layout.GetWord(kAvatarRect, kLayoutWordX)) + layout.GetOffsetX(),
                         static_cast<float>(layout.GetWord(kAvatarRect, kLayoutWordY)) + layout.GetOffsetY(),
                         static_cast<float>(layout.GetWord(kAvatarRect, w::kBoxWidth)),
                         static_cast<float>(layout.GetWord(kAvatarRect, w::kBoxHeight)),
                         layout.GetWord(kAvatarRect, w::kBoxAnchor), rect);
    kesto::core::Rectf target;
    target.min = {rect[0], rect[1]};
    target.max = {rect[0] + rect[2], rect[1] + rect[3]};
    avatar->FitToRect(target, layout.GetScale());
    // Cuts the fitted position to whole pixels, 12.7 to 12; it has to come after FitToRect, which
    // does the placing.
    avatar->x = std::trunc(avatar->x);
    avatar->y = std::trunc(avatar->y);
    avatar->color = kOpaqueWhite;
    avatar->Draw();
}

void CPlayerInfoGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    const CPlayer* player = CPlayer::GetInstance();
    if (layout == nullptr || player == nullptr) return;
    // The town name and the population are drawn only while a map exists; the bars and balances
    // need only a player.
    if (CGameMap::GetInstance() != nullptr) {
        if (IsTutorialRunning()) {
            layout->DrawText(Text(kDefaultNameKey), kTownNameText, 0.0f, 0.0f, false, kNoColourMask);
        } else {
            layout->DrawText(player->GetTownName(), kTownNameText, 0.0f, 0.0f, UsesCjkText(), kNoColourMask);
        }
        DrawPopulationText(*layout, kPopulationText);
    }
    // The order of the calls is the order of the layers: the two experience parts go over the
    // avatar and the experience bar, and the energy parts and button over the energy bar.
    DrawExperienceBar(*layout, kLevelText, kExperienceBar, kExperienceWindow);
    DrawAvatar(*layout);
    layout->RenderSpriteElement(kExperiencePart1, 0.0f, 0.0f, kOpaqueWhite);
    layout->RenderSpriteElement(kExperiencePart2, 0.0f, 0.0f, kOpaqueWhite);
    DrawBar(*layout, kEnergyBar, kEnergyWindow,
            [player](int full) { return BarWidth(player->GetEnergy(), player->GetMaxEnergy(), full); });
    layout->RenderSpriteElement(kEnergyPart1, 0.0f, 0.0f, kOpaqueWhite);
    layout->RenderSpriteElement(kEnergyPart2, 0.0f, 0.0f, kOpaqueWhite);
    layout->RenderButtonSprites(kEnergyButton, 0.0f, 0.0f, kOpaqueWhite);
    DrawCoinsAmount(*layout, kCoinsText);
    DrawCashAmount(*layout, kRubiesText);
}

void CPlayerInfoGui::OnButtonClicked(int element) {
    IPlayerInfoServices& services = m_session.playerInfoServices;
    // Read once before the switch, so the popup test at the end goes by the state at the time of
    // the press, even if a service called in between changes it.
    const bool inputState = services.IsMapInputActive();
    // Elements 36 and 40 pass this test without a case of their own; pressing them does no more
    // than show the energy popup.
    if (element < kFirstButton || element > kLastButton) return;
    const CGameMap* map = CGameMap::GetInstance();
    switch (element) {
        case kAvatarButton:
        case kAvatarButton2:
            if (map != nullptr && map->IsOnTownIsland() && !inputState) {
                PlayClick();
                services.OpenAvatarInventory();
            }
            break;
        case kCoinButton:
            // The shops open whatever the input state is; the state is passed along for the
            // service to deal with.
            services.OpenShop(kCoinShopTracking, kCoinShopCategory, inputState);
            break;
        case kRubyButton:
            services.OpenShop(kRubyShopTracking, kRubyShopCategory, inputState);
            break;
        case kEnergyButton:
            services.OpenShop(kSpellShopTracking, kSpellShopCategory, inputState);
            break;
        case kTownNameButton:
            if (map != nullptr && map->GetVisitMode() == 0 && map->IsOnTownIsland() && !inputState)
                OpenTownNameEntry();
            break;
        default:
            break;
    }
    if (!inputState) ShowEnergyPopup(EnergyHudPopupGui::kModeExperience | EnergyHudPopupGui::kModeEnergy);
}

void CPlayerInfoGui::OpenTownNameEntry() {
    const std::int64_t second = m_session.clock.GetGameTime();
    // At most one opening per game second, so a repeated press within the same second is dropped.
    // The second is kept for the whole process, and a new bar does not reset it.
    if (second == g_nameEntrySecond) return;
    g_nameEntrySecond = second;
    const CPlayer* player = CPlayer::GetInstance();
    m_session.playerInfoServices.OpenTownNameEntry(player != nullptr ? player->GetTownName() : std::string());
}

void CPlayerInfoGui::ShowEnergyPopup(int mode) {
    // The mode is set before the popup is shown, so a popup already on the stack restarts with the
    // new parts.
    m_energyPopup->SetMode(mode);
    // A window without its layout is never put on the stack.
    if (m_energyPopup->GetLayout() == nullptr) return;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(m_energyPopup.get())) {
        m_energyPopup->Show();
    } else {
        stack->AddGui(m_energyPopup.get());
    }
}

void CPlayerInfoGui::OnPlayerNotify(int kind, std::int32_t) {
    // Other kinds are ignored, and the value is not used.
    if (kind == CPlayer::RES_ENERGY) ShowEnergyPopup(EnergyHudPopupGui::kModeEnergy);
}

void CPlayerInfoGui::ResetForTests() {
    g_nameEntrySecond = 0;
}

void DrawCoinsAmount(GUILayout& layout, int element) {
    DrawAmount(layout, element, CPlayer::RES_COINS);
}

void DrawCashAmount(GUILayout& layout, int element) {
    DrawAmount(layout, element, CPlayer::RES_RUBIES);
}

void DrawPopulationText(GUILayout& layout, int element) {
    if (const CPlayer* player = CPlayer::GetInstance())
        layout.DrawText(player->GetPopulationText(), element, 0.0f, 0.0f, false, kNoColourMask);
}

void DrawExperienceBar(GUILayout& layout, int levelText, int bar, int window) {
    const CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    // The lambda runs inside this call, so the captured player pointer is not kept. The level
    // number is drawn after the bar and lies over it.
    DrawBar(layout, bar, window, [player](int full) {
        return CPlayerInfoGui::ExperienceBarWidth(player->GetXp(), player->GetCurrentLevelXp(),
                                                  player->GetNextLevelXp(), full);
    });
    layout.DrawText(std::to_string(player->GetLevel()), levelText, 0.0f, 0.0f, false, kNoColourMask);
}

}  // namespace game
