#include "game/states/GS_Connection.h"

#include <utility>

#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "game/contracts/FontText.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/states/CoverPicture.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TravelBalloons.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Driver.h"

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
    if (SpriteCache* sprites = SpriteCache::GetInstance()) {
        m_background = sprites->GetSpriteDefault(kesto::String(kBackground));
        if (m_background != nullptr) m_background->Grab();
    }
}

GS_Connection::~GS_Connection() {
    *m_alive = false;
    if (m_requestPending) GetSession().onlineManager.CancelFriendSave(m_ticket);
    if (m_background != nullptr) m_background->Drop();
}

void GS_Connection::ResumeState() {
    Session& session = GetSession();
    session.loadingHost.SetLoadingScreenActive(true);
    if (m_balloons == nullptr)
        m_balloons = std::make_unique<TravelBalloons>(session.gameHost.GetScreenWidth(),
                                                      session.gameHost.GetScreenHeight());
    if (m_status != kNotStarted) return;
    m_requestPending = true;
    m_status = kRequestSent;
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
        if (m_pendingTime >= m_timeLimit) Fail();
    } else if (m_status == kFailed) {
        const bool wasWaiting = m_failedTime < kFailedWaitMillis;
        m_failedTime += dt;
        // The loading of the world map releases the town map, if any.
        if (wasWaiting && m_failedTime >= kFailedWaitMillis)
            PushLoading(kWorldMapName, kWorldLoadMode, false);
    }
    if (m_balloons != nullptr) m_balloons->Update(dt);
}

void GS_Connection::RenderState() {
    IGameHost& host = GetSession().gameHost;
    const float width = host.GetScreenWidth();
    const float height = host.GetScreenHeight();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) {
        driver->SetCrtRenderTarget(nullptr);
        driver->BeginScene();
    }
    if (m_background != nullptr) {
        const CoverPlacement placement = PlaceToCover(*m_background, 0, width, height, false);
        m_background->SetScale(placement.scale);
        m_background->PaintFrame(0, placement.x, placement.y, 0);
    }
    if (m_balloons != nullptr) m_balloons->Draw(width);
    IFontText& fonts = GetSession().fontText;
    const StringMgr* texts = StringMgr::GetInstance();
    TextDraw draw;
    draw.x = 20.0f;
    draw.y = 20.0f;
    draw.flags = 0;
    draw.colour = kTextColour;
    draw.size = TravelBalloons::ScaleFor(width);
    fonts.DrawString(fonts.GetFontName(0, texts != nullptr ? texts->GetLanguage() : 0),
                     texts != nullptr ? texts->GetString(kesto::String(kText)) : std::string(kText), draw);
    if (driver != nullptr) driver->EndScene();
}

}  // namespace game
