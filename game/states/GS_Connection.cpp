/*
 * Asks once for a friend's save and turns the outcome into a loading state. After the first resume
 * the request is settled by a callback, by the time limit in UpdateState or by a suspend. A
 * received save leads to PushLoading at once, while a failure sets kFailed and lets UpdateState
 * count down to the world map. m_requestPending links these paths: a save is accepted, and a
 * ticket cancelled, only while it is set.
 */
#include "game/states/GS_Connection.h"

#include <utility>

#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/Session.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TravelBalloons.h"

namespace game {

namespace {

constexpr const char* kWorldMapName = "world";
constexpr std::int32_t kTownLoadMode = 1;
constexpr std::int32_t kWorldLoadMode = 2;

}  // namespace

GS_Connection::GS_Connection(std::string friendId, bool dream, std::int32_t timeLimitMillis)
    : m_timeLimit(timeLimitMillis),
      m_saveGame(std::make_shared<COSPSaveGameEntity>()),
      m_friendId(std::move(friendId)),
      m_dream(dream) {
    m_background = GrabTravelBackground();
}

GS_Connection::~GS_Connection() {
    *m_alive = false;
    if (m_requestPending) GetSession().onlineManager.CancelFriendSave(m_ticket);
    DropTravelBackground(m_background);
}

void GS_Connection::ResumeState() {
    Session& session = GetSession();
    session.loadingHost.SetLoadingScreenActive(true);
    if (m_balloons == nullptr)
        m_balloons = std::make_unique<TravelBalloons>(session.gameHost.GetScreenWidth(),
                                                      session.gameHost.GetScreenHeight());
    if (m_status != kNotStarted) return;
    // Flag and status are set before the call, so an answer delivered from inside
    // RequestFriendSave is not dropped by the pending test in OnSaveGameReceived.
    m_requestPending = true;
    m_status = kRequestSent;
    // The callbacks may outlive this state, so they check the shared flag before they touch
    // `this`. The weak pointer fails to lock once the state's members are gone.
    std::weak_ptr<bool> alive = m_alive;
    m_ticket = session.onlineManager.RequestFriendSave(
        m_saveGame, m_friendId, m_dream,
        [this, alive] {
            if (const auto live = alive.lock(); live != nullptr && *live) OnSaveGameReceived();
        },
        [this, alive](const std::string&) {
            if (const auto live = alive.lock(); live != nullptr && *live) OnConnectionFailed();
        });
}

void GS_Connection::SuspendState() {
    // Covered while it waits: it counts as failed.
    if (m_requestPending) Fail();
}

void GS_Connection::Fail() {
    if (m_requestPending) {
        m_requestPending = false;
        GetSession().onlineManager.CancelFriendSave(m_ticket);
    }
    m_status = kFailed;
}

void GS_Connection::OnConnectionFailed() {
    // Answered: nothing is left to cancel.
    m_requestPending = false;
    m_status = kFailed;
}

void GS_Connection::OnSaveGameReceived() {
    if (!m_requestPending) return;
    m_requestPending = false;
    // The status stays kRequestSent here, so the failed branch of UpdateState does not push the
    // world map a second time.
    if (m_saveGame->m_entity1 == nullptr) {
        PushLoading(kWorldMapName, kWorldLoadMode, false);
        return;
    }
    PushLoading(m_dream ? "dream" : "online", kTownLoadMode, true);
}

void GS_Connection::PushLoading(const std::string& mapName, std::int32_t mode, bool withSave) {
    GameStateMachine* machine = GetMachine();
    if (machine == nullptr) return;
    LoadingRequest request;
    request.mapName = mapName;
    request.mode = mode;
    // The request's defaults: nothing reset, sounds and music stopped.
    if (withSave) request.saveGame = m_saveGame;
    if (GameState* loading = GetSession().loadingStateFactory.MakeLoadingState(request))
        machine->PushState(loading);
}

void GS_Connection::UpdateState() {
    const std::int32_t dt = FrameStepMillis();
    if (m_requestPending) {
        m_pendingTime += dt;
        // The frame that reaches the limit only marks the failure; the failed wait starts to count
        // on the next update.
        if (m_pendingTime >= m_timeLimit) Fail();
    } else if (m_status == kFailed) {
        // Comparing the time before and after the step makes the push happen once. With 2990 ms
        // counted, a 16 ms frame gives 3006 and pushes; on the next frame wasWaiting is false.
        const bool wasWaiting = m_failedTime < kFailedWaitMillis;
        m_failedTime += dt;
        // The loading of the world map releases the town map, if any.
        if (wasWaiting && m_failedTime >= kFailedWaitMillis)
            PushLoading(kWorldMapName, kWorldLoadMode, false);
    }
    if (m_balloons != nullptr) m_balloons->Update(dt);
}

void GS_Connection::RenderState() {
    DrawTravelScreen(GetSession(), m_background, m_balloons.get());
}

}  // namespace game
