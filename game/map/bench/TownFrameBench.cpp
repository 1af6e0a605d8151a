// The town frame on a headless OpenGL ES 2.0 context of 1024 x 768: towns of
// 100, 1,000, 5,000 and 10,000 elements (paths, decorations and houses of two sprites
// each, alternating in depth order as a real town's do, their seven textures
// on one texture page as the data build puts the town's) with 50 walkers that step every frame. The GL draws
// are counted and not passed on, so the figures are the game's and the renderer's own work without the
// software rasterizer's. Per size it reports:
//   frame_cpu_us     the main thread's CPU per frame: the map's update, the
//                    walkers' steps, the map's draw and the driver's frame;
//   draws            GL draw calls per frame;
//   still_cpu_us     the same frame with the walkers standing.
//
//   EGL_PLATFORM=surfaceless ./game_map_frame_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CPathTemplateEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/ForgetDrawing.h"
#include "game/map/Decoration.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/House.h"
#include "game/map/IsoRenderer.h"
#include "game/map/PathElement.h"
#include "game/map/VisualMapObject.h"
#include "game/map/bench/BenchTown.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/ASprite.h"
#include "renderer/Driver.h"
#include "renderer/GLES20DriverFactory.h"
#include "renderer/testing/FrameFigures.h"
#include "renderer/testing/GLTestContext.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kWalkers = 50;
constexpr int kFrames = 60;
constexpr int kKinds = 6;  // two sprites each of paths, decorations, houses
constexpr int kPath = 500;
constexpr int kDecoration = 600;
constexpr int kHouse = 700;

using kesto::video::test::DrawCounter;
using kesto::video::test::ThreadCpuMicros;

std::vector<std::uint8_t> Texture(int t) {
    kesto::video::PvrImage image;
    image.width = image.height = 64;
    for (int i = 0; i < 64 * 64; ++i) {
        const std::uint8_t grey = static_cast<std::uint8_t>(30 * t + (i % 64));
        image.rgba.insert(image.rgba.end(), {grey, static_cast<std::uint8_t>(255 - grey), 128, 255});
    }
    std::vector<std::uint8_t> bytes;
    kesto::video::BuildPvr({image}, *kesto::video::FindPvrFormat(kesto::video::PVR_RGBA8888), false, false,
                           bytes, nullptr);
    return bytes;
}

// A figure walking to and fro along a row of the town, a step a frame.
class Walker : public game::CVisualMapObject {
public:
    Walker(game::CIsoRenderer* renderer, int index) : CVisualMapObject(renderer), m_index(index) {
        auto sprite =
            std::make_unique<game::SpritePlayer>(kesto::String("sprites/walker.sprite"), 0.0f, 0.0f);
        sprite->SetAnim(0, true);
        SetSprite(std::move(sprite));
        SetTilePosition(index % 7, index);
    }
    std::pair<int, int> GetColumnAndRow() const override { return {0, m_index}; }
    void Step(int frame) {
        const int phase = (frame + 13 * m_index) % 200;
        const float along = static_cast<float>(phase < 100 ? phase : 200 - phase);
        SetPosition(GetRenderer()->TileToIso(along * 0.1f, static_cast<float>(m_index)).x,
                    GetRenderer()->TileToIso(along * 0.1f, static_cast<float>(m_index)).y);
    }

private:
    int m_index;
};

// The engine on a headless context, the elements' templates and sprites.
class Content {
public:
    bool Start(benchmark::State& state) {
        if (!m_context.Create(kWidth, kHeight)) {
            state.SkipWithError(("no headless context: " + m_context.Error()).c_str());
            return false;
        }
        kesto::System::SetShell(&m_shell);
        kesto::System::SetES2(true);
        kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
        kesto::System::Create(false, 0);
        driver = kesto::System::GetDriver();
        kesto::stream::StreamManager::ResetForTests();
        // Each sprite is drawn on a texture of its own and then moved onto
        // one texture page, as the data build does with the town's sprites.
        const std::string drawn = m_drawn.Path() + "/";
        larktool::WriteFileBytes(drawn + "element.json", benchtown::kElementSprite);
        const std::vector<std::string> names = {"kind0", "kind1", "kind2", "kind3",
                                                "kind4", "kind5", "walker"};
        std::vector<std::string> sprites;
        for (std::size_t t = 0; t < names.size(); ++t) {
            sprites.push_back(drawn + names[t] + ".bsprite");
            larktool::RunSprite({"build", drawn + "element.json", sprites.back()});
            const std::vector<std::uint8_t> texture = Texture(static_cast<int>(t));
            larktool::WriteFileBytes(drawn + names[t] + ".tga", std::string(texture.begin(), texture.end()));
        }
        std::string error;
        if (!larktool::PackSpritePage(sprites, "bench_page", m_data.Path(), error)) {
            state.SkipWithError(("no texture page: " + error).c_str());
            return false;
        }
        kesto::stream::StreamManager::GetInstance().AddFolder(kesto::stream::StreamManager::GetMainGroup(),
                                                              m_data.Path(), "");
        auto* templates = CTemplateManager::CreateInstance();
        for (int k = 0; k < 2; ++k) {
            auto path = std::make_shared<CPathTemplateEntity>();
            path->SetId(kPath + k);
            path->SetPathType(1 + k);
            path->SetSizeX(1);
            path->SetSizeY(1);
            path->SetMapSprite(SpriteName(k));
            templates->Insert(kPath + k, path);
            auto decoration = std::make_shared<CDecorationTemplateEntity>();
            decoration->SetId(kDecoration + k);
            decoration->SetSizeX(1);
            decoration->SetSizeY(1);
            decoration->SetBonusRadius(2);
            decoration->SetBonusPercent(10);
            decoration->SetMapSprite(SpriteName(2 + k));
            templates->Insert(kDecoration + k, decoration);
            auto house = std::make_shared<CProductionBuildingTemplateEntity>();
            house->SetId(kHouse + k);
            house->SetSizeX(1);
            house->SetSizeY(1);
            house->SetBuildSteps(1);
            house->SetProductionMinutes(30);
            house->SetPopulation(4);
            house->SetMapSprite(SpriteName(4 + k));
            templates->Insert(kHouse + k, house);
        }
        game::CPathElement::Register();
        game::CDecoration::Register();
        game::CHouse::Register();
        return true;
    }
    ~Content() {
        game::CElementFactory::ResetForTests();
        CTemplateManager::DestroyInstance();
        gametest::ForgetDrawing();
        kesto::System::SetShell(nullptr);
    }

