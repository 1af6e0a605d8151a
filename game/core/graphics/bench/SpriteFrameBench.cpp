// One frame of 10,000 animated sprites from 4 sprite files (one texture
// each) on a headless OpenGL ES 2.0 context of 320 x 480: the main thread's
// CPU microseconds per frame for the update (SpritePlayer::Update) and for
// the submission (Draw, the batch flushes and the driver's frame), and the
// GL draw calls per frame, counted through the GL call layer. Sprites in
// texture order share draws; interleaved, every sprite starts a draw. The
// same 10,000 quads through the quad batch for comparison. With the argument
// /0 the draws are counted and not passed on to OpenGL: the figures are then
// the game's and the renderer's own work, without Mesa's software rendering.
//
//   EGL_PLATFORM=surfaceless ./game_graphics_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/BatchQuad.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/ForgetDrawing.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/ASprite.h"
#include "platform/gl/EglContext.h"
#include "renderer/Driver.h"
#include "renderer/GLES20DriverFactory.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/FrameFigures.h"
#include "renderer/testing/StubShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

namespace gl = kesto::video::gl;
using kesto::String;
using kesto::stream::StreamManager;

constexpr int kWidth = 320;
constexpr int kHeight = 480;
constexpr int kSprites = 10000;
constexpr int kTextures = 4;

// The shell hooks with the benchmark's framebuffer size.
struct BenchShell : kesto::video::test::StubShell {
    BenchShell() {
        width = kWidth;
        height = kHeight;
    }
};

using kesto::video::test::DrawCounter;
using kesto::video::test::ThreadCpuMicros;

// A 16 x 16 sprite whose animation runs its four frames (16 x 16 cells of a
// 64 x 64 texture) for 1, 2, 1 and 3 game frames.
const char* const kSpriteJson = R"({
  "modules": [{"x": 0, "y": 0, "width": 16, "height": 16}, {"x": 16, "y": 0, "width": 16, "height": 16},
              {"x": 32, "y": 0, "width": 16, "height": 16}, {"x": 48, "y": 0, "width": 16, "height": 16}],
  "frameModules": [{"module": 0}, {"module": 1}, {"module": 2}, {"module": 3}],
  "frames": [{"count": 1}, {"count": 1}, {"count": 1}, {"count": 1}],
  "animationFrames": [{"frame": 0, "time": 1}, {"frame": 1, "time": 2}, {"frame": 2, "time": 1},
                      {"frame": 3, "time": 3}],
  "animations": [{"count": 4}]
})";

// The engine on a headless context with the 4 sprites and textures in memory.
class Scene {
public:
    bool Start(benchmark::State& state) {
        platform::gl::ContextOptions options;
        options.width = kWidth;
        options.height = kHeight;
        std::string error;
        m_context = platform::gl::EglContext::CreateHeadless(options, nullptr, &error);
        if (m_context == nullptr || !m_context->MakeCurrent()) {
            state.SkipWithError(("no headless context: " + error).c_str());
            return false;
        }
        kesto::System::SetShell(&m_shell);
        kesto::System::SetES2(true);
        kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
        kesto::System::Create(false, 0);
        m_driver = kesto::System::GetDriver();
        StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), m_files);

        Json::Value spec;
        kesto::Pellis::SpriteFile file;
        if (!larktool::ParseJson(kSpriteJson, spec, error) || !larktool::SpriteFromJson(spec, file, error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        kesto::stream::MemoryStream out;
        file.Write(out);
        const std::vector<std::uint8_t> spriteBytes(out.GetData(), out.GetData() + out.Size());
        for (int t = 0; t < kTextures; ++t) {
            const std::string name = "unit" + std::to_string(t);
            m_files->files[String(name + ".bsprite")] = spriteBytes;
            m_files->files[String(name + ".tga")] = Texture(t);
        }
        return true;
    }
    ~Scene() { gametest::ForgetDrawing(); }

    static std::vector<std::uint8_t> Texture(int t) {
        kesto::video::PvrImage image;
        image.width = image.height = 64;
        for (int i = 0; i < 64 * 64; ++i) {
            const std::uint8_t grey = static_cast<std::uint8_t>(60 * t + (i % 64));
            image.rgba.insert(image.rgba.end(), {grey, static_cast<std::uint8_t>(255 - grey), 128, 255});
        }
        std::vector<std::uint8_t> bytes;
        kesto::video::BuildPvr({image}, *kesto::video::FindPvrFormat(kesto::video::PVR_RGBA8888), false,
                               false, bytes, nullptr);
        return bytes;
    }

    kesto::video::Driver* m_driver = nullptr;

private:
    std::unique_ptr<platform::gl::EglContext> m_context;
    BenchShell m_shell;
    std::shared_ptr<kestotest::MemoryFiles> m_files;
};

