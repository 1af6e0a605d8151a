#pragma once
// The program tests' look at frames over the player's own town: the screen
// of the frame just drawn, a count of the frames the own town has shown, and
// a game that starts something over the settled town between two reads of
// the screen.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/map/GameMap.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameState.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "renderer/gl/GLCalls.h"

namespace larktest {

// The screen's RGBA pixels, top row first.
inline std::vector<unsigned char> ReadFrame(int width, int height) {
    namespace gl = kesto::video::gl;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> raw(row * static_cast<std::size_t>(height));
    gl::ReadPixels(0, 0, width, height, gl::RGBA, gl::UNSIGNED_BYTE, raw.data());
    std::vector<unsigned char> out(raw.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[(static_cast<std::size_t>(height - 1 - y)) * row], row, &out[y * row]);
    return out;
}

// Frames in a row the town state has shown the player's own town, loaded
// (not the intro's sample town).
class OwnTownWatch {
public:
    // Called once a frame with the game's current state; the count so far.
    int Frame(const game::GameState* state) {
        const game::CGameMap* map = game::CGameMap::GetInstance();
        const auto* town = dynamic_cast<const game::GS_Shire*>(state);
        const bool own = town != nullptr && !town->IsIntroMode() && map != nullptr && map->IsLoaded();
        m_shown = own ? m_shown + 1 : 0;
        return m_shown;
    }

private:
    int m_shown = 0;
};

// The screen size of these runs, their refreshes, and the refreshes the own
// town shows before something starts and after. The runs draw every 4th
// refresh only (--draw-every); the screen is read in drawn frames alone.
constexpr int kTownFrameWidth = 512;
constexpr int kTownFrameHeight = 384;
constexpr int kTownFrames = 900;
constexpr int kTownSettleFrames = 30;
constexpr int kTownShowFrames = 12;
constexpr int kTownDrawEvery = 4;
static_assert(kTownShowFrames % kTownDrawEvery == 0);

// What a TownFrameGame saw; it outlives the game.
struct TownFrames {
    bool started = false;
    std::vector<unsigned char> before;
    std::vector<unsigned char> after;
};

// The loadings run at their own pace: once the own town has shown for a
// while, the screen is read in a drawn frame, Start is called, and the screen
// is read again kTownShowFrames refreshes later, then Shown is called.
class TownFrameGame : public Game {
public:
    explicit TownFrameGame(TownFrames& frames) : m_frames(frames) {}

    void Frame() override {
        Game::Frame();
        const int frame = m_frame++;
        if (m_frames.started) {
            if (++m_shown != kTownShowFrames) return;
            m_frames.after = ReadFrame(kTownFrameWidth, kTownFrameHeight);
            Shown();
            return;
        }
        game::CGameMap* map = game::CGameMap::GetInstance();
        const int shown = m_ownTown.Frame(GetCurrentState());
        if (map == nullptr || shown < kTownSettleFrames || frame % kTownDrawEvery != 0 || !CanStart(*map))
            return;
        m_frames.before = ReadFrame(kTownFrameWidth, kTownFrameHeight);
        Start(*map);
        m_frames.started = true;
    }

protected:
    virtual bool CanStart(game::CGameMap& /*map*/) { return true; }
    virtual void Start(game::CGameMap& map) = 0;
    virtual void Shown() {}

private:
    TownFrames& m_frames;
    OwnTownWatch m_ownTown;
    int m_shown = 0;
    int m_frame = 0;  // the host's refresh, counted from 0
};

// A headless run of the game made by `make` in this process, with a user
// folder of its own, for kTownFrames refreshes, its last frame kept at
// `shot`; the program's exit code.
template <typename Make>
int RunOverOwnTown(const std::string& shot, Make make) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string frameCount = std::to_string(kTownFrames);
    const std::string every = std::to_string(kTownDrawEvery);
    const std::string size = std::to_string(kTownFrameWidth) + "x" + std::to_string(kTownFrameHeight);
    return RunInProcess(
        {"--headless", "--frames", frameCount.c_str(), "--draw-every", every.c_str(), "--size", size.c_str(),
         "--screenshot", shot.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
        [&make] { return WithServices(make()); });
}

}  // namespace larktest
