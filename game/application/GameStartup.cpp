// Game: the start-up and the teardown over its parts, the data load and the
// reload, and the start-up's own steps (the resource folders, the screen
// class, the launch frame, the layouts, the default configuration, the
// tracking parameters, the common particles).

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datarecords/entities/SoundTables.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/actors/PetSceneView.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/Easing.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/features/FeatureServices.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/GuiServices.h"
#include "game/gui/LayoutScreen.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/OfflineCatalogue.h"
#include "game/onlinecore/PackManager.h"
#include "game/player/GameConfig.h"
#include "game/states/CoverPicture.h"
#include "game/states/GS_Splash.h"
#include "game/states/GameStateMachine.h"
#include "game/states/StateServices.h"
#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "master_libs/Kesto/DataFolder.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Driver.h"
#include "webtools/JsonParse.h"

using game::DLC::PackManager;
using kesto::SystemImpl;

namespace {

// A screen's class from its aspect: under 1.4 a tablet's, from 1.6 a wide
// phone's, the 3:2 phone's between.
struct ScreenShape {
    bool tablet = false;
    bool phone32 = false;
    bool wide = false;
};

ScreenShape ShapeOf(float w, float h) {
    const float aspect = h > 0.0f ? w / h : 0.0f;
    const bool tablet = aspect < 1.4f;
    return {tablet, !tablet && aspect < 1.6f, aspect >= 1.6f};
}

// The frame of the full-screen pictures for a screen class.
std::int32_t ScreenTypeOf(const ScreenShape& shape) {
    if (shape.tablet) return game::kScreenTablet;
    return shape.wide ? game::kScreenWidePhone : game::kScreenPhone;
}

constexpr int kWorkerPolls = 1000;
constexpr std::chrono::milliseconds kWorkerPollStep{10};

// The resource folders of the data, in the order the stream manager asks them.
const struct {
    const char* folder;
    const char* pattern;
} kResourceFolders[] = {
    {"shaders", "*.*"},
    {"entities", "*.*"},
    {"sprites", "*"},
    {"fonts", "*"},
    {"config", "xml"},
    {"tilemaps", "*.*"},
    {"terrain", "*.*"},
    {"models", "kesto"},
    {"anims", "anim"},
    {"collisions", "coll"},
    {"text", "*.*"},
    {"music", "*"},
    {"sounds", "*"},
    {"pet_photos", "*.*"},
    {"levels", "btamsa"},
    {"textures_ios", "*.*"},
    {"freemiumigp_res", "*.*"},
};

constexpr const char* kSparks = "PS010 SparksBkg";

}  // namespace

void Game::Init() {
    m_initialised = true;
    launchReportPending = true;
    profileLoading = true;
    sessionFlags.Reset();
    for (const Part& part : GetParts()) {
        if (part.maker != Part::kStates && part.make != nullptr) part.make(*this);
    }
}

void Game::TearDown() {
    // No state sees the parts go.
    DiscardStates();
    // The popups the states left open are the stack's to delete; no update
    // of the stack comes to delete them later.
    if (game::GUIStack::HasInstance()) {
        game::GUIStack::GetInstance()->Clear();
        game::GUIStack::GetInstance()->UseSession(game::NullSession());
    }
    const std::vector<Part>& parts = GetParts();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part->unmake == nullptr || (part->maker == Part::kStartUp && !m_initialised)) continue;
        part->unmake(*this);
    }
    m_initialised = false;
}

void Game::DiscardStates() {
    // A town state leaving now saves nothing: the shell may be gone, and the
    // game saved when it was told it ends.
    if (stateMachine != nullptr) {
        discardingStates = true;
        stateMachine->DiscardAllStates();
        stateMachine.reset();
        discardingStates = false;
    }
}

void Game::LoadGameData() {
    for (const Part& part : GetParts()) {
        if (part.maker == Part::kDataLoad && part.make != nullptr) part.make(*this);
    }
}

void Game::DestroyGameManagers(bool full) {
    const std::vector<Part>& parts = GetParts();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const bool goes = part->life == Part::kData || (full && part->life == Part::kPacks);
        if (goes && part->unmake != nullptr) part->unmake(*this);
    }
}

void Game::ReleasePackWorker() {
    std::shared_ptr<game::DLC::DLCThreadManager>& shared = game::DLC::DLCThreadManager::GetShared();
    if (shared) {
        m_packWorker = std::move(shared);
        shared.reset();
    }
    if (m_packWorker) m_packWorker->RequestStop();
}

void Game::StopPackWorker() {
    ReleasePackWorker();
    if (!m_packWorker) return;
    for (int i = 0; i < kWorkerPolls && m_packWorker->IsRunning(); ++i)
        std::this_thread::sleep_for(kWorkerPollStep);
}

