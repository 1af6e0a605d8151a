#include "webtools/OvWebTools.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/device/DeviceInfo.h"
#include "webtools/ErrorCodes.h"
#include "webtools/Log.h"
#include "webtools/WebToolsCore.h"

namespace ovwebtools {

namespace {

std::mutex g_settingsMutex;
std::string g_caFile;               // under g_settingsMutex
std::string g_gameVersion = "1.0";  // under g_settingsMutex

// The workers of a task group: take the best queued request, run it, hand
// the result to the pump; a worker beyond the started ones ends after its
// idle time.
void WorkerMain(void* groupPointer, void* workerPointer) {
    auto* group = static_cast<TaskGroup*>(groupPointer);
    auto* worker = static_cast<Worker*>(workerPointer);
    InstanceCore& instance = *group->instance;
    std::unique_lock<std::mutex> lock(instance.mutex);
    while (!group->stopping) {
        if (group->queue.empty()) {
            if (group->endIdle) break;
            const bool mayEnd = worker->index >= static_cast<std::size_t>(group->settings.startedWorkers) &&
                                group->settings.idleExitMs > 0;
            ++group->idle;
            if (mayEnd) {
                const bool woken = group->wake.wait_for(
                    lock, std::chrono::milliseconds(group->settings.idleExitMs),
                    [group] { return group->stopping || group->endIdle || !group->queue.empty(); });
                --group->idle;
                if (!woken) break;
            } else {
                group->wake.wait(
                    lock, [group] { return group->stopping || group->endIdle || !group->queue.empty(); });
                --group->idle;
            }
            continue;
        }
        std::shared_ptr<ConnectionCore> connection = std::move(group->queue.front());
        group->queue.erase(group->queue.begin());
        connection->queued = false;
        connection->taken = true;
        std::shared_ptr<RequestCore> request = connection->request;
        const std::string userAgent = instance.userAgent;
        // The libcurl handles come with the first transfer, so a queued
        // request costs little.
        const bool handles = MakeCurlHandles(*connection);
        lock.unlock();
        TransferResult result;
        if (handles)
            result = RunTransfer(*connection, *request, userAgent);
        else
            result.error = kErrorNoMemory;
        lock.lock();
        connection->taken = false;
        connection->finished = true;
        // The answer is in: the next pump hands it out. An owner's pump runs
        // on the counted clock's own frames, so the ticket can go now; the
        // instance's own update thread publishes it at any time, so there
        // the ticket goes only once the pump has made it visible.
        if (!instance.settings.ownUpdateThread) connection->inFlight.End();
        connection->pending = std::move(result);
        instance.updateRequested = true;
        instance.updateWake.notify_all();
    }
    worker->exited = true;
}

void UpdateMain(void* instancePointer, void*) {
    auto* instance = static_cast<InstanceCore*>(instancePointer);
    std::unique_lock<std::mutex> lock(instance->mutex);
    while (!instance->stopping) {
        instance->updateWake.wait_for(lock, std::chrono::milliseconds(instance->settings.updatePeriodMs),
                                      [instance] { return instance->stopping || instance->updateRequested; });
        if (instance->stopping) break;
        instance->updateRequested = false;
        PumpOutput output;
        instance->Pump(output);
        // Ended workers returned from their entry; joining them needs no lock.
        lock.unlock();
        output.Deliver();
        output.ended.clear();
        lock.lock();
    }
}

std::string MakeUserAgent(const OvWebTools::CreationSettings& s) {
    return s.appName + "/" + s.appVersion + " (" + s.platform + " " + s.osVersion + "; " + s.deviceModel +
           ")";
}

}  // namespace

void SetCAFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_caFile = path;
}

std::string GetCAFile() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_caFile;
}

void OvWebTools::SetGameVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_gameVersion = version;
}

OvWebTools::CreationSettings::CreationSettings()
    : ownUpdateThread(true),
      updatePeriodMs(100),
      threadPriority(1),
      appName("Larkhollow"),
      platform("Linux"),
      inFlight(nullptr) {
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        appVersion = g_gameVersion;
    }
    platform::LinuxDeviceInfo device;
    osVersion = device.GetSystemVersion();
    deviceModel = device.GetMachineModel();
}

// ---- the instance core ----

InstanceCore::~InstanceCore() {
    Stop();
}

