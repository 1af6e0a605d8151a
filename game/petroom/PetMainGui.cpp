/*
 * Runs the pet room's main window: gauges, level badge, sleep timer, menu, care panel and strokes
 * on the pet. What is shown depends on the pet's level, where 0 or less means an egg, and on the
 * cached sleep time, which RefreshTimerState turns into visible elements on every update.
 * OnTouchRelease compares the state before and after a tap to close what the tap did not open. The
 * food and toy windows are held by two pointers, whether on the window stack or off it, and are
 * let go through DropItemWindow. Show has to run before the fills are scaled, as it reads their
 * full widths.
 */
#include "game/petroom/PetMainGui.h"

#include <cmath>
#include <cstdint>

#include "datarecords/entities/TrackingLevel.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/format/LayoutFile.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetFoodGui.h"
#include "game/petroom/PetHudPopupGui.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneObject.h"
#include "game/petroom/PetSprites.h"
#include "game/petroom/PetToyGui.h"
#include "game/pets/PetData.h"

namespace game {

namespace {

namespace w = layout_word;

constexpr int kCoins = 0, kRubies = 1;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

bool Sized(int type) {
    return type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
}

}  // namespace

// While blinking, the marker follows the time left: 350 ms gives 3, odd, so it is shown, and 250
// ms gives 2, so it is hidden. Otherwise it is shown for as long as the stat is full. Without a
// layout the blink still runs down and the result is still returned.
bool PetProgressBar::Update(GUILayout* layout, int elapsedMs) {
    bool shown = false;
    if (m_blinking) {
        m_blinkLeft -= elapsedMs;
        if (m_blinkLeft < 0) m_blinking = false;
        // Every 100 ms, beginning and ending hidden.
        shown = (m_blinkLeft / 100) % 2 != 0;
    } else {
        shown = m_pet.IsStatFull(m_stat);
    }
    if (layout != nullptr) layout->SetElementShown(m_marker, shown);
    return shown;
}

// The phone and tablet layouts number some elements differently: 66 and 67 swap between the skip
// button and its confirm button, 60 and 62 between the pet zone and the egg zone. These are
// therefore members, not constants.
CPetMainGui::CPetMainGui(GS_Pets& screen, CPetRoomView& room, bool tablet)
    : CGui(tablet ? kTabletLayout : kPhoneLayout, true, true, true, 2),
      m_screen(screen),
      m_room(room),
      m_infoPopup(PetHudPopupGui::Create(screen.GetPetData(), tablet)),
      m_pettingBar(screen.GetPetData(), CPetData::Stat::kPetting, kPettingFull),
      m_foodBar(screen.GetPetData(), CPetData::Stat::kFood, kFoodFull),
      m_playBar(screen.GetPetData(), CPetData::Stat::kPlay, kPlayFull),
      m_levelBadge(tablet ? 18 : 17),
      m_skipButton(tablet ? 67 : 66),
      m_skipConfirm(tablet ? 66 : 67),
      m_petZone(tablet ? 62 : 60),
      m_eggZone(tablet ? 60 : 62) {
    SetCoversScreen(true);
    // The pet screen takes it off the stack and back; it deletes it.
    SetOwnership(WindowOwnership::kOwner);
    if (m_screen.HasCamera() && Pet().GetLevel() > 0) m_menuPanel = kMenuPanelPhoto;
    // The window's and its info popup's art.
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(CPetRoomView::kUiSprite), kesto::String());
}

// The info popup is freed with its member after this body, so it has to leave the stack first.
// Item windows still on the stack are closed and left for the stack to delete.
CPetMainGui::~CPetMainGui() {
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_infoPopup.get()))
        GUIStack::GetInstance()->RemoveGui(m_infoPopup.get());
    DropItemWindow(m_foodWindow);
    DropItemWindow(m_toyWindow);
}

CPetData& CPetMainGui::Pet() const {
    return m_screen.GetPetData();
}

int CPetMainGui::TutorialStep() const {
    return m_screen.GetScreenSession().townPlayer.GetPetTutorialStep();
}