void Game::Reload(const std::string& mapName, int mode) {
    States().ClearStateStack();
    DestroyGameManagers(false);
    if (PackManager* packs = PackManager::GetInstance()) packs->MountPacks(true, true);
    LoadGameData();
    sessionFlags.OnDataReloaded();
    restartPending = false;
    shireEntered = false;
    States().PushLoadingState(mapName, mode);
}

void Game::ReloadHomeMap() {
    Reload("gamemap1", 1);
}

void Game::OnPackMounted(const game::DLC::Pack& pack, bool reload) {
    fontRefresh = true;
    if (!reload) return;
    if (pack.kind == game::DLC::Pack::kLive) {
        // An install manager left without its pack manager would leave the loads
        // below without one: the tables still load, from the base data at least.
        if (!PackManager::HasInstance()) new PackManager(this);
        PackManager& packs = *PackManager::GetInstance();
        packs.LoadFromAllPacks<TSoundGroupManager>("soundgroup.data");
        packs.LoadFromAllPacks<TSoundFileManager>("soundfiletemplate.data");
    } else if (pack.kind == game::DLC::Pack::kStartup) {
        // A startup pack mounted while the game runs: the whole content reloads.
        fontTemplatesChanged = true;
        sessionFlags.RequestReload();
        sessionFlags.SetLoadingReload(true);
        ++packInstallCount;
    }
}

int Game::GetTrackingLevel() {
    return game::GetTrackingLevelValue();
}

void Game::RegisterResourceFolders() {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String& main = kesto::stream::StreamManager::GetMainGroup();
    const std::string data = kesto::GetDataFolder();
    // A folder the data lacks is only looked up later: nothing to report.
    for (const auto& row : kResourceFolders)
        streams.AddFolder(main, data + row.folder, kesto::ci_string(row.pattern));
}

void Game::CheckLowMemory() {
    std::uint64_t bytes = 0;
    const bool known = m_services.physicalMemory && m_services.physicalMemory(bytes);
    isLowMemory = !known || bytes < kLowMemoryBytes;
}

void Game::ClassifyScreen() {
    float w = screenWidth;
    float h = screenHeight;
    if (kesto::video::Driver* driver = kesto::System::GetDriver()) {
        const kesto::core::Recti& viewport = driver->GetViewport();
        w = static_cast<float>(viewport.max.x - viewport.min.x);
        h = static_cast<float>(viewport.max.y - viewport.min.y);
    }
    ClassifyScreen(w, h);
}

void Game::ClassifyScreen(float w, float h) {
    const float scale = w * 0.0020833334f;
    isHighRes = scale > 1.3f;
    const ScreenShape shape = ShapeOf(w, h);
    isTablet = shape.tablet;
    isPhone32 = shape.phone32;
    isWide = shape.wide;
    UpdateScreenLayoutTables();
    screenWidth = w;
    screenHeight = h;
    // The full-screen backdrops centre themselves on this size.
    GetFrameInfo().screenWidth = w;
    GetFrameInfo().screenHeight = h;
    isLargeScreen = w >= 2048.0f;
    isIntegerScale = scale == std::floor(scale);
    for (kesto::core::Vector2f& offset : anchorOffsets) offset = kesto::core::Vector2f(0.0f, 0.0f);
    if (isIntegerScale) return;
    const float k = isWide ? std::min(w / 960.0f, h / 640.0f) : m_services.screenScale;
    const float a = w - 960.0f * k;
    const float c = h - 640.0f * k;
    const float xs[3] = {0.0f, a / 2.0f, a};
    const float ys[3] = {0.0f, c / 2.0f, c};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            anchorOffsets[row * 3 + col] = kesto::core::Vector2f(xs[col], ys[row]);
    }
}

void Game::UpdateScreenLayoutTables() {
    Gui().SetScreenLayouts(isTablet);
    Features().SetScreenLayouts(isTablet);
}

std::int32_t Game::GetScreenType() const {
    return ScreenTypeOf(ScreenShape{isTablet, isPhone32, isWide});
}

