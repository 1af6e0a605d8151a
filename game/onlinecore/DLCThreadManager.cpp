#include "game/onlinecore/DLCThreadManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/PackDownload.h"
#include "game/onlinecore/PackManager.h"
#include "webtools/VonderFileDownload.h"

namespace game {
namespace DLC {

namespace {

constexpr int kErrorNoSpace = 49966;

// How far apart two game times lie, whichever is later.
std::uint32_t Distance(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

std::shared_ptr<DLCThreadManager>& DLCThreadManager::GetShared() {
    static std::shared_ptr<DLCThreadManager> worker;
    return worker;
}

std::shared_ptr<DLCThreadManager> DLCThreadManager::Create(PackWorkerHooks hooks) {
    GetShared() = std::make_shared<DLCThreadManager>(std::move(hooks));
    return GetShared();
}

DLCThreadManager::DLCThreadManager(PackWorkerHooks hooks)
    : m_hooks(std::move(hooks)), m_downloader(std::make_unique<DownloadManager>(*this, m_hooks.contentUrl)) {
    m_lastListCheck = PackManager::NowSeconds() - kListInterval;
    m_lastFailedAttempt = PackManager::NowSeconds() - kRetryInterval;
}

DLCThreadManager::~DLCThreadManager() = default;

bool DLCThreadManager::Start(IPackJobRunner& runner) {
    const std::shared_ptr<DLCThreadManager> worker = GetShared();
    return worker != nullptr && worker->StartRun(runner);
}

bool DLCThreadManager::StartRun(IPackJobRunner& runner) {
    bool idle = false;
    if (!m_running.compare_exchange_strong(idle, true)) return false;
    const bool finished = m_finished.exchange(false);
    m_stopRequested = false;
    if (runner.Launch(*this)) return true;
    // Nothing runs: the worker stays as it was.
    m_finished = finished;
    m_running = false;
    return false;
}

void DLCThreadManager::MarkFinished() {
    m_finished = true;
    m_running = false;
}

void DLCThreadManager::Post(const PackWorkerMessage& message) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.size() >= kMaxMessages) m_messages.pop_front();
    m_messages.push_back(message);
}

bool DLCThreadManager::TakeMessage(PackWorkerMessage& message) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.empty()) return false;
    message = m_messages.front();
    m_messages.pop_front();
    return true;
}

std::size_t DLCThreadManager::GetMessageCount() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

std::uint32_t DLCThreadManager::GameTime() const {
    PackManager* packs = PackManager::GetInstance();
    return packs != nullptr ? packs->Host().GetGameTime() : 0;
}

bool DLCThreadManager::IsNetworkReachable() const {
    return !m_hooks.isNetworkReachable || m_hooks.isNetworkReachable();
}

void DLCThreadManager::RequestStop() {
    {
        // Under the pause's lock, so a pause about to begin sees the flag.
        const std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    if (m_hooks.wake) m_hooks.wake();
}

void DLCThreadManager::Sleep(int millis) {
    if (m_hooks.sleep) {
        m_hooks.sleep(millis, [this] { return m_stopRequested.load(); });
        return;
    }
    // Quitting the game waits for the run's end: a stop does not wait out the pause.
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(millis), [this] { return m_stopRequested.load(); });
}

bool DLCThreadManager::Enqueue(const Pack& pack) {
    if (std::any_of(m_queue.begin(), m_queue.end(), [&pack](const Queued& q) { return q.name == pack.name; }))
        return false;
    m_queue.push_back(Queued{pack.id, pack.name});
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const Queued& a, const Queued& b) { return a.id < b.id; });
    return true;
}

void DLCThreadManager::PostQueueLength() {
    Post(PackWorkerMessage{DownloadManager::kMessageListHandled, static_cast<std::int32_t>(m_queue.size())});
}

void DLCThreadManager::StartInterruptionTimer() {
    PackManager* packs = PackManager::GetInstance();
    if (packs == nullptr) return;
    packs->StartInterruptionTimer();
    packs->SendPackTiming(kPackTimingInterrupted, packs->GetDownloadRunStart());
}