// Adds the layout's offset to the element's unscaled position, then has the layout scale the
// rectangle by the element's anchor. A missing layout or element gives an empty rectangle at the
// origin, and element types without a size give a rectangle of no width or height.
kesto::core::Rectf CPetMainGui::ElementRect(int element) const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(element)) return kesto::core::Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const int type = layout->GetType(element);
    const float left = layout->GetOffsetX() + static_cast<float>(layout->GetWord(element, kLayoutWordX));
    const float top = layout->GetOffsetY() + static_cast<float>(layout->GetWord(element, kLayoutWordY));
    const float width = Sized(type) ? static_cast<float>(layout->GetWord(element, w::kBoxWidth)) : 0.0f;
    const float height = Sized(type) ? static_cast<float>(layout->GetWord(element, w::kBoxHeight)) : 0.0f;
    float r[4];
    layout->ScaleRectToScreen(left, top, left + width, top + height, layout->GetElementAnchor(element), r);
    return kesto::core::Rectf(r[0], r[1], r[2], r[3]);
}

int CPetMainGui::GetFillWidth(int element) const {
    const GUILayout* layout = GetLayout();
    return layout != nullptr && layout->IsElement(element) ? layout->GetWord(element, w::kBoxWidth) : 0;
}

// The width is worked out from the loaded width, not the current one, so repeated calls do not
// shrink the bar further: with 200 loaded, 0.25 gives 50 and a following 0.5 gives 100. Ratios
// outside 0 to 1 are clamped, fractions of a unit are cut off, and elements other than the five
// fills are left alone.
void CPetMainGui::SetFillWidth(int element, float ratio) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(element)) return;
    for (int i = 0; i < 5; ++i) {
        if (kFills[i] != element) continue;
        ratio = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
        layout->SetWord(element, w::kBoxWidth,
                        static_cast<int>(ratio * static_cast<float>(m_loadedWidths[i])));
    }
}

void CPetMainGui::Show() {
    CGui::Show();
    // The layout is shared: the egg's window may have left the fills empty,
    // so their full widths are the loaded ones.
    if (const GUILayout* layout = GetLayout()) {
        // Has to come before RefreshGauges, which scales these widths.
        for (int i = 0; i < 5; ++i) m_loadedWidths[i] = layout->GetLoadedWord(kFills[i], w::kBoxWidth);
    }
    RefreshGauges();
    SetLevelBadgeVisible(Pet().GetLevel() > 0);
    // The menu starts closed.
    m_menuOpen = true;
    ToggleMenu();
    RefreshTimerState();
    // For an egg RefreshGauges sets only the egg's fill, so the other bars are emptied here.
    if (Pet().GetLevel() <= 0) {
        for (int fill : {kPettingFill, kFoodFill, kPlayFill, kExperienceFill}) SetFillWidth(fill, 0.0f);
        CloseCarePanel();
    }
    SetSkipConfirmVisible(false);
}

void CPetMainGui::OnClose() {
    CGui::OnClose();
    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        // Gives the shared layout its full fill widths back; the egg's fill keeps its present
        // width.
        for (int i = 0; i < 5; ++i) {
            if (kFills[i] != kEggFill && layout->IsElement(kFills[i]))
                layout->SetWord(kFills[i], w::kBoxWidth, m_loadedWidths[i]);
        }
        for (int element :
             {m_menuPanel, kExitButton, kPhotoButton, kOptionsButton, kCarePanel, kFoodButton, kToyButton})
            layout->SetElementShown(element, false);
    }
    m_careOpen = false;
    m_menuOpen = false;
}

// An egg has one gauge, fed by the petting stat, and the rest is skipped. Experience is the share
// of the present level's span, so 30 of 120 fills a quarter; a span of 0 shows a full bar instead
// of dividing by it.
void CPetMainGui::RefreshGauges() {
    CPetData& pet = Pet();
    const bool egg = pet.GetLevel() <= 0;
    SetFillWidth(egg ? kEggFill : kPettingFill, pet.GetStatRatio(CPetData::Stat::kPetting));
    if (egg) return;
    SetFillWidth(kPlayFill, pet.GetStatRatio(CPetData::Stat::kPlay));
    SetFillWidth(kFoodFill, pet.GetStatRatio(CPetData::Stat::kFood));
    const int span = pet.GetXpSpanOfLevel();
    SetFillWidth(kExperienceFill,
                 span > 0 ? static_cast<float>(pet.GetXpIntoLevel()) / static_cast<float>(span) : 1.0f);
}

