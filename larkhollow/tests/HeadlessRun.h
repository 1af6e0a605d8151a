#pragma once
// The program run in the test's own process, for the tests that watch a
// session from inside: the game a test makes, given its services (the real
// tracking client unless the test gives one), the run itself on the GL ES
// 2.0 driver, whose tracking records are checked when it ends, and the shop
// state such a run looks for.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/input/SoundEngine.h"
#include "game/map/GameMap.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_MarketWindowState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/ShellHost.h"
#include "renderer/GLES20DriverFactory.h"

namespace larktest {

// A sound engine whose sounds play until they are stopped, so the music the
// screens start stays on the sound manager's list.
struct PlayingEngine : game::NullSoundEngine {
    game::SoundDataHandle LoadDataSource(int, const game::SoundMemoryBlock&, int, int) override {
        return {0};
    }
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle, std::uint32_t) override {
        stopped.push_back(false);
        return {static_cast<std::int64_t>(stopped.size() - 1)};
    }
    bool Play(game::SoundEmitterHandle, bool, float) override { return true; }
    bool IsDone(game::SoundEmitterHandle e) override { return stopped[static_cast<std::size_t>(e.id)]; }
    void Stop(game::SoundEmitterHandle e, float) override { stopped[static_cast<std::size_t>(e.id)] = true; }
    std::vector<bool> stopped;
};

// The made game given `services`, the device answering `language` as its
// preferred one; what an application factory returns.
inline std::unique_ptr<kesto::Application> WithServices(std::unique_ptr<Game> game,
                                                        Game::Services services = {},
                                                        std::string language = "en") {
    services.preferredLanguage = [language = std::move(language)] { return language; };
    if (services.tracking == nullptr) services.tracking = RunTracking();
    game->SetServices(services);
    return game;
}

// The town map's and the shop's services the program gives its game, made
// over the game whose machine they look through; they outlive it.
struct TownServices {
    std::unique_ptr<game::TownMapServices> map;
    std::unique_ptr<game::TownGuiServices> gui;
};

// The made game given the town's services, made into `town`.
inline std::unique_ptr<kesto::Application> WithTownServices(std::unique_ptr<Game> game, TownServices& town) {
    town.map = std::make_unique<game::TownMapServices>(*game);
    town.gui = std::make_unique<game::TownGuiServices>(*game);
    Game::Services services;
    services.map = town.map.get();
    services.gui = town.gui.get();
    return WithServices(std::move(game), services);
}

// Where a run's clock starts (2027-01-15 08:00 UTC) unless its arguments
// give a `--start-time`: the game seeds its generator from its clock, so one
// start gives one set of walks, insects and prizes, whatever the load.
inline constexpr long long kRunStartMs = 1800000000000LL;
// A run at the machine's time, for checks of dates against the machine's.
inline constexpr long long kMachineClock = -1;

// A run on a user folder without the game's settings starts with the intro
// story told and the day's reward collected (StoryTold.h); a run through the
// story passes `storyTold` false.
inline void TellStory(const std::vector<const char*>& args) {
    long long startMs = -1;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (std::string(args[i]) == "--start-time") startMs = std::stoll(args[i + 1]);
    }
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (std::string(args[i]) == "--user-dir") TellStory(std::string(args[i + 1]), startMs);
    }
}

