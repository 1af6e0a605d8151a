/*
 * Runs the pet screen over the town, from taking the town's windows off the window stack to giving
 * them back. The constructor builds the pet data first, then the room view and main window that
 * work on it. ResumeState and SuspendState are a pair around the window stack, the sound and the
 * name lookup, and the shops, the pond, the level-up and the camera suspend the screen first. Both
 * views go while the camera shows, so calls that reach them check for null. The tutorial acts on
 * the screen through Stage, and the player's stored step links one action to the next.
 */
#include "game/petroom/GS_Pets.h"

#include <cwctype>
#include <utility>
#include <vector>

#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/MinigameScreens.h"
#include "game/contracts/NameFilter.h"
#include "game/contracts/PetCamera.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShapePainter.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/EnterNamePopupGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/PetBuilding.h"
#include "game/petroom/GS_PetLevelUpState.h"
#include "game/petroom/PetDialoguePopupGui.h"
#include "game/petroom/PetFoodGui.h"
#include "game/petroom/PetItemListGui.h"
#include "game/petroom/PetMainGui.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneObject.h"
#include "game/petroom/PetToyGui.h"
#include "game/petroom/PetTutorial.h"
#include "game/pets/PetKeeper.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// What shows of the pet screen while the camera is open.
constexpr std::uint32_t kCameraBackdrop = 0xFF000000u;

// Tablet-shaped screens (aspect below 1.4) take the main window's tablet layout.
bool IsTabletScreen() {
    const LayoutScreen& screen = LayoutScreen::Current();
    // A height of zero answers false before the division. 1024 by 768 gives 1.33 and is a tablet,
    // 1280 by 720 gives 1.78 and is not.
    return screen.height > 0.0f && screen.width / screen.height < 1.4f;
}

void StopAllSound() {
    if (!SoundMgr::HasInstance()) return;
    SoundMgr* sound = SoundMgr::GetInstance();
    sound->StopMusic(0);
    sound->StopSounds(0.0f);
}

// The code point of the UTF-8 sequence starting at `at` and its length; a
// broken sequence reads as its first byte.
char32_t CodePointAt(const std::string& text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte tells the length: 0xE3 gives 3, 0xC3 gives 2. A stray continuation byte, 0x80
    // to 0xBF, gives 1.
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text counts as one byte, so the loop below never reads
    // past the end.
    if (at + length > text.size()) length = 1;
    if (length == 1) return lead;
    // The shift leaves the lead byte's payload bits: mask 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            length = 1;
            return lead;
        }
        // Each continuation byte adds six bits. For E3 80 80 the value goes 0x3, 0xC0, 0x3000,
        // which is the ideographic space.
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    return cp;
}

bool IsSpaceChar(char32_t cp) {
    // The narrow test gets ASCII values only, since isspace is undefined for values outside the
    // unsigned char range; wider code points go to iswspace.
    return cp < 0x80 ? std::isspace(static_cast<int>(cp)) != 0 : std::iswspace(static_cast<wint_t>(cp)) != 0;
}

// White space at the end, then at the start.
void TrimSpaces(std::string& text) {
    // Walks backwards one whole character at a time. The inner loop steps over continuation bytes
    // to the lead byte, so a multi-byte space is removed whole and a letter is never cut in half.
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t length = 0;
        const char32_t cp = CodePointAt(text, start, length);
        // The character must end exactly at `end`. An "a" followed by a stray 0x80 is read from
        // the "a" with length 1, one byte short of the end, so trimming stops there.
        if (start + length != end || !IsSpaceChar(cp)) break;
        end = start;
    }
    text.resize(end);
    // A text of white space alone is already empty here, and the loop does not run.
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        if (!IsSpaceChar(CodePointAt(text, begin, length))) break;
        begin += length;
    }
    text.erase(0, begin);
}

// The limit counts UTF-8 bytes, not letters. Russian letters take two bytes, so 36 bytes hold 18
// of them; common Chinese characters take three, so 12 fit. Without a string manager the short
// limit holds.
std::size_t MaxNameBytes() {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    const bool longNames =
        texts != nullptr && (texts->IsCJKLanguage() || texts->GetLanguage() == StringMgr::LANG_RU);
    return longNames ? GS_Pets::kLongNameBytes : GS_Pets::kNameBytes;
}