// At the top level the badge can still be shown, but the experience bar and its touch zone stay
// off.
void CPetMainGui::SetLevelBadgeVisible(bool shown) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const bool belowTop = Pet().GetLevel() != CPetData::PET_MAX_LEVEL;
    layout->SetElementShown(m_levelBadge, shown);
    layout->SetElementShown(kLevelBadgeSecond, shown);
    layout->SetElementShown(kExperienceArea, shown && belowTop);
    layout->SetElementShown(kExperienceFill, shown && belowTop);
    layout->SetElementEnabled(kExperienceZone, shown && belowTop ? 1 : 0);
}

void CPetMainGui::SetPetGaugesVisible(bool shown) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    for (int element : kPetGaugeFrames) layout->SetElementShown(element, shown);
    for (int element : {kPettingFill, kFoodFill, kPlayFill}) layout->SetElementShown(element, shown);
    layout->SetElementEnabled(59, shown ? 1 : 0);
    layout->SetElementEnabled(m_petZone, shown ? 1 : 0);
}

void CPetMainGui::SetEggGaugeVisible(bool shown) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    for (int element : kEggGaugeFrames) layout->SetElementShown(element, shown);
    layout->SetElementShown(kEggFill, shown);
    layout->SetElementEnabled(m_eggZone, shown ? 1 : 0);
}

void CPetMainGui::SetCareButtonVisible(bool shown) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->SetElementShown(kCareButton, shown);
    layout->SetElementEnabled(kCareButton, shown ? 1 : 0);
    layout->SetElementShown(kCareShown, shown);
    if (!shown && m_careOpen) CloseCarePanel();
}

void CPetMainGui::SetSkipConfirmVisible(bool shown) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->SetElementShown(m_skipConfirm, shown);
    for (int element : kSkipDecoration) layout->SetElementShown(element, shown);
}

// Picks one of two states from the cached sleep time. Awake, an egg gets its own gauge and a
// hatched pet gets its gauges, badge and care button. Asleep, the timer and the skip button
// replace both sets of gauges. It runs on every update, so visibility set elsewhere for these
// elements lasts only until the next one.
void CPetMainGui::RefreshTimerState() {
    CPetData& pet = Pet();
    const std::int64_t left = pet.GetSleepLeftCached();
    const bool egg = pet.GetLevel() <= 0;
    GUILayout* layout = GetLayout();
    if (left < 1) {
        if (layout != nullptr) {
            for (int element : kTimerFrames) layout->SetElementShown(element, false);
            layout->SetElementShown(m_skipButton, false);
            layout->SetElementEnabled(kAwakeZone, 1);
        }
        SetPetGaugesVisible(!egg);
        SetEggGaugeVisible(egg);
        if (!egg) SetLevelBadgeVisible(true);
        SetCareButtonVisible(!egg);
        // The sleep lesson ends once the egg is awake and its petting starts anew.
        const int step = TutorialStep();
        // Step 5 counts as well as 6, because after a tap on confirm OnTouchRelease sets 6 back to
        // 5 before it refreshes the timer.
        if (pet.IsTutorialPet() && pet.GetStatValue(CPetData::Stat::kPetting) == 0 &&
            (step == 5 || step == 6))
            m_screen.SetTutorialStep(7);
        return;
    }
    FormatDuration(static_cast<std::int32_t>(left), m_timerText, ":", false, true);
    if (layout != nullptr) {
        for (int element : kTimerFrames) layout->SetElementShown(element, true);
        layout->SetElementShown(m_skipButton, true);
        layout->SetElementEnabled(kAwakeZone, 0);
    }
    SetCareButtonVisible(false);
    SetPetGaugesVisible(false);
    SetEggGaugeVisible(false);
    if (m_careOpen) CloseCarePanel();
    m_screen.HideToyWindow();
    m_screen.HideFoodWindow();
}