// Runs the program in this process with `args` after its name (with
// "--country GB" unless they name a country), the game `factory` makes and
// the shell's `neighbours`; the GL ES 2.0 driver factory is registered for
// the run only. Returns the program's exit code.
inline int RunInProcess(const std::vector<const char*>& args, app::ApplicationFactory factory,
                        const app::ShellServices& neighbours = app::ShellServices(), bool storyTold = true) {
    std::vector<const char*> argv{"larkhollow"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string start = std::to_string(kRunStartMs);
    if (std::find_if(args.begin(), args.end(),
                     [](const char* a) { return std::string(a) == "--start-time"; }) == args.end()) {
        argv.insert(argv.end(), {"--start-time", start.c_str()});
    }
    // Outside the age gate's region unless the run names one.
    if (std::find_if(args.begin(), args.end(), [](const char* a) { return std::string(a) == "--country"; }) ==
        args.end()) {
        argv.insert(argv.end(), {"--country", "GB"});
    }
    if (storyTold) TellStory(std::vector<const char*>(argv.begin() + 1, argv.end()));
    kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
    const int result =
        app::RunLarkhollow(static_cast<int>(argv.size()), argv.data(), std::move(factory), neighbours);
    CheckRunTracking();
    kesto::System::SetDriverFactory(nullptr);
    return result;
}
inline int RunInProcess(std::initializer_list<const char*> args, app::ApplicationFactory factory,
                        const app::ShellServices& neighbours = app::ShellServices()) {
    return RunInProcess(std::vector<const char*>(args), std::move(factory), neighbours);
}

// A scripted run on a 960 x 640 screen: `frames` frames drawing every
// `drawEvery`th (and the ones read), the input script file `script`, the
// last frame's screenshot at `shot` (named shots beside it), over the user
// folder `user` and the data folder `data`, the clock starting at `startMs`
// (kMachineClock: at the machine's time). Returns the exit code.
inline int RunScripted(int frames, int drawEvery, const std::string& shot, const std::string& user,
                       const std::string& data, const std::string& script, app::ApplicationFactory factory,
                       long long startMs = kRunStartMs) {
    const std::string frameCount = std::to_string(frames);
    const std::string every = std::to_string(drawEvery);
    const long long startAt = startMs != kMachineClock
                                  ? startMs
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    const std::string start = std::to_string(startAt);
    std::vector<const char*> args = {
        "--headless", "--frames",     frameCount.c_str(), "--draw-every", every.c_str(), "--size",
        "960x640",    "--screenshot", shot.c_str(),       "--user-dir",   user.c_str(),  "--data",
        data.c_str(), "--input",      script.c_str(),     "--start-time", start.c_str()};
    return RunInProcess(args, std::move(factory));
}

// The documents of the prepared user folder `prepared` copied into the new
// user folder `user`, the day's reward collected; false when that failed.
inline bool CopyPreparedUser(const std::string& prepared, const std::string& user) {
    std::error_code error;
    std::filesystem::create_directories(user, error);
    if (!error)
        std::filesystem::copy(prepared + "/documents", user + "/documents",
                              std::filesystem::copy_options::recursive, error);
    return !error && CollectTodaysDailyReward(user + "/documents");
}

// The opening of the input script at `path`: its lines before the first
// "wait" (for a test to play on from there its own way).
inline std::string ScriptOpening(const std::string& path) {
    std::ifstream file(path);
    std::string script;
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("wait", 0) == 0) break;
        script += line + "\n";
    }
    return script;
}

// A headless run of `frames` frames (470 unless given) over the demo town
// of the data folder `data` at 960 x 640, every eighth frame drawn, its last
// frame kept at `shotPath`, with a fresh user folder (or `userDir` when
// given) and, when `script` is not empty, that input script; the game `make`
// makes, given its services. Returns the program's exit code.
inline int RunShotOverTown(const std::string& shotPath, const std::string& script, const char* data,
                           std::function<std::unique_ptr<Game>()> make, int frames = 470,
                           const std::string& userDir = {}) {
    const kesto_test::TempDir dir;
    const std::string user = userDir.empty() ? dir / "user" : userDir;
    const std::string frameCount = std::to_string(frames);
    std::vector<const char*> args = {
        "--headless",   "--frames",       frameCount.c_str(), "--draw-every", "8",      "--size", "960x640",
        "--screenshot", shotPath.c_str(), "--user-dir",       user.c_str(),   "--data", data};
    const std::string input = dir / "input.txt";
    if (!script.empty()) {
        std::ofstream(input) << script;
        args.push_back("--input");
        args.push_back(input.c_str());
    }
    return RunInProcess(args, [&make] { return WithServices(make()); });
}

// The town state once its map is loaded and it is current; null before.
inline game::GS_Shire* ShownTown(game::GameState* current) {
    auto* town = dynamic_cast<game::GS_Shire*>(current);
    const game::CGameMap* map = game::CGameMap::GetInstance();
    return town != nullptr && map != nullptr && map->IsLoaded() ? town : nullptr;
}

// The shop state: `state` itself or the current sub-state of a composite
// below it; null when the shop is not open.
inline game::GS_MarketWindowState* FindShop(game::GameState* state) {
    for (int depth = 0; state != nullptr && depth < 4; ++depth) {
        if (auto* shop = dynamic_cast<game::GS_MarketWindowState*>(state)) return shop;
        auto* composite = dynamic_cast<game::CompositeGameState*>(state);
        state = composite != nullptr ? composite->GetCurrentSubState() : nullptr;
    }
    return nullptr;
}

// The placement tool of a buy state on the town's state; null when none.
inline game::GS_PutMapElement* FindPlacement(game::GameState* current) {
    auto* town = dynamic_cast<game::CompositeGameState*>(current);
    auto* buy =
        town != nullptr ? dynamic_cast<game::CompositeGameState*>(town->GetCurrentSubState()) : nullptr;
    return buy != nullptr ? dynamic_cast<game::GS_PutMapElement*>(buy->GetCurrentSubState()) : nullptr;
}

}  // namespace larktest
