#include "game/onlinecore/SessionTrackingMgr.h"

#include <cmath>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace game {
namespace common {

namespace {

std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(kesto::SystemImpl::CurrentTimeMillis());
}

// 200 years: a start the wall clock gave, or a session's seconds of play,
// never lies this far past the clock, however far the clock was set back
// since (a clock reset to 1970 included).
constexpr double kFarSeconds = 200.0 * 365.25 * 24 * 3600;

// What the writer stores for a session: a start of the wall clock, and
// seconds played, 0 or more and finite.
bool IsSessionTheGameWrites(const TrackingSession& session, std::uint64_t nowMs) {
    const double farMs = static_cast<double>(nowMs) + kFarSeconds * 1000.0;
    return static_cast<double>(session.GetStartTimeMs()) <= farMs && std::isfinite(session.GetTime()) &&
           session.GetTime() >= 0.0f && session.GetTime() <= kFarSeconds;
}

}  // namespace

TrackingSession::TrackingSession() : TrackingSession("_uninitialized_") {}

TrackingSession::TrackingSession(const std::string& name) : m_name(name), m_startTimeMs(NowMs()) {}

void TrackingSession::Start() {
    m_time = 0.0f;
    m_startTimeMs = NowMs();
}

bool TrackingSession::Load(kesto::stream::ByteReader& reader) {
    return reader.Text16(m_name) && reader.U64(m_startTimeMs) && reader.F32(m_time);
}

SessionTrackingMgr::SessionTrackingMgr(std::uint32_t gameTime) {
    if (s_lastPlaytimeMark == 0) s_lastPlaytimeMark = gameTime;
    if (s_sessionStartTime == 0) s_sessionStartTime = gameTime;
}

SessionTrackingMgr::~SessionTrackingMgr() = default;

TrackingSession* SessionTrackingMgr::FindSession(const std::string& name) const {
    auto found = m_sessions.find(name);
    return found != m_sessions.end() ? found->second.get() : nullptr;
}

TrackingSession* SessionTrackingMgr::GetOrCreateSession(const std::string& name) {
    std::unique_ptr<TrackingSession>& slot = m_sessions[name];
    if (slot == nullptr) slot = std::make_unique<TrackingSession>(name);
    return slot.get();
}

void SessionTrackingMgr::Save(std::vector<std::uint8_t>& out) const {
    kesto::stream::ByteWriter writer(out);
    writer.I32(static_cast<std::int32_t>(m_sessions.size()));
    for (const auto& [name, session] : m_sessions) {
        writer.Text16(name);
        writer.U64(session->m_startTimeMs);
        writer.F32(session->m_time);
    }
    writer.U32(s_launchCount);
    writer.U32(s_sessionStartTime);
    writer.U32(s_lastPlaytimeMark);
    writer.U32(s_resumeCount);
}

bool SessionTrackingMgr::Load(const void* data, std::size_t size, std::uint32_t gameTime) {
    kesto::stream::ByteReader reader(data, size);
    return Load(reader, gameTime);
}

bool SessionTrackingMgr::Load(kesto::stream::ByteReader& reader, std::uint32_t gameTime) {
    std::int32_t count = 0;
    if (!reader.I32(count)) return false;
    // Each session takes at least 14 bytes: a count beyond the bytes is damage.
    if (count > 0 && !reader.CanHold(static_cast<std::uint64_t>(count), 14)) return false;
    std::vector<std::unique_ptr<TrackingSession>> loaded;
    for (std::int32_t i = 0; i < count; ++i) {
        auto session = std::make_unique<TrackingSession>();
        if (!session->Load(reader) || !IsSessionTheGameWrites(*session, NowMs())) return false;
        loaded.push_back(std::move(session));
    }
    std::uint32_t launchCount = 0;
    if (!reader.U32(launchCount)) return false;
    // Older files end after the launch count or a later counter, never inside
    // one, and nothing follows the resume count: other lengths are damage
    // (a cut, or a count whose sessions were then read as counters).
    std::uint32_t counters[3] = {gameTime, gameTime, s_resumeCount};
    for (std::uint32_t& counter : counters) {
        if (reader.Remaining() == 0) break;
        if (!reader.U32(counter)) return false;
    }
    if (reader.Remaining() != 0) return false;
    for (auto& session : loaded) {
        std::unique_ptr<TrackingSession>& slot = m_sessions[session->m_name];
        if (slot == nullptr) slot = std::move(session);
    }
    s_launchCount = launchCount;
    s_sessionStartTime = counters[0];
    s_lastPlaytimeMark = counters[1];
    s_resumeCount = counters[2];
    return true;
}

std::uint32_t SessionTrackingMgr::GetMinutesSinceStart(std::uint32_t gameTime) {
    if (s_sessionStartTime == 0) return 0;
    const std::int32_t d = static_cast<std::int32_t>(gameTime - s_sessionStartTime);
    std::int32_t minutes = d / 60;
    if (d == 0) ++minutes;
    if (d % 60 != 0) ++minutes;
    return static_cast<std::uint32_t>(minutes);
}

std::uint32_t SessionTrackingMgr::GetPlaytimeSinceLastCall(std::uint32_t gameTime) {
    const std::uint32_t last = s_lastPlaytimeMark;
    s_lastPlaytimeMark = gameTime;
    if (last < s_sessionStartTime) return s_sessionStartTime - last;
    return gameTime - last;
}

void SessionTrackingMgr::ResetForTests() {
    s_launchCount = 0;
    s_sessionStartTime = 0;
    s_lastPlaytimeMark = 0;
    s_resumeCount = 0;
}

}  // namespace common
}  // namespace game