// The flag flips even without a layout. Without a camera, or for an egg, the photo button stays
// hidden and is disabled.
void CPetMainGui::ToggleMenu() {
    m_menuOpen = !m_menuOpen;
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->SetElementShown(m_menuPanel, m_menuOpen);
    layout->SetElementShown(kExitButton, m_menuOpen);
    layout->SetElementShown(kOptionsButton, m_menuOpen);
    if (m_screen.HasCamera() && Pet().GetLevel() > 0) {
        layout->SetElementShown(kPhotoButton, m_menuOpen);
    } else {
        layout->SetElementShown(kPhotoButton, false);
        layout->SetElementEnabled(kPhotoButton, 0);
    }
}

void CPetMainGui::ToggleCarePanel() {
    if (m_careOpen) {
        CloseCarePanel();
    } else {
        OpenCarePanel();
    }
}

void CPetMainGui::OpenCarePanel() {
    m_careOpen = true;
    if (GUILayout* layout = GetLayout())
        for (int element : {kCarePanel, kFoodButton, kToyButton}) layout->SetElementShown(element, true);
}

void CPetMainGui::CloseCarePanel() {
    m_careOpen = false;
    if (GUILayout* layout = GetLayout())
        for (int element : {kCarePanel, kFoodButton, kToyButton}) layout->SetElementShown(element, false);
}

// The constructor may have chosen the panel while the pet was still an egg, so the choice is made
// again at level 1.
void CPetMainGui::OnPetHatched() {
    if (Pet().GetLevel() == 1 && m_screen.HasCamera()) m_menuPanel = kMenuPanelPhoto;
}

void CPetMainGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_room.Update(elapsedMs);
    if (SpritePlayer* avatar = Avatar()) avatar->Update(elapsedMs);
    RefreshTimerState();
    m_pettingBar.Update(GetLayout(), elapsedMs);
    m_playBar.Update(GetLayout(), elapsedMs);
    m_foodBar.Update(GetLayout(), elapsedMs);
}

// The sprite is made again only when the level differs from the one it was made for. A null result
// is kept until the next change, so callers check for it.
SpritePlayer* CPetMainGui::Avatar() {
    const int level = Pet().GetLevel();
    if (level != m_avatarLevel) {
        m_avatarLevel = level;
        m_avatar = MakePetSpritePlayer(Pet().GetAvatar(), true);
    }
    return m_avatar.get();
}

// ---------------------------------------------------------- item windows

void CPetMainGui::PushItemWindow(CGui* window, int tutorialStep) {
    // A window already on the stack is not added twice, and the tutorial does not advance again
    // for it. Otherwise the tutorial moves on only from exactly the given step.
    if (!GUIStack::HasInstance() || GUIStack::GetInstance()->Contains(window)) return;
    GUIStack::GetInstance()->AddGui(window);
    if (Pet().IsTutorialPet() && m_screen.GetScreenSession().townPlayer.GetPetTutorialStep() == tutorialStep)
        m_screen.AdvanceTutorial();
}

// On the stack the window is only closed, because deleting it here would leave the stack with a
// dangling pointer; off the stack it is deleted at once. The pointer is passed by value, so
// callers that live on must clear or replace their own.
void CPetMainGui::DropItemWindow(CGui* window) {
    if (window == nullptr) return;
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window)) {
        // The stack deletes it at its next update.
        window->Close();
        return;
    }
    delete window;
}

// Whether an item window is on the screen's stack.
bool CPetMainGui::OnStack(const CGui* window) {
    return window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window);
}

void CPetMainGui::OpenFoodWindow() {
    // A toy window off the stack (hidden by a dialogue or the sleep) no
    // longer keeps the food shut: it is let go.
    if (m_toyWindow != nullptr && !OnStack(m_toyWindow)) CloseToyWindow();
    if (m_screen.IsNamingOpen() || m_toyWindow != nullptr) return;
    // A food window that was hidden is still held here and is pushed again as it is; a new one is
    // made only when there is none.
    if (m_foodWindow == nullptr)
        m_foodWindow = new CPetFoodGui(m_screen, m_room, m_screen.GetScreenSession());
    PushItemWindow(m_foodWindow, kFoodTutorialStep);
}