std::int64_t InstanceCore::Now() const {
    if (settings.clock) return settings.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TaskGroup* InstanceCore::AddGroup(const std::string& name, const TaskGroupSettings& groupSettings) {
    auto group = std::make_unique<TaskGroup>();
    group->instance = this;
    group->name = name;
    group->settings = groupSettings;
    group->settings.maxWorkers = std::max(1, group->settings.maxWorkers);
    group->settings.startedWorkers =
        std::clamp(group->settings.startedWorkers, 0, group->settings.maxWorkers);
    TaskGroup* made = group.get();
    groups[name] = std::move(group);
    for (int i = 0; i < made->settings.startedWorkers; ++i)
        if (!StartWorker(*made)) return nullptr;
    return made;
}

bool InstanceCore::StartWorker(TaskGroup& group) {
    auto worker = std::make_unique<Worker>();
    worker->group = &group;
    worker->index = group.workers.size();
    worker->thread =
        std::make_unique<Thread>(&WorkerMain, &group, worker.get(), (group.name + " worker").c_str());
    worker->thread->Start(group.settings.workerPriority);
    if (worker->thread->GetState() == Thread::kFailed) {
        Log(kLogMajor, "A worker of task group %s could not start", group.name.c_str());
        return false;
    }
    group.workers.push_back(std::move(worker));
    return true;
}

std::uint32_t InstanceCore::Enqueue(const std::shared_ptr<ConnectionCore>& connection) {
    const auto found = groups.find(connection->settings.taskGroup);
    if (found == groups.end()) {
        Log(kLogMinor, "No task group %s", connection->settings.taskGroup.c_str());
        return kErrorBadArgument;
    }
    TaskGroup& group = *found->second;
    if (group.queue.size() >= static_cast<std::size_t>(std::max(0, group.settings.queueCapacity)))
        return kErrorWrongState;
    connection->queued = true;
    connection->enqueuedAt = Now();
    connection->sequence = nextSequence++;
    // Highest priority first, first in first out within one.
    const auto at = std::find_if(group.queue.begin(), group.queue.end(), [&connection](const auto& other) {
        return other->settings.priority < connection->settings.priority;
    });
    group.queue.insert(at, connection);
    std::size_t live = 0;
    for (const auto& worker : group.workers)
        if (!worker->exited) ++live;
    if (group.queue.size() > static_cast<std::size_t>(group.idle) &&
        live < static_cast<std::size_t>(group.settings.maxWorkers))
        StartWorker(group);
    group.wake.notify_one();
    return kOk;
}

void PumpOutput::Deliver() {
    for (const auto& connection : notices) {
        if (connection->settings.onEnded) connection->settings.onEnded(UrlConnection(connection));
    }
    notices.clear();
    answered.clear();
}

void InstanceCore::EndInError(ConnectionCore& connection, std::uint32_t error) {
    connection.inFlight.End();
    connection.ended = true;
    connection.state = UrlConnection::kStateError;
    connection.lastError = error;
    connection.request.reset();
    connection.hasResponse = false;
}

void InstanceCore::Pump(PumpOutput& output) {
    const std::int64_t now = Now();
    for (auto& entry : groups) {
        TaskGroup& group = *entry.second;
        for (auto it = group.queue.begin(); it != group.queue.end();) {
            ConnectionCore& connection = **it;
            const int limit = connection.settings.queueTimeoutMs;
            if (limit > 0 && now - connection.enqueuedAt >= limit) {
                connection.queued = false;
                EndInError(connection, kErrorQueueTimeout);
                it = group.queue.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = group.workers.begin(); it != group.workers.end();) {
            if ((*it)->exited) {
                output.ended.push_back(std::move(*it));
                it = group.workers.erase(it);
            } else {
                ++it;
            }
        }
        for (std::size_t i = 0; i < group.workers.size(); ++i) group.workers[i]->index = i;
    }
    for (auto it = connections.begin(); it != connections.end();) {
        std::shared_ptr<ConnectionCore> connection = it->lock();
        if (!connection) {
            it = connections.erase(it);
            continue;
        }
        ++it;
        if (connection->finished) {
            connection->finished = false;
            // Given back once its notice is delivered (Deliver).
            output.answered.push_back(std::move(connection->inFlight));
            TransferResult result = std::move(connection->pending);
            connection->pending = TransferResult();
            if (connection->cancel.load()) result.error = kErrorCancelled;
            connection->brokenStatus = result.error != kOk ? result.brokenStatus : 0;
            connection->brokenBodyBytes = result.error != kOk ? result.brokenBodyBytes : 0;
            if (result.error != kOk) {
                EndInError(*connection, result.error);
            } else {
                connection->state = UrlConnection::kStateReady;
                connection->lastError = kOk;
                connection->request.reset();
                connection->response = std::move(result);
                connection->hasResponse = true;
                connection->ended = true;
            }
        } else if (connection->taken && connection->state == UrlConnection::kStateAttached) {
            connection->state = UrlConnection::kStateRunning;
        }
        if (connection->ended) {
            connection->ended = false;
            output.notices.push_back(connection);
        }
    }
}

void InstanceCore::CancelAll() {
    for (auto& entry : groups) {
        for (auto& connection : entry.second->queue) {
            connection->queued = false;
            connection->cancel = true;
            EndInError(*connection, kErrorCancelled);
        }
        entry.second->queue.clear();
    }
    for (const auto& weak : connections) {
        std::shared_ptr<ConnectionCore> connection = weak.lock();
        if (connection && connection->taken) {
            connection->cancel = true;
            WakeTransfer(*connection);
        }
    }
}

bool InstanceCore::AnyBusy() const {
    for (const auto& entry : groups)
        if (!entry.second->queue.empty()) return true;
    for (const auto& weak : connections) {
        std::shared_ptr<ConnectionCore> connection = weak.lock();
        if (connection && (connection->taken || connection->finished)) return true;
    }
    return false;
}

void InstanceCore::Stop() {
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        CancelAll();
        stopping = true;
        updateWake.notify_all();
        for (auto& entry : groups) {
            entry.second->stopping = true;
            entry.second->wake.notify_all();
            for (auto& worker : entry.second->workers) workers.push_back(std::move(worker));
            entry.second->workers.clear();
        }
    }
    if (updateThread) updateThread->Join();
    // Each worker ends after its transfer, which the cancel cut short.
    workers.clear();
    PumpOutput output;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Pump(output);
    }
    output.Deliver();
}