kesto::core::Rectf NoRect() {
    return kesto::core::Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// A window that is missing or gives no cell yields the empty rectangle, so callers need no null
// check of their own.
kesto::core::Rectf FirstCellOf(const CPetItemListGui* list) {
    float r[4];
    if (list == nullptr || !list->GetFirstCellRect(r)) return NoRect();
    return kesto::core::Rectf(r[0], r[1], r[2], r[3]);
}

}  // namespace

// What the tutorial's steps use of the screen, its windows and its pet.
class GS_Pets::Stage final : public IPetTutorialStage {
public:
    // Only the reference is stored. The screen makes its stage before its pet data and views
    // exist, so nothing may be read from the screen here.
    explicit Stage(GS_Pets& screen) : m_screen(screen) {}

    bool IsActive() const override { return m_screen.m_active; }
    // The qualifier is needed: inside the class the plain name means this method, which would then
    // call itself without end.
    bool IsTabletScreen() const override { return game::IsTabletScreen(); }
    // Not a pure query: asking for a food or toy cell also opens that window. A target whose view
    // is gone answers the empty rectangle.
    kesto::core::Rectf RectOf(Target target) override {
        CPetMainGui* window = m_screen.m_mainWindow.get();
        switch (target) {
            case Target::kPet:
                return m_screen.m_roomView != nullptr ? m_screen.m_roomView->GetSceneObject().GetScreenRect()
                                                      : NoRect();
            case Target::kSkipButton:
                return window != nullptr ? window->GetSkipButtonRect() : NoRect();
            case Target::kSkipConfirm:
                return window != nullptr ? window->GetSkipConfirmRect() : NoRect();
            case Target::kCareButton:
                return window != nullptr ? window->GetCareButtonRect() : NoRect();
            case Target::kFoodButton:
                return window != nullptr ? window->GetFoodButtonRect() : NoRect();
            case Target::kToyButton:
                return window != nullptr ? window->GetToyButtonRect() : NoRect();
            // The item window opens first; its cells are placed once it is shown.
            case Target::kFirstFoodCell:
                m_screen.OpenFoodWindow();
                // The list is fetched after the opening call, so a window made by that call is
                // found too.
                return FirstCellOf(window != nullptr ? window->GetFoodWindow() : nullptr);
            case Target::kFirstToyCell:
                m_screen.OpenToyWindow();
                return FirstCellOf(window != nullptr ? window->GetToyWindow() : nullptr);
        }
        // Reached only by a value that matches no case above.
        return NoRect();
    }
    void SetArrow(int animation, float x, float y, int pass) override {
        if (m_screen.m_roomView != nullptr) m_screen.m_roomView->SetArrow(animation, x, y, pass);
    }
    void ShowDialog(const char* textKey, bool withOk) override {
        m_screen.ShowTutorialDialog(textKey, withOk);
    }
    void CloseHint() override { m_screen.CloseTutorialDialog(); }
    void OpenNaming() override { m_screen.OpenNamingPopup(m_screen.m_petData->GetPetName()); }
    bool IsSkipPanelOpen() const override {
        return m_screen.m_mainWindow != nullptr && m_screen.m_mainWindow->IsSkipPanelOpen();
    }
    bool IsCarePanelOpen() const override {
        return m_screen.m_mainWindow != nullptr && m_screen.m_mainWindow->IsCarePanelOpen();
    }
    void OpenCarePanel() override {
        if (m_screen.m_mainWindow != nullptr) m_screen.m_mainWindow->OpenCarePanel();
    }
    void CloseFoodWindow() override { m_screen.HideFoodWindow(); }
    void CloseToyWindow() override { m_screen.HideToyWindow(); }
    std::int64_t SleepLeftCached() const override { return m_screen.m_petData->GetSleepLeftCached(); }
    int PetLevel() const override { return m_screen.m_petData->GetLevel(); }
    void StartSleepNow() override {
        m_screen.m_petData->StartSleep(m_screen.m_session.clock.GetGameTime());
        m_screen.m_petData->CacheSleepStart();
    }
    // The care cycle is checked before the level, and the sleep start is cached last, so the cache
    // follows whatever the two checks changed.
    void CheckCycleAndLevel() override {
        CPetData& pet = *m_screen.m_petData;
        pet.CheckCareCycleComplete();
        pet.CheckLevelUp();
        pet.CacheSleepStart();
    }
    void EndTutorialPet() override { m_screen.m_petData->SetTutorialPet(false); }
    int StoredStep() const override { return m_screen.m_session.townPlayer.GetPetTutorialStep(); }
    void SetStep(int step) override { m_screen.SetTutorialStep(step); }
    void Save() override { m_screen.m_session.mapHost.SaveGame(); }

private:
    // The screen owns this stage, so the reference holds for the stage's whole life.
    GS_Pets& m_screen;
};