void CPetMainGui::OpenToyWindow() {
    if (m_foodWindow != nullptr && !OnStack(m_foodWindow)) CloseFoodWindow();
    if (m_screen.IsNamingOpen() || m_foodWindow != nullptr) return;
    if (m_toyWindow == nullptr) m_toyWindow = new CPetToyGui(m_screen, m_room, m_screen.GetScreenSession());
    PushItemWindow(m_toyWindow, kToyTutorialStep);
}

// Unlike OpenFoodWindow, this starts with a new window each time, and it checks neither the naming
// popup nor the toy window nor the tutorial.
void CPetMainGui::CreateFoodWindow() {
    DropItemWindow(m_foodWindow);
    m_foodWindow = new CPetFoodGui(m_screen, m_room, m_screen.GetScreenSession());
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->AddGui(m_foodWindow);
}

void CPetMainGui::CreateToyWindow() {
    DropItemWindow(m_toyWindow);
    m_toyWindow = new CPetToyGui(m_screen, m_room, m_screen.GetScreenSession());
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->AddGui(m_toyWindow);
}

void CPetMainGui::CloseFoodWindow() {
    DropItemWindow(m_foodWindow);
    m_foodWindow = nullptr;
}

void CPetMainGui::CloseToyWindow() {
    DropItemWindow(m_toyWindow);
    m_toyWindow = nullptr;
}

// Only takes the window off the stack. The pointer stays, so OpenFoodWindow can push the same
// window again.
void CPetMainGui::HideFoodWindow() {
    if (m_foodWindow != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(m_foodWindow);
}

void CPetMainGui::HideToyWindow() {
    if (m_toyWindow != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(m_toyWindow);
}

void CPetMainGui::CloseItemWindow(const CGui* window) {
    if (window != nullptr && window == m_toyWindow) {
        CloseToyWindow();
    } else {
        // Any window that is not the toy window ends up here, null included.
        CloseFoodWindow();
    }
}

void CPetMainGui::RenderBackground() {
    m_room.Render(0);
}

void CPetMainGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        CPetData& pet = Pet();
        const bool hatched = pet.GetLevel() > 0;
        SpritePlayer* avatar = Avatar();
        if (avatar != nullptr) avatar->FitToRect(ElementRect(kPortrait), layout->GetScale());
        if (hatched) {
            if (avatar != nullptr) avatar->Draw();
            layout->DrawText(std::to_string(pet.GetLevel()), kLevelText, 0.0f, 0.0f, false, kWhite);
            layout->DrawText(pet.GetPetName(), kNameText, 0.0f, 0.0f, false, kWhite);
        }
        layout->DrawText(Text("STR_UI_MENU_MENU"), kMenuLabel, 0.0f, 0.0f, false, kWhite);
        if (m_menuOpen) {
            layout->DrawText(Text("STR_UI_MENU_OPTIONS"), kOptionsLabel, 0.0f, 0.0f, false, kWhite);
            layout->DrawText(Text("STR_UI_MINIGAMES_EXIT"), kExitLabel, 0.0f, 0.0f, false, kWhite);
            if (m_screen.HasCamera() && hatched)
                layout->DrawText(Text("STR_PETS_UI_PHOTO"), kPhotoLabel, 0.0f, 0.0f, false, kWhite);
        }
        if (m_careOpen) {
            layout->DrawText(Text("STR_PETS_UI_FOOD"), kFoodLabel, 0.0f, 0.0f, false, kWhite);
            layout->DrawText(Text("STR_PETS_UI_TOYS"), kToyLabel, 0.0f, 0.0f, false, kWhite);
        }
        if (pet.GetSleepLeftCached() > 0) {
            layout->DrawText(m_timerText, kTimerText, 0.0f, 0.0f, false, kWhite);
            if (pet.IsLevelUpPending() && hatched) {
                // The caption moves between elements 71 and 72 every 330 ms: a time of 700 gives
                // 2, even, and picks 72; 1000 gives 3 and picks 71.
                const auto now =
                    static_cast<std::uint64_t>(m_screen.GetScreenSession().clock.GetGameTimeMs());
                layout->DrawText(Text("STR_SNS_LEVELUP_TITLE"), (now / 330) % 2 != 0 ? 71 : 72, 0.0f, 0.0f,
                                 false, kWhite);
            }
            if (m_skipOpen) {
                layout->DrawText(std::to_string(pet.GetSleepSkipPrice()), kSkipPriceText, 0.0f, 0.0f, false,
                                 kWhite);
                layout->DrawText(Text(hatched ? "STR_PETS_SKIP_TIMER" : "STR_PETS_SKIP_EGG_TIMER"),
                                 kSkipQuestionText, 0.0f, 0.0f, false, kWhite);
            }
        }
        DrawCoinsAmount(*layout, kCoinText);
        DrawCashAmount(*layout, kRubyText);
    }
    // The room's second pass is drawn after the window's texts and so lies over them.
    m_room.Render(1);
}