// ---- the handle ----

OvWebTools::~OvWebTools() {
    Drop();
}

OvWebTools::OvWebTools(const OvWebTools& other) : m_core(other.m_core) {
    if (m_core) ++m_core->handles;
}

OvWebTools& OvWebTools::operator=(const OvWebTools& other) {
    if (m_core == other.m_core) return *this;
    Drop();
    m_core = other.m_core;
    if (m_core) ++m_core->handles;
    return *this;
}

void OvWebTools::Drop() {
    if (!m_core) return;
    // The last handle stops the threads; the core goes with the last
    // connection or request that still names it.
    if (--m_core->handles == 0) m_core->Stop();
    m_core.reset();
}

std::uint32_t OvWebTools::Initialize(const CreationSettings& settings) {
    if (m_core) return kErrorWrongState;
    auto core = std::make_shared<InstanceCore>();
    core->settings = settings;
    core->settings.updatePeriodMs = std::max(1, core->settings.updatePeriodMs);
    core->userAgent = MakeUserAgent(settings);
    {
        std::lock_guard<std::mutex> lock(core->mutex);
        if (core->AddGroup(kDefaultTaskGroup, settings.defaultTaskGroup) == nullptr) {
            core->stopping = true;
            return kErrorNoMemory;
        }
    }
    if (settings.ownUpdateThread) {
        core->updateThread = std::make_unique<Thread>(&UpdateMain, core.get(), nullptr, "OvWebTools Update");
        core->updateThread->Start(settings.threadPriority);
        if (core->updateThread->GetState() == Thread::kFailed) return kErrorNoMemory;
    }
    m_core = std::move(core);
    return kOk;
}

std::uint32_t OvWebTools::AddTaskGroup(const std::string& name, const TaskGroupSettings& settings) {
    if (!m_core) return kErrorInvalidHandle;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (m_core->groups.count(name) != 0) return kErrorWrongState;
    return m_core->AddGroup(name, settings) != nullptr ? kOk : kErrorNoMemory;
}

std::uint32_t OvWebTools::Update() {
    if (!m_core) return kErrorInvalidHandle;
    PumpOutput output;
    {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->Pump(output);
    }
    output.Deliver();
    return kOk;
}

std::uint32_t OvWebTools::CancelAll() {
    if (!m_core) return kErrorInvalidHandle;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->CancelAll();
    return kOk;
}

void OvWebTools::RequestStop() {
    if (!m_core) return;
    std::lock_guard<std::mutex> lock(m_core->mutex);
    for (auto& entry : m_core->groups) {
        entry.second->endIdle = true;
        entry.second->wake.notify_all();
    }
}

std::uint32_t OvWebTools::Shutdown() {
    if (!m_core) return kErrorInvalidHandle;
    if (m_core->handles.load() > 1) return kErrorWrongState;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->CancelAll();
    }
    // The cancelled transfers wind down; their results are published.
    while (std::chrono::steady_clock::now() < until) {
        PumpOutput output;
        std::unique_lock<std::mutex> lock(m_core->mutex);
        m_core->Pump(output);
        const bool busy = m_core->AnyBusy();
        if (busy) m_core->updateWake.wait_for(lock, std::chrono::milliseconds(5));
        lock.unlock();
        output.Deliver();
        if (!busy) break;
    }
    Drop();
    return kOk;
}

UrlConnection OvWebTools::CreateUrlConnection(const UrlConnection::CreationSettings& settings) {
    if (!m_core) return UrlConnection();
    auto connection = std::make_shared<ConnectionCore>(m_core, settings);
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->connections.push_back(connection);
    return UrlConnection(std::move(connection));
}

UrlRequest OvWebTools::CreateUrlRequest() {
    if (!m_core) return UrlRequest();
    return UrlRequest(std::make_shared<RequestCore>());
}

}  // namespace ovwebtools