    static std::string SpriteName(int kind) { return "sprites/kind" + std::to_string(kind) + ".sprite"; }

    // The own town of `count` elements around the map's middle, the kinds
    // taking turns.
    void WriteTown(int count) const {
        int side = 1;
        while (side * side < count) ++side;
        benchtown::WriteTown("Frame", count, (game::CGameMap::kTownSize - side) / 2,
                             [](int i) -> benchtown::Kind {
                                 const int kind = i % kKinds;
                                 if (kind < 2) return {"PATH", kPath + kind};
                                 if (kind < 4) return {"DECO", kDecoration + kind - 2};
                                 return {"HOUS", kHouse + kind - 4};
                             });
    }

    kesto::video::Driver* driver = nullptr;

private:
    struct Shell : kesto_test::UserFolderShell {
        using UserFolderShell::UserFolderShell;
        void GetFramebufferSize(int& width, int& height) override {
            width = kWidth;
            height = kHeight;
        }
    };
    kesto::video::test::GLTestContext m_context;
    kesto_test::TempDir m_drawn;
    kesto_test::TempDir m_data;
    kesto_test::TempDir m_user;
    Shell m_shell{m_user.Path() + "/"};
};

void BM_TownFrame(benchmark::State& state) {
    Content content;
    if (!content.Start(state)) return;
    const int count = static_cast<int>(state.range(0));
    content.WriteTown(count);
    game::CGameMap map(game::NullSession(), static_cast<float>(kWidth), static_cast<float>(kHeight));
    map.SetTownFile(game::CGameMap::GetGameMapName(1), false);
    map.SetIsland(1, 3);
    map.LoadTown();
    if (map.GetElements().size() != static_cast<std::size_t>(count)) {
        state.SkipWithError("the town did not load whole");
        return;
    }
    game::CIsoRenderer& iso = *map.GetIsoRenderer();
    iso.SetScreenSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    std::vector<std::unique_ptr<Walker>> walkers;
    const int firstRow = (game::CGameMap::kTownSize - kWalkers) / 2;
    for (int i = 0; i < kWalkers; ++i) {
        walkers.push_back(std::make_unique<Walker>(&iso, firstRow + i));
        iso.AddObject(walkers.back().get());
    }
    int frame = 0;
    const auto draw = [&](bool walk) {
        content.driver->BeginFrame();
        map.Update(17);
        if (walk) {
            for (auto& walker : walkers) walker->Step(frame);
        }
        map.Draw();
        kesto::Pellis::ASprite::FlushBatch();
        content.driver->EndFrame();
        ++frame;
    };
    for (int i = 0; i < 3; ++i) draw(true);  // textures loaded, lists built

    DrawCounter draws(false);
    double walking = 0.0;
    double still = 0.0;
    long long drawn = 0;
    for (auto _ : state) {
        draws.Reset();
        double start = ThreadCpuMicros();
        for (int i = 0; i < kFrames; ++i) draw(true);
        walking += (ThreadCpuMicros() - start) / kFrames;
        drawn += draws.Draws();
        start = ThreadCpuMicros();
        for (int i = 0; i < kFrames; ++i) draw(false);
        still += (ThreadCpuMicros() - start) / kFrames;
    }
    for (auto& walker : walkers) iso.RemoveObject(walker.get());
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_cpu_us"] = walking / n;
    state.counters["still_cpu_us"] = still / n;
    state.counters["draws"] = static_cast<double>(drawn) / n / kFrames;
}

BENCHMARK(BM_TownFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
