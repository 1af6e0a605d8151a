#pragma once
// GameSessionFlags: the three bytes the game keeps for one run about its
// content reload. Byte 0 asks for the reload: while it is set the game's
// update reloads the data instead of running. Byte 1 is the loading state's:
// while set, a loading of the own town reloads the data first. Byte 2 holds
// the new-content popup until the town shows it. Reset and the reload clear
// the first two; the reload sets the third.

#include <cstdint>

namespace game {

class GameSessionFlags {
public:
    void Reset() { m_bytes[0] = m_bytes[1] = m_bytes[2] = 0; }

    bool IsReloadRequested() const { return m_bytes[0] != 0; }
    void RequestReload() { m_bytes[0] = 1; }
    void ClearReloadRequest() { m_bytes[0] = 0; }

    bool IsLoadingReloadSet() const { return m_bytes[1] != 0; }
    void SetLoadingReload(bool set) { m_bytes[1] = set ? 1 : 0; }

    bool IsNewContentPending() const { return m_bytes[2] != 0; }
    void SetNewContentPending(bool pending) { m_bytes[2] = pending ? 1 : 0; }

    // What the data reload does to them: (0, 0, 1).
    void OnDataReloaded() {
        m_bytes[0] = m_bytes[1] = 0;
        m_bytes[2] = 1;
    }

private:
    std::uint8_t m_bytes[3] = {0, 0, 0};
};

}  // namespace game