// The town's windows are borrowed: the screen takes them off the stack and puts them back but
// never deletes them.
GS_Pets::GS_Pets(Session& session, CPetBuilding& building, std::vector<CGui*> townWindows)
    : m_session(session),
      m_building(building),
      m_townWindows(std::move(townWindows)),
      m_stage(std::make_unique<Stage>(*this)) {
    // Works on the building's own pet entity, with this screen as its care listener. It must exist
    // before CreateViews, which sets a listener on it at once.
    m_petData = std::make_unique<CPetData>(building.GetPetEntityForEdit(), building.GetTables(),
                                           CPetData::Services{ProfilePetKeeper(), session.clock, *this,
                                                              session.questEvents, session.petReminders});
    CreateViews();
}

// The pet data must still live at this point, because ReleaseViews clears its listener. The town's
// windows and sound are not restored here; that is SuspendState's work.
GS_Pets::~GS_Pets() {
    *m_alive = false;
    CloseTutorialDialog();
    // A dialogue with OK still open would tell a screen that is gone.
    if (GUIStack::HasInstance()) {
        GUIStack& stack = *GUIStack::GetInstance();
        // A copy of the list, so that removing windows cannot disturb the loop. IsFor leaves the
        // dialogues of another screen alone.
        const std::vector<CGui*> windows = stack.GetWindows();
        for (CGui* window : windows) {
            auto* dialogue = dynamic_cast<CPetDialoguePopupGui*>(window);
            if (dialogue != nullptr && dialogue->IsFor(*this)) stack.RemoveGui(dialogue);
        }
    }
    ReleaseViews();
}

// Used by the constructor and again after the camera closes, so it sets the listener that
// ReleaseViews cleared. The room view comes first because the main window takes a reference to it.
void GS_Pets::CreateViews() {
    m_petData->SetLevelUpListener([this] { OnPetLevelUp(); });
    m_roomView = std::make_unique<CPetRoomView>(*this, m_session);
    m_mainWindow = std::make_unique<CPetMainGui>(*this, *m_roomView, IsTabletScreen());
}

void GS_Pets::ReleaseViews() {
    // The stack holds no window of ours once they go.
    if (m_mainWindow != nullptr && GUIStack::HasInstance())
        GUIStack::GetInstance()->RemoveGui(m_mainWindow.get());
    // The main window goes before the room view it refers to.
    m_mainWindow.reset();
    m_roomView.reset();
    // Without views there is nothing to suspend or cover, so the pet data reports no new level to
    // this screen until CreateViews runs again.
    if (m_petData != nullptr) m_petData->SetLevelUpListener(nullptr);
}

namespace {

// While the pet screen shows, names resolve in its model's namespace; the
// default one comes back when it goes.
void UseNameSpace(const kesto::String& name) {
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    if (manager != nullptr && manager->GetFile() != nullptr) manager->GetFile()->SetCurrentNameSpace(name);
}

}  // namespace