void DLCThreadManager::Run() {
    // A sleep that steps with the frames starts the first turn at one.
    Sleep(0);
    if (PackManager* packs = PackManager::GetInstance()) {
        const std::vector<Pack> incomplete = packs->GetIncompletePacks();
        if (!incomplete.empty() && packs->GetDownloadRunStart() == 0)
            packs->SetDownloadRunStart(PackManager::NowMillis());
        for (const Pack& pack : incomplete) {
            // Past its end date a pack is not fetched, as the list's handling has it.
            if (IsDateReached(Pack::Today(), pack.endDate)) continue;
            Enqueue(pack);
            packs->SetQueuedAt(pack.name, GameTime());
            packs->SendPackStatus(0, pack.name, 0, kPackStatusQueued, 0);
        }
    }
    bool pending = false;
    while (!m_stopRequested) {
        Turn(pending);
        if (m_hooks.gameExists && !m_hooks.gameExists()) m_stopRequested = true;
    }
    // The shared file download goes with the run, on this thread: its
    // connection ends before the process (and TLS) does. A next run makes it anew.
    if (m_hooks.releaseDownloadAtEnd) OVVonderFileDownloadMgr::ResetInstance();
    if (m_hooks.ended) m_hooks.ended();
    MarkFinished();
}

void DLCThreadManager::Turn(bool& pending) {
    PackManager* packs = PackManager::GetInstance();
    if (packs != nullptr && packs->IsRestartPending()) {
        packs->ClearRestartPending();
        pending = true;
    }
    m_downloader->Update();
    if (m_downloader->IsBusy()) {
        Sleep(1);
        return;
    }
    Sleep(m_hooks.idleMillis);
    // The waits between polls and retries count real seconds.
    const std::uint32_t now = PackManager::NowSeconds();
    const std::uint32_t lastFailed =
        packs != nullptr ? std::max(m_lastFailedAttempt, packs->GetLastFailedAttempt()) : m_lastFailedAttempt;
    if (Distance(now, lastFailed) <= kRetryInterval || packs == nullptr) return;
    if (!m_queue.empty()) {
        TryHeadPack(now, pending);
        return;
    }
    if (Distance(now, m_lastListCheck) > kListInterval) {
        m_downloader->RequestListHeader();
        m_lastListCheck = now;
    }
    if (pending && packs->AreAllPacksComplete()) {
        Post(PackWorkerMessage{7, 0});
        pending = false;
        packs->ClearRestartPending();
    }
}

void DLCThreadManager::TryHeadPack(std::uint32_t now, bool& pending) {
    PackManager& packs = *PackManager::GetInstance();
    Pack head;
    if (!packs.FindPack(m_queue.front().name, head)) {
        m_queue.pop_front();
        return;
    }
    // The whole pack, and for a packed one what it unpacks to (its header's
    // size once its first bytes are there, else as much again).
    std::uint64_t needed = head.size;
    if (head.packed != 0) {
        std::uint64_t unpacked = 0;
        needed += ReadUnpackedSize(packs.Installer().GetDownloadPath(head), unpacked) ? unpacked : head.size;
    }
    if (m_hooks.hasFreeSpace && !m_hooks.hasFreeSpace(needed)) {
        packs.SendPackStatus(kErrorNoSpace, head.name, 0, kPackStatusFailed, 0);
        Post(PackWorkerMessage{6, 0});
        m_lastFailedAttempt = now;
        StartInterruptionTimer();
        return;
    }
    const bool loadable = head.IsLoadable();
    m_downloader->RequestPackChunk(head.name);
    if (!loadable) pending = true;
    m_queue.pop_front();
    PostQueueLength();
    if (packs.IsInterruptionTimerRunning()) {
        packs.SendPackTiming(kPackTimingContinued, packs.GetInterruptionStart());
        packs.StopInterruptionTimer();
    }
}

}  // namespace DLC
}  // namespace game
