#include "master_libs/Kesto/Application.h"

namespace kesto {

void TimeStep::Set(std::uint32_t ms) {
    millis = ms;
    millisF = static_cast<float>(ms);
    seconds = millisF * 0.001f;
    invMillis = ms == 0 ? 1.0f : 1.0f / millisF;
}

std::uint32_t Application::AdvanceClock(std::uint64_t nowMillis) {
    std::uint32_t delta = 0;
    if (m_clockStarted && nowMillis > m_currentTime) {
        const std::uint64_t d = nowMillis - m_currentTime;
        delta = d > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(d);
    }
    m_clockStarted = true;
    m_currentTime = nowMillis;
    m_currentTimeF = static_cast<float>(nowMillis);
    return delta;
}

}  // namespace kesto