// Runs for the first showing, after a covering state ends, and from UpdateState once the camera
// has closed. The one-time parts, the tutorial start and the pending naming, are guarded by flags
// cleared before they act.
void GS_Pets::ResumeState() {
    UseNameSpace(kesto::String(m_petData->GetCurrentModel().file));
    if (GUIStack::HasInstance()) {
        GUIStack* stack = GUIStack::GetInstance();
        if (m_mainWindow != nullptr && !stack->Contains(m_mainWindow.get()))
            stack->AddGui(m_mainWindow.get());
        for (CGui* window : m_townWindows) {
            // A window that was not on the stack is not recorded, so one the town had hidden stays
            // hidden after the visit.
            if (window == nullptr || !stack->Contains(window)) continue;
            stack->RemoveGui(window);
            m_windowsTaken.push_back(window);
        }
    }
    // Set before any tutorial step is shown, since the stage reports this flag to the step.
    m_active = true;
    // Read once, because the step shown below can end the pet's tutorial role. The naming check
    // and the last line then still use the answer from the start of the resume.
    const bool tutorialPet = m_petData->IsTutorialPet();
    if (tutorialPet && m_startTutorial) {
        m_startTutorial = false;
        ShowTutorialStep(m_session.townPlayer.GetPetTutorialStep());
    }
    // The tutorial pet is named at its step of the tutorial.
    if (m_namingPending && !tutorialPet) {
        m_namingPending = false;
        OpenNamingPopup(m_petData->GetPetName());
    }
    if (m_roomView != nullptr) m_roomView->GetSceneObject().SetSoundsEnabled(true);
    // The stop comes before the music and the pet's sound; the other way round it would silence
    // them both.
    StopAllSound();
    if (SoundMgr::HasInstance()) {
        SoundMgr::GetInstance()->PlayMusic(kesto::String(kMusic),
                                           kesto::stream::StreamManager::GetMainGroup(), 1, 0, 1);
    }
    m_petData->PlayPetSound();
    // At step 39 coming back to the screen is itself the event that leads to step 40. The stored
    // step is read again, as the step shown above may have moved it.
    if (tutorialPet && m_session.townPlayer.GetPetTutorialStep() == 39) SetTutorialStep(40);
}

// Undoes ResumeState. It is also called directly before a shop, the pond, the level-up state or
// the release of the views, so it has to bear being run twice: each stack change is checked with
// Contains and the list of taken windows is emptied.
void GS_Pets::SuspendState() {
    m_active = false;
    if (GUIStack::HasInstance()) {
        GUIStack* stack = GUIStack::GetInstance();
        if (m_mainWindow != nullptr && stack->Contains(m_mainWindow.get()))
            stack->RemoveGui(m_mainWindow.get());
        // Only the windows taken are given back: a second suspend, or one while
        // the town takes its windows down, leaves them alone.
        for (CGui* window : m_windowsTaken)
            if (!stack->Contains(window)) stack->AddGui(window);
    }
    m_windowsTaken.clear();
    CloseTutorialDialog();
    StopAllSound();
    // The town starts its ambience again when it takes input back.
    if (CGameMap* map = CGameMap::GetInstance()) map->ClearAmbience();
    UseNameSpace(kesto::String());
}

void GS_Pets::UpdateState() {
    if (m_session.minigameScreens.IsPondOpen()) PopState(true);
    // The 3D scene and the windows go while the photo camera shows, and come
    // back when it closed.
    if (m_session.petCamera.IsOpen()) {
        // The room view doubles as the mark of whether the camera change was handled, so each
        // branch runs once per opening or closing. Suspending must come before the release, while
        // the main window still exists.
        if (m_roomView != nullptr) {
            SuspendState();
            ReleaseViews();
        }
    } else if (m_roomView == nullptr) {
        // The views come first, since the resume puts the new main window on the stack and turns
        // on the new scene's sounds.
        CreateViews();
        ResumeState();
    }
}

