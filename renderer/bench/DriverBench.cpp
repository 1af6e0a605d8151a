// Driver start-up on a headless OpenGL ES 2.0 context: what making the engine
// system costs (the driver's Init, its built-in techniques and targets), and
// the first technique draw that needs a compiled program.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "master_libs/Kesto/System.h"
#include "platform/gl/EglContext.h"
#include "renderer/Driver.h"
#include "renderer/GLES20DriverFactory.h"
#include "renderer/testing/StubShell.h"

namespace {

// The shell hooks with the benchmark's framebuffer size.
struct BenchShell : kesto::video::test::StubShell {
    BenchShell() {
        width = 320;
        height = 480;
    }
};

std::unique_ptr<platform::gl::EglContext> MakeContext(benchmark::State& state) {
    platform::gl::ContextOptions options;
    options.width = 320;
    options.height = 480;
    std::string error;
    std::unique_ptr<platform::gl::EglContext> context =
        platform::gl::EglContext::CreateHeadless(options, nullptr, &error);
    if (context == nullptr || !context->MakeCurrent())
        state.SkipWithError(("no headless context: " + error).c_str());
    return context;
}

// System::Create with the GLES 2.0 driver, then the reset, per round.
void BM_SystemCreateWithDriver(benchmark::State& state) {
    std::unique_ptr<platform::gl::EglContext> context = MakeContext(state);
    if (context == nullptr) return;
    BenchShell shell;
    for (auto _ : state) {
        kesto::System::SetShell(&shell);
        kesto::System::SetES2(true);
        kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
        benchmark::DoNotOptimize(kesto::System::Create(false, 0));
        kesto::System::ResetForTests();
    }
}
BENCHMARK(BM_SystemCreateWithDriver)->Unit(benchmark::kMillisecond);

// One empty frame of a started driver.
void BM_EmptyFrame(benchmark::State& state) {
    std::unique_ptr<platform::gl::EglContext> context = MakeContext(state);
    if (context == nullptr) return;
    BenchShell shell;
    kesto::System::SetShell(&shell);
    kesto::System::SetES2(true);
    kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
    kesto::System::Create(false, 0);
    kesto::video::Driver* driver = kesto::System::GetDriver();
    for (auto _ : state) {
        driver->BeginFrame();
        driver->EndFrame();
    }
    kesto::System::ResetForTests();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