// Sprite i uses texture i / 2500 in texture order, i % 4 interleaved.
void SpriteFrames(benchmark::State& state, bool interleaved) {
    Scene scene;
    if (!scene.Start(state)) return;
    DrawCounter draws(state.range(0) != 0);
    std::vector<std::unique_ptr<game::SpritePlayer>> players;
    players.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        const int texture = interleaved ? i % kTextures : i / (kSprites / kTextures);
        auto player = std::make_unique<game::SpritePlayer>(
            String("unit" + std::to_string(texture) + ".bsprite"),
            static_cast<float>((i * 7) % (kWidth - 16)), static_cast<float>((i * 13) % (kHeight - 16)));
        player->SetAnim(0, true);
        player->Update(i % 200);  // not all in step
        players.push_back(std::move(player));
    }
    if (players[0]->GetSprite() == nullptr) {
        state.SkipWithError("the sprites did not load");
        return;
    }

    double updateUs = 0;
    double submitUs = 0;
    draws.Reset();
    for (auto _ : state) {
        const double t0 = ThreadCpuMicros();
        for (auto& player : players) player->Update(17);
        const double t1 = ThreadCpuMicros();
        scene.m_driver->BeginFrame();
        for (auto& player : players) player->Draw();
        kesto::Pellis::ASprite::FlushBatch();
        scene.m_driver->EndFrame();
        const double t2 = ThreadCpuMicros();
        updateUs += t1 - t0;
        submitUs += t2 - t1;
        state.PauseTiming();
        gl::Finish();  // the frame's pixels are made before the next one starts
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["update_us"] = updateUs / frames;
    state.counters["submit_us"] = submitUs / frames;
    state.counters["draw_calls"] = static_cast<double>(draws.Draws()) / frames;
}

void BM_SpritesInTextureOrder(benchmark::State& state) {
    SpriteFrames(state, false);
}
BENCHMARK(BM_SpritesInTextureOrder)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SpritesInterleaved(benchmark::State& state) {
    SpriteFrames(state, true);
}
BENCHMARK(BM_SpritesInterleaved)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same 10,000 16 x 16 quads through the quad batch, in texture order.
void BM_QuadBatchInTextureOrder(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    DrawCounter draws(state.range(0) != 0);
    game::QuadBatch::Init();
    const kesto::core::Vector4f corners[4] = {{0, 0, 0, 1}, {16, 0, 0, 1}, {16, 16, 0, 1}, {0, 16, 0, 1}};
    const kesto::core::Vector2f uv[4] = {{0, 0}, {0.25f, 0}, {0.25f, 0.25f}, {0, 0.25f}};
    std::vector<std::unique_ptr<game::BatchQuad>> quads;
    for (int t = 0; t < kTextures; ++t) {
        quads.push_back(std::make_unique<game::BatchQuad>(corners, uv,
                                                          String("unit" + std::to_string(t) + ".tga"),
                                                          kesto::core::Vector4f(0, 0, 0, 0), 0xFFFFFFFFu));
    }
    double submitUs = 0;
    draws.Reset();
    for (auto _ : state) {
        const double t0 = ThreadCpuMicros();
        scene.m_driver->BeginFrame();
        for (int i = 0; i < kSprites; ++i) {
            game::QuadBatch::AddQuad(*quads[static_cast<std::size_t>(i / (kSprites / kTextures))],
                                     static_cast<float>((i * 7) % (kWidth - 16)),
                                     static_cast<float>((i * 13) % (kHeight - 16)), 1.0f, nullptr, 0);
        }
        game::QuadBatch::Flush();
        scene.m_driver->EndFrame();
        submitUs += ThreadCpuMicros() - t0;
        state.PauseTiming();
        gl::Finish();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["submit_us"] = submitUs / frames;
    state.counters["draw_calls"] = static_cast<double>(draws.Draws()) / frames;
}
BENCHMARK(BM_QuadBatchInTextureOrder)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
