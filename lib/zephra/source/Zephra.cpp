#include "lib/zephra/source/Zephra.h"

#include <chrono>
#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "webtools/Codecs.h"

namespace zephra {

namespace {

constexpr const char* kServiceNames[kServiceCount] = {
    "",        "storage", "message", "feeds",   "leaderboard", "social", "asset",    "matchmaker",
    "lottery", "voice",   "auth",    "quorrel", "config",      "alert",  "schedule",
};

ovwebtools::Mutex& InstanceLock() {
    static ovwebtools::Mutex lock;
    return lock;
}
Zephra* g_instance = nullptr;
ClientSettings g_instanceSettings;

}  // namespace

Zephra::Zephra(ClientSettings settings) : m_settings(std::move(settings)) {
    SetLogThreshold(0);
    ovwebtools::OvWebTools::CreationSettings web;
    web.ownUpdateThread = false;  // the client's tick pumps it
    if (m_web.Initialize(web) != 0) Log(1, "the HTTP layer did not start");
    m_environment.web = m_web;
    m_environment.connection.caFile = m_settings.caFile;
    m_environment.connection.connectTimeoutMs = m_settings.connectTimeoutMs;
    m_environment.connection.noProgressTimeoutMs = m_settings.noProgressTimeoutMs;
    m_environment.connection.transferTimeoutMs = m_settings.transferTimeoutMs;
    m_environment.clockSeconds = m_settings.clockSeconds;

    PoolHooks hooks;
    hooks.runRequest = [this](ZephraRequest* request) { RunQueuedRequest(request); };
    hooks.runTask = [this](AsyncRequestImpl* task) { RunTask(task); };
    hooks.cancelAll = [this] { CancelAllRequests(); };
    m_pool = std::make_unique<ThreadManager>(std::move(hooks));

    if (m_settings.ownTickThread) {
        m_tickThread =
            std::make_unique<ovwebtools::Thread>(&Zephra::TickEntry, this, nullptr, "Zephra Update");
        m_tickThread->Start(2);
    }
}

Zephra::~Zephra() {
    Shutdown();
}

Zephra* Zephra::GetInstance() {
    InstanceLock().Lock();
    if (g_instance == nullptr) g_instance = new Zephra(g_instanceSettings);
    Zephra* client = g_instance;
    InstanceLock().Unlock();
    return client;
}

void Zephra::SetInstanceSettings(ClientSettings settings) {
    InstanceLock().Lock();
    g_instanceSettings = std::move(settings);
    InstanceLock().Unlock();
}

void Zephra::DestroyInstance() {
    InstanceLock().Lock();
    Zephra* client = std::exchange(g_instance, nullptr);
    InstanceLock().Unlock();
    delete client;
}

void Zephra::TickEntry(void* self, void*) {
    static_cast<Zephra*>(self)->TickLoop();
}

void Zephra::TickLoop() {
    std::unique_lock<std::mutex> lock(m_tickLock);
    while (!m_stopTicking) {
        lock.unlock();
        Update();
        lock.lock();
        m_tickWake.wait_for(lock, std::chrono::milliseconds(m_settings.tickMs),
                            [this] { return m_stopTicking; });
    }
}

bool Zephra::ClaimInitialization() {
    m_initLock.Lock();
    const bool claimed = !m_initializing && !m_shutDown;
    if (claimed) m_initializing = true;
    m_initLock.Unlock();
    return claimed;
}

void Zephra::EndInitialization() {
    m_initLock.Lock();
    m_initializing = false;
    m_initLock.Unlock();
}

int Zephra::Init(const std::string& clientId) {
    if (!ClaimInitialization()) return kInitializing;
    const int result = RunInit(clientId);
    EndInitialization();
    return result;
}

int Zephra::Initialize(const std::string& clientId, int asynchronous, OperationCallback callback,
                       void* callerData) {
    if (asynchronous != 1) {
        const int result = Init(clientId);
        if (callback != nullptr) callback(OpCodes::kInitialize, std::string(), result, callerData);
        return result;
    }
    if (!ClaimInitialization()) return kInitializing;
    Json::Value parameters(Json::objectValue);
    parameters["clientID"] = clientId;
    return QueueTask(OpCodes::kInitialize, std::move(parameters), nullptr, nullptr, callback, callerData);
}

int Zephra::RunInit(const std::string& clientId) {
    m_initLock.Lock();
    const bool done = m_initialized;
    const bool hasDeviceLogin = m_logins.count(BaseServiceManager::kDevice) != 0;
    m_initLock.Unlock();
    if (done) return 0;
    if (!hasDeviceLogin) {
        DeviceIdBytes id{};
        std::string password;
        if (!m_settings.identity || !m_settings.identity->RetrieveDeviceIdentity(id, password)) {
            Log(2, "no device identity: the client stays uninitialised");
            return kNotInitialized;
        }
        LoginCredentials_struct login;
        login.credentialType = BaseServiceManager::kDevice;
        ovwebtools::Base64Encode(id.data(), id.size(), login.userName, 0);
        login.password = password;
        m_initLock.Lock();
        m_logins[BaseServiceManager::kDevice] = login;
        m_initLock.Unlock();
    }
    m_initLock.Lock();
    m_clientId = clientId;
    m_initLock.Unlock();

    auto locator = std::make_unique<Quorrel>(
        clientId, m_settings.serverAddress, m_environment,
        [this](int type, std::string& text) { return GetCredentialDetails(type, 2, text); });
    Quorrel* quorrel = locator.get();
    SetServiceManager(kLocatorIndex, std::move(locator));
    std::string address;
    const int status = quorrel->GetServiceUrl("quorrel", address);
    if (status != 0 || quorrel->GetLocatorAddress().empty()) {
        Log(2, "initialisation failed: %d", status);
        DestroyManagers();
        return status != 0 ? status : kStatusNoAddress;
    }
    DeviceTexts device;
    GetDeviceInfo(device);
    m_initLock.Lock();
    m_initialized = true;
    m_deviceTexts = device;
    m_initLock.Unlock();
    Log(4, "initialised");
    return status;
}

bool Zephra::IsInitialized() {
    m_initLock.Lock();
    const bool initialized = m_initialized;
    m_initLock.Unlock();
    return initialized;
}

ovwebtools::Mutex& Zephra::GetServiceMutex(int serviceIndex) {
    return m_serviceLocks[serviceIndex];
}

const char* Zephra::GetServiceName(int serviceIndex) {
    return serviceIndex >= 0 && serviceIndex < kServiceCount ? kServiceNames[serviceIndex] : "";
}

void Zephra::Update() {
    m_web.Update();
    m_pool->Update();
    for (int index = 0; index < kServiceCount; ++index) {
        ovwebtools::Mutex& lock = GetServiceMutex(index);
        lock.Lock();
        BaseServiceManager* manager = m_managers[index].get();
        if (manager != nullptr && manager->NeedsLinkRefreshing()) {
            Json::Value parameters(Json::objectValue);
            parameters["serviceName"] = kServiceNames[index];
            QueueTask(Quorrel::kLocateCode, std::move(parameters), &m_located[index], nullptr,
                      &Zephra::OnServiceLocated, this);
            manager->ResetLinkRefresh();
        }
        if (manager != nullptr) manager->Update();
        lock.Unlock();
    }
}

void Zephra::OnServiceLocated(int operationCode, const std::string&, int result, void* callerData) {
    auto* client = static_cast<Zephra*>(callerData);
    if (result != 0 || operationCode == 0) return;
    for (int index = 1; index < kServiceCount; ++index) {
        if (index == kLocatorIndex || Quorrel::GetLocateCode(kServiceNames[index]) != operationCode) continue;
        ovwebtools::Mutex& lock = client->GetServiceMutex(index);
        lock.Lock();
        client->m_locatedLock.Lock();
        const std::string address = client->m_located[index];
        client->m_locatedLock.Unlock();
        if (client->m_managers[index] != nullptr && !address.empty()) {
            client->m_managers[index]->SetServiceUrl(address);
        }
        lock.Unlock();
    }
}

void Zephra::SetServiceManager(int serviceIndex, std::unique_ptr<BaseServiceManager> manager) {
    if (serviceIndex < 0 || serviceIndex >= kServiceCount) return;
    ovwebtools::Mutex& lock = GetServiceMutex(serviceIndex);
    lock.Lock();
    std::unique_ptr<BaseServiceManager> old = std::exchange(m_managers[serviceIndex], std::move(manager));
    lock.Unlock();
}

BaseServiceManager* Zephra::GetServiceManager(int serviceIndex) {
    if (serviceIndex < 0 || serviceIndex >= kServiceCount) return nullptr;
    ovwebtools::Mutex& lock = GetServiceMutex(serviceIndex);
    lock.Lock();
    BaseServiceManager* manager = m_managers[serviceIndex].get();
    lock.Unlock();
    return manager;
}

Quorrel* Zephra::GetQuorrel() {
    return static_cast<Quorrel*>(GetServiceManager(kLocatorIndex));
}

ServiceEnvironment Zephra::GetEnvironment() const {
    return m_environment;
}

void Zephra::DestroyManagers() {
    for (int index = 0; index < kServiceCount; ++index) SetServiceManager(index, nullptr);
}

int Zephra::QueueRequest(const ZephraRequest& request) {
    return m_pool->PushRequest(new ZephraRequest(request));
}

int Zephra::QueueTask(int operationCode, Json::Value parameters, std::string* text, std::int64_t* integer,
                      OperationCallback callback, void* callerData) {
    auto* task = new AsyncRequestImpl;
    task->operationCode = operationCode;
    task->parameters = std::move(parameters);
    task->outputText = text;
    task->outputInteger = integer;
    task->callback = callback;
    task->callerData = callerData;
    return m_pool->PushTask(task);
}

int Zephra::GetServiceUrl(const std::string& serviceName, std::string* address, bool asynchronous,
                          OperationCallback callback, void* callerData) {
    if (!IsInitialized()) return kNotInitialized;
    if (asynchronous) {
        Json::Value parameters(Json::objectValue);
        parameters["serviceName"] = serviceName;
        return QueueTask(Quorrel::kLocateCode, std::move(parameters), address, nullptr, callback, callerData);
    }
    Quorrel* quorrel = GetQuorrel();
    std::string located;
    const int status = quorrel != nullptr ? quorrel->GetServiceUrl(serviceName, located) : kNotInitialized;
    if (address != nullptr && status == 0) *address = located;
    return status;
}

int Zephra::GetServerTime(std::int64_t* time, bool asynchronous, OperationCallback callback,
                          void* callerData) {
    if (!IsInitialized()) return kNotInitialized;
    if (asynchronous)
        return QueueTask(Quorrel::kServerTimeCode, Json::Value(), nullptr, time, callback, callerData);
    Quorrel* quorrel = GetQuorrel();
    std::int64_t seconds = 0;
    const int status = quorrel != nullptr ? quorrel->GetServerTime(seconds) : kNotInitialized;
    if (time != nullptr && status != kStatusNoAddress && quorrel != nullptr) *time = seconds;
    return status;
}

int Zephra::GetCorvaleUrl(std::int64_t* time, bool asynchronous, OperationCallback callback,
                          void* callerData) {
    return GetServerTime(time, asynchronous, callback, callerData);
}

int Zephra::IsLoggedIn(int credentialType) {
    if (!IsInitialized()) return kNotInitialized;
    if (credentialType == BaseServiceManager::kDevice) return 0;
    m_initLock.Lock();
    const bool loggedIn = m_logins.count(credentialType) != 0;
    m_initLock.Unlock();
    return loggedIn ? 0 : kNotLoggedIn;
}

DeviceTexts Zephra::GetDeviceTexts() {
    m_initLock.Lock();
    const DeviceTexts texts = m_deviceTexts;
    m_initLock.Unlock();
    return texts;
}

int Zephra::GetCredentialDetails(int credentialType, int mode, std::string& out) {
    m_initLock.Lock();
    const bool initialized = m_initialized;
    const auto found = m_logins.find(credentialType);
    const bool loggedIn = found != m_logins.end();
    const LoginCredentials_struct login = loggedIn ? found->second : LoginCredentials_struct{};
    m_initLock.Unlock();
    if (!initialized) return kNotInitialized;
    if (!loggedIn) return kNotLoggedIn;
    const std::string name = BaseServiceManager::CredentialsToString(credentialType);
    switch (mode) {
        case 0:
            out = login.userName;
            break;
        case 1:
            out = login.password;
            break;
        case 2:
            out = name + ":" + login.userName;
            break;
        case 3:
            out = name;
            break;
        default:
            out = "ERROR";
            break;
    }
    return 0;
}

void Zephra::CancelAllRequests() {
    if (GetServiceManager(kLocatorIndex) != nullptr) m_pool->CancelServiceRequests(Quorrel::kServerTimeCode);
    for (int index = 0; index < kServiceCount; ++index) {
        ovwebtools::Mutex& lock = GetServiceMutex(index);
        lock.Lock();
        if (m_managers[index] != nullptr) m_managers[index]->CancelAllRequests(1);
        lock.Unlock();
    }
}

void Zephra::Shutdown() {
    m_initLock.Lock();
    const bool already = std::exchange(m_shutDown, true);
    m_initLock.Unlock();
    if (already) return;
    if (m_tickThread) {
        {
            std::lock_guard<std::mutex> lock(m_tickLock);
            m_stopTicking = true;
        }
        m_tickWake.notify_all();
        m_tickThread->Join();
        m_tickThread.reset();
    }
    // Every send from now on answers 606, so the pool's threads wind down.
    for (int index = 0; index < kServiceCount; ++index) {
        ovwebtools::Mutex& lock = GetServiceMutex(index);
        lock.Lock();
        if (m_managers[index] != nullptr) m_managers[index]->Close();
        lock.Unlock();
    }
    m_pool->CancelAllAndWait();
    m_pool.reset();
    DestroyManagers();
    m_initLock.Lock();
    m_initialized = false;
    m_initLock.Unlock();
    m_environment.web = ovwebtools::OvWebTools();
    m_web.Shutdown();
}

void Zephra::RunQueuedRequest(ZephraRequest* request) {
    request->SetAsynchronous(false);
    int result = kUnknownOperation;
    Quorrel* quorrel = IsInitialized() ? GetQuorrel() : nullptr;
    const int code = request->GetOperationCode();
    if ((code == Quorrel::kServerTimeCode || code == Quorrel::kLocateCode) && quorrel == nullptr) {
        result = kNotInitialized;
    } else if (code == Quorrel::kServerTimeCode) {
        std::int64_t time = 0;
        result = quorrel->GetServerTime(time, request);
        request->SetResponse(static_cast<std::int32_t>(time));
    } else if (code == Quorrel::kLocateCode) {
        std::string address;
        // A text name, and a signed credential type when there is one.
        if (request->ValidateMandatoryParam("serviceName", Json::stringValue) != 0 ||
            request->ValidateOptionalParam("accountType", Json::intValue) != 0) {
            result = ZephraRequest::kInvalidParameter;
        } else {
            const std::string name = request->GetParameter("serviceName").asString();
            const Json::Value type = request->GetParameter("accountType");
            result = type.isNull() ? quorrel->GetServiceUrl(name, address, request)
                                   : quorrel->GetServiceUrlForAccount(type.asInt(), name, address, request);
        }
        request->SetResponse(address);
    }
    request->SetResponseCode(result);
    request->TriggerCallback();
    delete request;
}

void Zephra::RunTask(AsyncRequestImpl* task) {
    int result = kUnknownOperation;
    const Json::Value& parameters = task->parameters;
    Quorrel* quorrel = IsInitialized() ? GetQuorrel() : nullptr;
    switch (task->operationCode) {
        case OpCodes::kInitialize:
            result = RunInit(parameters.isObject() && parameters["clientID"].isString()
                                 ? parameters["clientID"].asString()
                                 : std::string());
            EndInitialization();
            break;
        case Quorrel::kServerTimeCode: {
            std::int64_t time = 0;
            result = quorrel != nullptr ? quorrel->GetServerTime(time) : kNotInitialized;
            if (task->outputInteger != nullptr && result != kStatusNoAddress && quorrel != nullptr) {
                *task->outputInteger = time;
            }
            break;
        }
        case Quorrel::kLocateCode:
        case Quorrel::kLocateForAccountCode: {
            const std::string key = parameters.isObject() && parameters["serviceName"].isString()
                                        ? parameters["serviceName"].asString()
                                        : std::string();
            const bool forAccount = task->operationCode == Quorrel::kLocateForAccountCode;
            // The callback learns the service from the locate code.
            task->operationCode = Quorrel::GetLocateCode(key);
            std::string address;
            if (quorrel == nullptr) {
                result = kNotInitialized;
            } else if (forAccount) {
                const int type = parameters["accountType"].isInt() ? parameters["accountType"].asInt() : -1;
                result = quorrel->GetServiceUrlForAccount(type, key, address);
            } else {
                result = quorrel->GetServiceUrl(key, address);
            }
            if (task->outputText != nullptr && result == 0) {
                m_locatedLock.Lock();
                *task->outputText = address;
                m_locatedLock.Unlock();
            }
            break;
        }
        default:
            break;
    }
    if (task->callback != nullptr)
        task->callback(task->operationCode, std::string(), result, task->callerData);
    delete task;
}

}  // namespace zephra
