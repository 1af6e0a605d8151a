/*
 * Shows the travel picture with its balloon for about a second of frame time, then pushes the
 * loading state of the chosen map on its own state machine. Resume prepares the balloons, and each
 * update advances both the clock and the balloon.
 */
#include "game/states/GS_BalloonTravel.h"

#include <utility>

#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/Session.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TravelBalloons.h"

namespace game {

namespace {

constexpr std::int32_t kTownLoadMode = 1;

}  // namespace

// The background grabbed here is given back by the destructor, one drop for one grab.
GS_BalloonTravel::GS_BalloonTravel(std::string mapName)
    : m_background(GrabTravelBackground()), m_mapName(mapName.empty() ? kDefaultMap : std::move(mapName)) {}

GS_BalloonTravel::~GS_BalloonTravel() {
    DropTravelBackground(m_background);
}

void GS_BalloonTravel::ResumeState() {
    Session& session = GetSession();
    session.loadingHost.SetLoadingScreenActive(true);
    // Made once and kept, so a later resume carries on with the same balloons.
    if (m_balloons == nullptr)
        m_balloons = std::make_unique<TravelBalloons>(session.gameHost.GetScreenWidth(),
                                                      session.gameHost.GetScreenHeight());
}

void GS_BalloonTravel::UpdateState() {
    const std::int32_t dt = FrameStepMillis();
    m_elapsed += dt;
    // The test is strict: with steps of 33 ms, 30 frames give 990 and the 31st gives 1023, which
    // pushes. The flag keeps later frames from pushing again as the time grows on.
    if (m_elapsed > kShowMillis && !m_loadingPushed) {
        m_loadingPushed = true;
        LoadingRequest request;
        request.mapName = m_mapName;
        request.mode = kTownLoadMode;
        // The request's defaults: nothing reset, sounds and music stopped.
        GameStateMachine* machine = GetMachine();
        GameState* loading = GetSession().loadingStateFactory.MakeLoadingState(request);
        if (machine != nullptr && loading != nullptr) {
            machine->PushState(loading);
        } else {
            // Without a machine nobody would own the loading state, so it is deleted here;
            // deleting null does nothing.
            delete loading;
        }
    }
    if (m_balloons != nullptr) m_balloons->Update(dt);
}

void GS_BalloonTravel::RenderState() {
    DrawTravelScreen(GetSession(), m_background, m_balloons.get());
}

}  // namespace game