void Game::ShowLaunchFrame() {
    const auto shown = [this](bool picture) {
        if (m_services.onLaunchFrame) m_services.onLaunchFrame(picture);
    };
    kesto::video::Driver* driver = kesto::System::GetDriver();
    SystemImpl* system = kesto::System::GetImpl();
    if (driver == nullptr || system == nullptr) return shown(false);
    const kesto::core::Recti& viewport = driver->GetViewport();
    const auto w = static_cast<float>(viewport.max.x - viewport.min.x);
    const auto h = static_cast<float>(viewport.max.y - viewport.min.y);
    kesto::Pellis::Sprite* picture =
        game::SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(game::GS_Splash::kPictureFile));
    if (picture == nullptr) return shown(false);
    // Placed and painted as the splash screen does it: the splash's own
    // first frame shows the same picture again.
    const ScreenShape shape = ShapeOf(w, h);
    const std::int32_t frame = ScreenTypeOf(shape);
    const game::CoverPlacement place = game::PlaceToCover(*picture, frame, w, h, shape.wide);
    kesto::Pellis::Sprite::InitBatch();
    const auto paint = [driver, picture, frame, place] {
        driver->BeginFrame();
        game::GS_Splash::PaintPicture(*picture, frame, place);
        kesto::Pellis::Sprite::FlushBatch();
        driver->EndFrame();
    };
    paint();
    system->Present();
    shown(true);
    // A shown frame's contents are discarded; the first frame presents what
    // is drawn before it, so the picture is drawn again for it.
    paint();
}

void Game::LoadTrophies() {
    // A missing file is an empty trophy list.
    std::string text;
    if (!kesto::stream::ReadWholeFile(kesto::System::GetUserFolder("trophies"), text)) text.clear();
    if (m_services.setTrophyText) m_services.setTrophyText(text);
}

void Game::LoadLayouts() {
    // The layouts scale and anchor with the screen just classified.
    game::LayoutScreen screen = game::LayoutScreen::For(screenWidth, screenHeight, m_services.screenScale);
    screen.exact = isIntegerScale;
    screen.highRes = isHighRes;
    for (int i = 0; i < game::kLayoutAnchorCount; ++i) screen.anchors[i] = anchorOffsets[i];
    game::LayoutScreen::SetCurrent(screen);
    game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
    layouts->SetPainter(&GetPainter());
    if (session != nullptr) layouts->UseSession(*session);
    if (layouts->LoadLayouts(kesto::GetDataFolder() + "gui") == 0) Log("Game: no window layouts in \"gui\"");
}

std::array<std::uint32_t, 4> Game::ConfigKey() const {
    const std::array<std::uint32_t, 4> none{};
    return m_services.configKey != none ? m_services.configKey : iap::DefaultEnvelopeKey();
}

void Game::LoadOfflineCatalogue() {
    if (m_offlineStore == nullptr) {
        m_offlineStore = std::make_unique<oi::OfflineStore>();
        m_offlineCatalogue = std::make_unique<game::OfflineCatalogue>(*m_offlineStore);
    }
    if (m_offlineStore->IsInitialized()) return;
    if (!kesto::stream::ReadWholeFile(kesto::GetDataFolder() + "config/initialcrm.dat",
                                      m_defaultConfigSealed)) {
        Log("Game: no \"config/initialcrm.dat\": the shop keeps its table prices");
        return;
    }
    char* text = nullptr;
    std::size_t length = 0;
    if (oi::OfflineStore::DecryptBuffer(m_defaultConfigSealed.data(), m_defaultConfigSealed.size(), &text,
                                        &length, ConfigKey().data()) != 0) {
        Log("Game: \"config/initialcrm.dat\" does not open: the shop keeps its table prices");
        return;
    }
    m_defaultConfigText.assign(text, length);
    std::free(text);
    Json::Value config;
    if (!ovwebtools::ReadJson(m_defaultConfigText, config) || !config.isObject()) {
        Log("Game: the default configuration is not a JSON object");
        return;
    }
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    m_offlineStore->Initialize(Json::writeString(compact, config["offline_store"]));
    if (!m_offlineStore->IsInitialized())
        Log("Game: the default configuration's offline catalogue does not read");
}

void Game::ReadEventParameters() {
    // Bundle files sit at the top of the shipped data.
    std::string text;
    if (!kesto::stream::ReadWholeFile(kesto::GetDataFolder() + "eventParameters.json", text)) {
        Log("Game: no \"eventParameters.json\": tracking events go without their parameters");
        return;
    }
    const CGameConfig* config = CGameConfig::GetInstance();
    if (m_services.tracking != nullptr)
        m_services.tracking->SetupEventParameters(config != nullptr ? config->clientId : std::string(), text);
}

void Game::LoadCommonParticles() {
    ps::ParticleTemplate::Install();
    // A missing or damaged file leaves the game without its particle effects.
    auto* manager = new game::ParticleManager2D("common.btamsa", m_services.screenScale);
    sparks = manager->CreateParticleSystem(kSparks);
    if (sparks == nullptr) return;
    sparks->SetTransformFlag(false);
    sparks->Play();
}

void Game::UnloadCommonParticles() {
    sparks.reset();
    g_petScene.Hide();
    // The templates pool their instances; the particle manager outlives them.
    game::ParticleManager2D::DestroyInstance();
    ps::ParticleMgr::DestroyInstance();
}
