/*
 * Runs the language picker as a game state and keeps the fonts on an installed language where
 * there is one. Touches travel from the dispatcher through this state to the window, whose
 * callback brings the choice back to OnLanguageSelected. The choice stays in m_selectedLanguage,
 * which the update timer and the alert's button both read again through ApplySelectedLanguage.
 * Only OnLanguageSelected moves on to the splash.
 */
#include "game/states/GS_LangSelection.h"

#include <string>

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownAudio.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/FontServices.h"
#include "game/gui/NativePopupMgr.h"
#include "game/onlinecore/PackManager.h"
#include "game/states/GS_Splash.h"
#include "game/states/GameStateMachine.h"
#include "game/states/LangSelectionGui.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

// The update step the game set for this step.
int StepMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    // Without an application a step counts as 17 ms, so the reapply timer still runs: 1000 ms are
    // used up on the 59th update.
    return application != nullptr ? static_cast<int>(application->GetFrameTime().millis) : 17;
}

}  // namespace

GS_LangSelection::GS_LangSelection(const IGameHost& host, IFontServices& fonts,
                                   std::function<bool()> networkAvailable)
    : TouchReceiver(false),
      m_fonts(fonts),
      m_networkAvailable(std::move(networkAvailable)),
      m_window(std::make_shared<CLangSelectionGui>([this](int language) { OnLanguageSelected(language); },
                                                   fonts, host)),
      m_touchDispatcher(this) {}

GS_LangSelection::~GS_LangSelection() = default;

void GS_LangSelection::ResumeState() {
    GetSession().gameHost.SetTownActive(false);
    m_window->Show();
}

void GS_LangSelection::SuspendState() {
    m_window->OnClose();
}

void GS_LangSelection::UpdateState() {
    const int ms = StepMillis();
    ITownAudio& audio = GetSession().townAudio;
    if (!audio.IsMusicPlaying()) audio.PlaySoundGroup(kMusicGroup, 1, 0);
    m_touchDispatcher.Update();
    m_window->Update(ms);
    m_reapplyMs -= ms;
    if (m_reapplyMs <= 0) {
        // Set anew rather than added to, so the overshoot of a long step is dropped and a stall
        // brings one reapply, not several.
        m_reapplyMs = kReapplyMs;
        ApplySelectedLanguage();
    }
}

void GS_LangSelection::RenderState() {
    m_window->Render();
}

TouchReceiver* GS_LangSelection::OnTouchPress(int id, kesto::core::TVector2D<float> pos) {
    return m_window->OnTouchPress(id, pos);
}

void GS_LangSelection::OnTouchRelease(int id, kesto::core::TVector2D<float> pos) {
    m_window->OnTouchRelease(id, pos);
}

void GS_LangSelection::OnLanguageSelected(int language) {
    m_selectedLanguage = language;
    if (m_fonts.HasLanguage(language)) {
        m_fonts.SetLanguage(language);
        if (GameStateMachine* machine = GetMachine())
            machine->PushState(new GS_Splash(GetSession().gameHost, GS_Splash::kLanguageChangeMode));
        return;
    }
    // The alert is worded in the chosen language where its texts exist.
    if (DLC::PackManager* packs = DLC::PackManager::GetInstance()) packs->LoadTexts(language);
    const bool online = m_networkAvailable && m_networkAvailable();
    // The alert can be answered after this state is gone. Its button holds `this` raw, so it first
    // tests the token, which expires when m_alive is destroyed with the state.
    std::weak_ptr<int> alive = m_alive;
    AddNativePopup(Text(online ? "STR_POP_DOWNLOADING" : "STR_ERROR_NO_INTERNET"), nullptr,
                   Text("STR_BUT_OK"), true,
                   [this, alive] {
                       if (!alive.expired()) ApplySelectedLanguage();
                   },
                   {});
    ApplySelectedLanguage();
}

// Tries the choice, then language 0; with neither installed the current language stays. Before a
// choice is made m_selectedLanguage is 0, so both tests ask for the same language.
void GS_LangSelection::ApplySelectedLanguage() {
    if (m_fonts.HasLanguage(m_selectedLanguage)) {
        m_fonts.SetLanguage(m_selectedLanguage);
    } else if (m_fonts.HasLanguage(0)) {
        m_fonts.SetLanguage(0);
    }
}

}  // namespace game
