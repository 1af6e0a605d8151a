#pragma once
// GS_Connection: the connecting screen while another player's town is
// fetched. Pushed on the game's machine by the world map (a friend's or the
// random friend's island) and by the town (a random cached friend). Its
// first resume asks the session's online manager for the town into a fresh
// online save; the answer pushes the loading of that town ("online", or
// "dream" for the dream island's online town), a save without a town record
// goes straight back to the world map. A failure, a suspend while waiting
// or a fetch that outlasts the time limit turns it failed: after 3000 ms of
// frames it loads the world map. A fetch still pending when the state goes
// is cancelled, and a late answer is dropped.

#include <cstdint>
#include <memory>
#include <string>

#include "game/states/GameState.h"

class COSPSaveGameEntity;

namespace kesto::Pellis {
class Sprite;
}

namespace game {

class TravelBalloons;

class GS_Connection : public GameState {
public:
    enum Status : std::int32_t { kNotStarted = 0, kRequestSent = 1, kFailed = 2 };

    static constexpr std::int32_t kFailedWaitMillis = 3000;
    // How long a fetch may stay unanswered, in milliseconds of frames.
    static constexpr std::int32_t kDefaultTimeLimitMillis = 30000;
    // The friend id of the dream island's online town.
    static constexpr const char* kDreamTownId = "OVDreamLand_12022012";

    // Nothing is asked before the first resume.
    GS_Connection(std::string friendId, bool dream, std::int32_t timeLimitMillis = kDefaultTimeLimitMillis);
    // Cancels a pending fetch; drops the background's use.
    ~GS_Connection() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override;

    void OnSaveGameReceived();
    void OnConnectionFailed();

    Status GetStatus() const { return m_status; }
    std::int32_t GetFailedTime() const { return m_failedTime; }
    bool IsRequestPending() const { return m_requestPending; }
    bool IsDream() const { return m_dream; }
    const std::string& GetFriendId() const { return m_friendId; }
    const std::shared_ptr<COSPSaveGameEntity>& GetSaveGame() const { return m_saveGame; }
    const TravelBalloons* GetBalloons() const { return m_balloons.get(); }

private:
    void PushLoading(const std::string& mapName, std::int32_t mode, bool withSave);
    void Fail();

    Status m_status = kNotStarted;
    std::int32_t m_failedTime = 0;
    std::int32_t m_pendingTime = 0;
    std::int32_t m_timeLimit;
    std::shared_ptr<COSPSaveGameEntity> m_saveGame;
    std::string m_friendId;
    bool m_dream;
    kesto::Pellis::Sprite* m_background = nullptr;
    // Made at the first resume, on the screen of the session.
    std::unique_ptr<TravelBalloons> m_balloons;
    bool m_requestPending = false;
    int m_ticket = 0;
    // Shared with the fetch's callbacks: false once this state has gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game