// The main window draws the room in its passes; without it (the camera is
// open) the screen is black.
void GS_Pets::RenderState() {
    if (m_roomView != nullptr) return;
    const float w = m_session.gameHost.GetScreenWidth();
    const float h = m_session.gameHost.GetScreenHeight();
    const kesto::core::Vector2f corners[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    m_session.shapePainter.DrawSolidQuad(corners, kCameraBackdrop);
}

// Only opens the camera. The screen lets its views go later, when UpdateState finds the camera
// open.
void GS_Pets::OpenCamera() {
    m_session.petCamera.Open(m_petData->ReadPhotoFrame());
}

void GS_Pets::RefreshGauges() {
    if (m_mainWindow != nullptr) m_mainWindow->RefreshGauges();
}

// The options window belongs to the town and is only lent to the stack here. Without a town state
// nothing opens.
void GS_Pets::ShowOptionsWindow() {
    GS_Shire* town = FindTownState(m_session.gameHost.GetStateMachine());
    CGui* options = town != nullptr ? town->GetOptionsWindow() : nullptr;
    if (options != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->AddGui(options);
}

void GS_Pets::ReloadModel() {
    // With the camera open there is no scene to reload; the next CreateViews makes a new one.
    if (m_roomView == nullptr) return;
    m_roomView->GetSceneObject().LoadModel();
    // The load gives back the namespace it found, gone when the model changed.
    if (m_active) UseNameSpace(kesto::String(m_petData->GetCurrentModel().file));
}

void GS_Pets::RefreshTownSprite() {
    m_building.RefreshTownSprite();
}

void GS_Pets::SetTutorialStep(int step) {
    ITownPlayer& player = m_session.townPlayer;
    // Read before the store below, so the step 7 test can tell a repeat from a first arrival.
    const int old = player.GetPetTutorialStep();
    // A step past the last is shown but not stored, so the player keeps the last valid step.
    if (step <= kLastPetTutorialStep) player.SetPetTutorialStep(step);
    // Step 7 is shown once.
    if (step == old && player.GetPetTutorialStep() == 7) return;
    ShowTutorialStep(step);
}

void GS_Pets::AdvanceTutorial() {
    SetTutorialStep(m_session.townPlayer.GetPetTutorialStep() + 1);
}

// Unlike the camera, this keeps the views. The scene's sounds are turned off at the end, and
// ResumeState turns them on again.
void GS_Pets::OnPetLevelUp() {
    SuspendState();
    if (GS_Shire* town = FindTownState(m_session.gameHost.GetStateMachine()))
        town->PushSubState(new GS_PetLevelUpState(*m_petData), true, 0, true);
    if (m_roomView != nullptr) m_roomView->GetSceneObject().SetSoundsEnabled(false);
}

bool GS_Pets::HasCamera() const {
    return m_session.petCamera.HasCamera();
}

void GS_Pets::Close() {
    PopState(true);
}

void GS_Pets::ShowTutorialStep(int step) {
    ShowPetTutorialStep(*m_stage, step);
}

void GS_Pets::ShowTutorialDialog(const std::string& textKey, bool withOk) {
    // One hint at a time; a hint never replaces another.
    if (m_hintDialog != nullptr && !withOk) return;
    if (!GUIStack::HasInstance()) return;
    // Made only after the stack is known to exist, as the stack takes over the deletion. A
    // dialogue with OK is not remembered in m_hintDialog; the destructor finds it by searching the
    // stack.
    auto* dialog = new CPetDialoguePopupGui(*this, textKey, withOk);
    if (!withOk) m_hintDialog = dialog;
    GUIStack::GetInstance()->AddGui(dialog);
}

void GS_Pets::CloseTutorialDialog() {
    // The member is cleared before the removal, so no later call can use a dialogue that the stack
    // has deleted.
    CPetDialoguePopupGui* hint = std::exchange(m_hintDialog, nullptr);
    // The stack deletes it once it leaves, at its next update.
    if (hint != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(hint);
}

void GS_Pets::OpenNamingPopup(const std::string& proposedName) {
    if (!GUIStack::HasInstance()) return;
    CEnterNamePopupGui* popup =
        CEnterNamePopupGui::MakePetNamePopup(m_session, proposedName, m_petData->GetPetKindName(),
                                             [this](const std::string& name) { OnNameEntered(name); });
    GUIStack::GetInstance()->AddGui(popup);
    // Stays set through a refused name and its message; only an accepted name clears it.
    m_namingOpen = true;
}

// Changes `name` in place, so the caller stores the trimmed text. The tests run in order and the
// first fault wins.
const char* GS_Pets::CheckName(std::string& name, std::size_t maxBytes, const INameFilter& filter) {
    TrimSpaces(name);
    // A name of spaces alone is empty after the trim and counts as too short.
    if (name.empty()) return "STR_UI_NAME_TOO_SHORT";
    // Bytes are compared: eleven Russian letters are 22 bytes, too long for the limit of 20 but
    // within 36.
    if (name.size() > maxBytes) return "STR_UI_NAME_TOO_LONG";
    // An empty answer from the filter means that no listed word was found.
    if (!filter.CheckText(name).empty()) return "STR_NAME_PROFANITY";
    return nullptr;
}

void GS_Pets::OnNameEntered(const std::string& entered) {
    std::string name = entered;
    // The check works on the copy, which a fault for length hands back trimmed to the next popup.
    const char* fault = CheckName(name, MaxNameBytes(), m_session.nameFilter);
    if (fault == nullptr) {
        m_petData->SetPetName(name);
        m_namingOpen = false;
    } else {
        // A listed word is not offered again.
        ShowNameError(fault, std::string(fault) == "STR_NAME_PROFANITY" ? std::string() : name);
    }
    // The test for step 10 keeps a later renaming from moving the tutorial.
    if (m_petData->IsTutorialPet() && m_session.townPlayer.GetPetTutorialStep() == 10) SetTutorialStep(11);
}

void GS_Pets::ShowNameError(const char* textKey, const std::string& reopenWith) {
    // The text to offer again is captured by value, because the callback runs after this call has
    // returned.
    CPopupGui* popup = CPopupGui::ShowPopup(
        CPopupGui::kMessage, textKey, &m_popups, [this, reopenWith] { OpenNamingPopup(reopenWith); }, nullptr,
        false, false, 5, "", "", 0, CPopupGui::kNoReward, 0);
    // The popup was given a text key, not finished text, and has to be told so.
    if (popup != nullptr) popup->SetTextIsKey(true);
}

void GS_Pets::OpenShop(int section, int amount) {
    GS_Shire* town = FindTownState(m_session.gameHost.GetStateMachine());
    // The town is looked up before the suspend, so without one the screen stays as it is. The
    // resume follows when the shop state ends.
    if (town == nullptr) return;
    SuspendState();
    town->PushSubState(new GS_BuyElementState(0, section, 1, kShopOrigin, amount, false), true, 0, true);
}

void GS_Pets::OpenPremiumShop(int amount) {
    OpenShop(CPopupGui::kRubyShop, amount);
}

void GS_Pets::OpenCoinShop(int amount) {
    OpenShop(CPopupGui::kCoinShop, amount);
}

// The food and toy calls from here to BlinkPlayGauge are passed to the main window, and do nothing
// while the camera has taken it away.
void GS_Pets::HideFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->HideFoodWindow();
}

void GS_Pets::OpenFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->OpenFoodWindow();
}

void GS_Pets::CreateFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->CreateFoodWindow();
}

