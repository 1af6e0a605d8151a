#pragma once
// GS_BalloonTravel: the one-second travel screen on the way from the world
// map to a shipped sample town (the dream island, the five made-up
// neighbours): the clouds-and-bridge picture, the travelling balloon and the
// connecting text. Once a second of frame time has passed it pushes the
// loading of the town (once), which takes over. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/states/GameState.h"

namespace kesto::Pellis {
class Sprite;
}

namespace game {

class TravelBalloons;

class GS_BalloonTravel : public GameState {
public:
    static constexpr const char* kDefaultMap = "dreamland";
    // Frame time shown before the loading is pushed (more than this).
    static constexpr std::int32_t kShowMillis = 999;

    // `mapName` is loaded afterwards; an empty one loads "dreamland".
    explicit GS_BalloonTravel(std::string mapName);
    // Gives up its use of the background.
    ~GS_BalloonTravel() override;

    void ResumeState() override;
    void SuspendState() override {}
    void UpdateState() override;
    void RenderState() override;

    const std::string& GetMapName() const { return m_mapName; }
    std::int32_t GetElapsed() const { return m_elapsed; }
    const TravelBalloons* GetBalloons() const { return m_balloons.get(); }

private:
    std::int32_t m_elapsed = 0;
    kesto::Pellis::Sprite* m_background = nullptr;
    // Made at the first resume, on the screen of the session.
    std::unique_ptr<TravelBalloons> m_balloons;
    std::string m_mapName;
    bool m_loadingPushed = false;
};

}  // namespace game