void CPetMainGui::ShowInfoPopup() {
    if (!GUIStack::HasInstance()) return;
    GUIStack& stack = *GUIStack::GetInstance();
    if (stack.Contains(m_infoPopup.get())) {
        // Its display time starts again.
        m_infoPopup->Show();
    } else {
        stack.AddGui(m_infoPopup.get());
    }
}

// The price is read once, so the amount checked, paid and tracked is the same. The purse can still
// refuse, and then the sleep goes on and nothing is saved or tracked.
void CPetMainGui::OnSkipConfirmed() {
    CPetData& pet = Pet();
    // The sleep may have run out while the question was open; nothing is charged then.
    if (pet.GetSleepLeft() < 1) return;
    Session& session = m_screen.GetScreenSession();
    const int price = pet.GetSleepSkipPrice();
    if (session.purse.GetMoney(kRubies) < price) {
        m_screen.ShowNotEnoughMoney(GS_Pets::kRubies, price, nullptr);
        return;
    }
    if (!session.purse.Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = kRubies}))
        return;
    session.mapHost.SaveGame();
    // The balance is read after the payment: 50 rubies and a price of 12 are tracked as 38 and 12.
    session.mapHost.TrackEventValues(kSkipEvent, {session.purse.GetMoney(kRubies), price, kSkipEventKind});
    // Time 0 ends the sleep and sets the wake-up reminder again.
    pet.StartSleep(0);
    // The timer and the overlay read the cached sleep, so it is taken again after the change.
    pet.CacheSleepStart();
}

void CPetMainGui::OnButtonClicked(int element) {
    CPetData& pet = Pet();
    const bool tutorialPet = pet.IsTutorialPet();
    const int step = TutorialStep();
    // The skip and confirm elements are members that differ by layout, so they cannot be case
    // labels below.
    if (element == m_skipButton) {
        // A second click while the question is open changes nothing here, and OnTouchRelease then
        // closes it.
        if (pet.GetSleepLeft() >= 1 && !m_skipOpen) {
            m_skipOpen = true;
            SetSkipConfirmVisible(true);
            if (tutorialPet && step == 5) m_screen.SetTutorialStep(6);
        }
        return;
    }
    if (element == m_skipConfirm) {
        OnSkipConfirmed();
        return;
    }
    switch (element) {
        case kMenuButton:
            ToggleMenu();
            break;
        case kExitButton:
            m_screen.Close();
            ToggleMenu();
            break;
        case kPhotoButton:
            if (pet.GetLevel() < 1) break;
            m_screen.GetScreenSession().popupServices.SendTrackingEvent(
                kPhotoEvent, {kPhotoEventKind, GetTrackingLevelValue()});
            m_screen.OpenCamera();
            break;
        case kOptionsButton:
            m_screen.ShowOptionsWindow();
            ToggleMenu();
            break;
        case kCareButton:
            ToggleCarePanel();
            if (tutorialPet && (step == 17 || step == 27)) m_screen.AdvanceTutorial();
            break;
        case kFoodButton:
            if (tutorialPet && step < kFoodTutorialStep) break;
            CloseCarePanel();
            m_screen.OpenFoodWindow();
            break;
        case kToyButton:
            if (tutorialPet && step < kToyTutorialStep) break;
            CloseCarePanel();
            m_screen.OpenToyWindow();
            break;
        case kCoinShop:
            m_screen.OpenCoinShop(0);
            break;
        case kRubyShop:
            m_screen.OpenPremiumShop(0);
            break;
        case kRenameZone:
            if (tutorialPet && step < 41) break;
            m_screen.OpenNamingPopup(pet.GetPetName());
            break;
        // The pet and egg zones of both layouts fall in this range.
        case 58:
        case 59:
        case 60:
        case 61:
        case 62:
            ShowInfoPopup();
            break;
        default:
            break;
    }
}