void GS_Pets::HideToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->HideToyWindow();
}

void GS_Pets::OpenToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->OpenToyWindow();
}

void GS_Pets::CreateToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->CreateToyWindow();
}

void GS_Pets::CloseItemWindow(const CGui* window) {
    if (m_mainWindow != nullptr) m_mainWindow->CloseItemWindow(window);
}

void GS_Pets::ForgetFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->ForgetFoodWindow();
}

void GS_Pets::ForgetToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->ForgetToyWindow();
}

void GS_Pets::BlinkFoodGauge() {
    if (m_mainWindow != nullptr) m_mainWindow->BlinkFoodGauge();
}

void GS_Pets::BlinkPlayGauge() {
    if (m_mainWindow != nullptr) m_mainWindow->BlinkPlayGauge();
}

void GS_Pets::ShowNotEnoughMoney(int kind, int amount, std::function<void()> onPay) {
    // The offers outlive a screen that closes under them.
    auto shop = [alive = std::weak_ptr<bool>(m_alive), this](int rubies) {
        // This screen holds the only shared owner of m_alive, so the weak pointer expires with the
        // screen and `this` is not touched after that.
        if (!alive.expired()) OpenPremiumShop(rubies);
    };
    // The ruby offer binds the missing amount to the shop call. The coin offer gets the shop call
    // itself and supplies the number of rubies when it uses it.
    if (kind == kRubies) {
        CPopupGui::ShowNoMoneyPopup(
            m_session, 1, [shop, amount] { shop(amount); }, nullptr, false, amount, false);
    } else if (kind == kCoins) {
        CPopupGui::ShowInsufficientCoinsPopup(m_session, std::move(onPay), nullptr, false, amount, false,
                                              shop);
    }
}

void GS_Pets::OpenPond(int itemId) {
    // Without a map there is no giver, and the check below leaves the screen untouched.
    CGameMap* map = CGameMap::HasInstance() ? CGameMap::GetInstance() : nullptr;
    CWorker* giver = map != nullptr ? map->FindMinigameWorker(kPondGiver) : nullptr;
    // Checked first: a screen suspended for a pond that never opens would stay so.
    if (giver == nullptr || !m_session.minigameScreens.CanOpenPond()) return;
    SuspendState();
    m_session.minigameScreens.OpenPondOver(*giver, itemId, kPondOrigin);
}

}  // namespace game
