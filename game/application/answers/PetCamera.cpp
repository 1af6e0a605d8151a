/*
 * Reaches the camera through optional hooks, testing each before its call; a request to open is
 * dropped while a view is already open.
 */
#include "game/application/answers/PetCamera.h"

#include <cstdint>
#include <vector>

#include "game/application/Game.h"

bool GamePetCamera::HasCamera() const {
    // -1 means not asked yet. An unset hook is stored as 0 as well, so the hook has to be set
    // before the first question.
    if (m_hasCamera < 0) m_hasCamera = m_services.hasCamera && m_services.hasCamera() ? 1 : 0;
    return m_hasCamera == 1;
}

void GamePetCamera::Open(const std::vector<std::uint8_t>& overlay) {
    if (HasCamera() && !IsOpen() && m_services.openCameraView) m_services.openCameraView(overlay);
}

bool GamePetCamera::IsOpen() const {
    return m_services.isCameraViewOpen && m_services.isCameraViewOpen();
}