// A press on the visible wish bubble is only remembered: it does not reach CGui, so no button
// under it is pressed. OnTouchRelease opens the wish if the touch also ends there.
TouchReceiver* CPetMainGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    const kesto::core::Rectf& wish = m_room.GetBubbleRect();
    if (m_room.GetSceneObject().IsWishVisible() && pos.x >= wish.min.x && pos.x <= wish.max.x &&
        pos.y >= wish.min.y && pos.y <= wish.max.y) {
        m_wishPress = true;
        return this;
    }
    CGui::OnTouchPress(touch, pos);
    m_lastDragX = pos.x;
    m_lastDragY = pos.y;
    // The window takes every touch, a zone hit or not.
    return this;
}

// Stroking is measured along the path, not as the distance from the press: a move by 3 and 4
// pixels adds 5. Moves off the pet, or while it is not idle and alone, add nothing. Past
// kStrokePixels the pet is petted once and the count starts at 0 again, so one long drag can pet
// it several times.
void CPetMainGui::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    CGui::OnTouchDrag(touch, pos);
    CPetSceneObject& pet = m_room.GetSceneObject();
    if (!pet.HitTest(kesto::core::Vector2f(pos.x, pos.y)) || !pet.IsIdleAndAlone()) return;
    m_dragDistance += std::hypot(pos.x - m_lastDragX, pos.y - m_lastDragY);
    m_lastDragX = pos.x;
    m_lastDragY = pos.y;
    if (m_dragDistance > kStrokePixels) {
        pet.Pet();
        m_dragDistance = 0.0f;
    }
}

void CPetMainGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    const int step = TutorialStep();
    // The states before the tap are kept because a click handled in CGui::OnTouchRelease can
    // change them.
    const bool skipWas = m_skipOpen, careWas = m_careOpen, menuWas = m_menuOpen;
    CGui::OnTouchRelease(touch, pos);
    // The question survives only the tap that opened it; any other tap, confirm included, closes
    // it.
    if (m_skipOpen == skipWas) m_skipOpen = false;
    // A tap the tutorial did not ask for leads back to its step.
    if (Pet().IsTutorialPet() && TutorialStep() == step) {
        // At step 18 a tap beside the open care panel leads to step 17, since the panel is closed
        // below. At step 19 a tap that opens the panel leads to step 18.
        const bool careOpened = m_careOpen && !careWas;
        if (step == 6) m_screen.SetTutorialStep(5);
        if (step == 18 || step == 19) m_screen.SetTutorialStep(careOpened ? 18 : 17);
        if (step == 28 || step == 29) m_screen.SetTutorialStep(careOpened ? 28 : 27);
    }
    // These two lines close only what was open before the tap and still is. A menu the tap has
    // just opened stays, and one its button has just closed is not toggled open again.
    if (m_careOpen && careWas) CloseCarePanel();
    if (m_menuOpen && menuWas) ToggleMenu();
    if (!m_skipOpen) {
        SetSkipConfirmVisible(false);
        RefreshTimerState();
    }
    const kesto::core::Rectf& wish = m_room.GetBubbleRect();
    // The wish opens only if the press began on the bubble, the release is on it and it is still
    // visible.
    if (m_room.GetSceneObject().IsWishVisible() && m_wishPress && pos.x >= wish.min.x &&
        pos.x <= wish.max.x && pos.y >= wish.min.y && pos.y <= wish.max.y) {
        m_room.OpenWishWindow();
    }
    m_wishPress = false;
    m_dragDistance = 0.0f;
}

}  // namespace game
