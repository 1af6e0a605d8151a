#include "lib/zephra/source/Zephra.h"

#include <chrono>
#include <thread>
#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Ferrow.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Galdon.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Plinket.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Quorrel.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Wendrake.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "webtools/Codecs.h"

namespace zephra {

namespace {

constexpr const char* kServiceNames[kServiceCount] = {
    "",        "storage", "message", "feeds",   "leaderboard", "social", "asset",    "matchmaker",
    "lottery", "voice",   "auth",    "quorrel", "config",      "alert",  "schedule",
};

std::string TextParameter(const Json::Value& parameters, const char* name) {
    return parameters.isObject() && parameters[name].isString() ? parameters[name].asString() : std::string();
}

int IntParameter(const Json::Value& parameters, const char* name, int absent) {
    return parameters.isObject() && parameters[name].isInt() ? parameters[name].asInt() : absent;
}

unsigned int UnsignedParameter(const Json::Value& parameters, const char* name) {
    return parameters.isObject() && parameters[name].isUInt() ? parameters[name].asUInt() : 0u;
}

bool BoolParameter(const Json::Value& parameters, const char* name) {
    return parameters.isObject() && parameters[name].isBool() && parameters[name].asBool();
}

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
    web.inFlight = m_settings.inFlight;
    if (m_web.Initialize(web) != 0) Log(1, "the HTTP layer did not start");
    m_environment.web = m_web;
    m_environment.connection.caFile = m_settings.caFile;
    m_environment.connection.connectTimeoutMs = m_settings.connectTimeoutMs;
    m_environment.connection.noProgressTimeoutMs = m_settings.noProgressTimeoutMs;
    m_environment.connection.transferTimeoutMs = m_settings.transferTimeoutMs;
    m_environment.clockSeconds = m_settings.clockSeconds;
    m_environment.refreshLinks = m_settings.refreshLinks;

    PoolHooks hooks;
    hooks.runRequest = [this](ZephraRequest* request) { RunQueuedRequest(request); };
    hooks.runTask = [this](AsyncRequestImpl* task) { RunTask(task); };
    hooks.cancelAll = [this] { CancelAllRequests(); };
    hooks.sleep = m_settings.sleep;
    hooks.inFlight = m_settings.inFlight;
    m_pool = std::make_unique<ThreadManager>(std::move(hooks));
    m_corvale = std::make_unique<Zephra_Corvale>(*this);
    m_quorrel = std::make_unique<Zephra_Quorrel>(*this);
    m_bramholt = std::make_unique<Zephra_Bramholt>(*this);
    m_plinket = std::make_unique<Zephra_Plinket>(*this);
    m_ferrow = std::make_unique<Zephra_Ferrow>(*this);
    m_galdon = std::make_unique<Zephra_Galdon>(*this);
    m_kelvane = std::make_unique<Zephra_Kelvane>(*this);
    m_wendrake = std::make_unique<Zephra_Wendrake>(*this);
    for (ZephraFacade* facade :
         {static_cast<ZephraFacade*>(m_corvale.get()), static_cast<ZephraFacade*>(m_bramholt.get()),
          static_cast<ZephraFacade*>(m_plinket.get()), static_cast<ZephraFacade*>(m_ferrow.get()),
          static_cast<ZephraFacade*>(m_galdon.get()), static_cast<ZephraFacade*>(m_kelvane.get()),
          static_cast<ZephraFacade*>(m_wendrake.get())})
        m_facades[facade->GetService().index] = facade;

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

Zephra* Zephra::GetExistingInstance() {
    InstanceLock().Lock();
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
    return QueueTask(OpCodes::kInitialize, std::move(parameters), callback, callerData);
}

int Zephra::RunInit(const std::string& clientId) {
    m_initLock.Lock();
    const bool done = m_initialized;
    m_initLock.Unlock();
    if (done) return 0;
    m_credentialLock.Lock();
    const bool hasDeviceLogin = m_hasDeviceLogin;
    m_credentialLock.Unlock();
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
        m_credentialLock.Lock();
        m_deviceLogin = login;
        m_hasDeviceLogin = true;
        m_credentialLock.Unlock();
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

bool Zephra::IsInitializedOrInitializing() {
    m_initLock.Lock();
    const bool either = m_initialized || m_initializing;
    m_initLock.Unlock();
    return either;
}

ovwebtools::Mutex& Zephra::GetServiceMutex(int serviceIndex) {
    if (serviceIndex == kLocatorIndex) return m_quorrel->GetLock();
    if (m_facades[serviceIndex] != nullptr) return m_facades[serviceIndex]->GetLock();
    return m_serviceLocks[serviceIndex];
}

ovwebtools::Mutex& Zephra::GetStartLock(int serviceIndex) {
    return m_startLocks[serviceIndex];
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
            m_quorrel->GetServiceUrl(kServiceNames[index], &m_located[index], true, &Zephra::OnServiceLocated,
                                     this);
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
        const std::string address = client->m_located[index];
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

BaseServiceManager* Zephra::GetServiceManagerLocked(int serviceIndex) {
    if (serviceIndex < 0 || serviceIndex >= kServiceCount) return nullptr;
    return m_managers[serviceIndex].get();
}

Quorrel* Zephra::GetQuorrel() {
    return static_cast<Quorrel*>(GetServiceManager(kLocatorIndex));
}

ServiceEnvironment Zephra::GetEnvironment() const {
    return m_environment;
}

void Zephra::Pause(unsigned milliseconds) {
    if (m_settings.sleep) {
        m_settings.sleep(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

std::string Zephra::GetClientId() {
    m_initLock.Lock();
    std::string id = m_clientId;
    m_initLock.Unlock();
    return id;
}

void Zephra::DestroyManagers() {
    for (int index = 0; index < kServiceCount; ++index) SetServiceManager(index, nullptr);
}

int Zephra::QueueRequest(const ZephraRequest& request) {
    return m_pool->PushRequest(new ZephraRequest(request));
}

int Zephra::QueueTask(int operationCode, Json::Value parameters, OperationCallback callback,
                      void* callerData) {
    auto* task = new AsyncRequestImpl(operationCode, callback, callerData);
    task->parameters = std::move(parameters);
    return m_pool->PushTask(task);
}

int Zephra::GetServiceUrl(const std::string& serviceName, std::string* address, bool asynchronous,
                          OperationCallback callback, void* callerData) {
    return m_quorrel->GetServiceUrl(serviceName, address, asynchronous, callback, callerData);
}

int Zephra::GetServerTime(std::int32_t* time, bool asynchronous, OperationCallback callback,
                          void* callerData) {
    return m_quorrel->GetServerTime(time, asynchronous, callback, callerData);
}

int Zephra::GetCorvaleUrl(std::int32_t* time, bool asynchronous, OperationCallback callback,
                          void* callerData) {
    return GetServerTime(time, asynchronous, callback, callerData);
}

int Zephra::Authorize(const std::string& scope, int credentialType, bool asynchronous,
                      OperationCallback callback, void* callerData) {
    return m_corvale->Authorize(scope, credentialType, asynchronous, callback, callerData);
}

int Zephra::AuthorizeRequest(ZephraRequest* request) {
    return m_corvale->Authorize(request);
}

std::string Zephra::GetCorvaleToken(int credentialType) {
    return m_corvale->GetCorvaleToken(credentialType);
}

void Zephra::Logout(int credentialType) {
    m_corvale->Logout(credentialType);
}

bool Zephra::HasLoginCredentials(int credentialType) {
    return m_corvale->HasLoginCredentials(credentialType);
}

int Zephra::IsLoggedIn(int credentialType) {
    if (!IsInitialized()) return kNotInitialized;
    return HasLoginCredentials(credentialType) ? 0 : kNotLoggedIn;
}

bool Zephra::GetLogin(int credentialType, LoginCredentials_struct& login) {
    m_credentialLock.Lock();
    bool found = false;
    if (credentialType == BaseServiceManager::kDevice) {
        found = m_hasDeviceLogin;
        if (found) login = m_deviceLogin;
    } else if (const auto entry = m_logins.find(credentialType); entry != m_logins.end()) {
        found = true;
        login = entry->second;
    }
    m_credentialLock.Unlock();
    return found;
}

bool Zephra::HasLogin(int credentialType) {
    m_credentialLock.Lock();
    const bool found = m_logins.count(credentialType) != 0;
    m_credentialLock.Unlock();
    return found;
}

void Zephra::SetLogin(const LoginCredentials_struct& login) {
    m_credentialLock.Lock();
    m_logins[login.credentialType] = login;
    m_credentialLock.Unlock();
}

void Zephra::SetLoginPassword(int credentialType, const std::string& password) {
    m_credentialLock.Lock();
    if (const auto entry = m_logins.find(credentialType); entry != m_logins.end())
        entry->second.password = password;
    m_credentialLock.Unlock();
}

void Zephra::RemoveLogin(int credentialType) {
    m_credentialLock.Lock();
    m_logins.erase(credentialType);
    m_credentialLock.Unlock();
}

DeviceTexts Zephra::GetDeviceTexts() {
    m_initLock.Lock();
    const DeviceTexts texts = m_deviceTexts;
    m_initLock.Unlock();
    return texts;
}

int Zephra::GetCredentialDetails(int credentialType, int mode, std::string& out) {
    if (!IsInitialized()) return kNotInitialized;
    LoginCredentials_struct login;
    if (IsLoggedIn(credentialType) != 0 || !GetLogin(credentialType, login)) return kNotLoggedIn;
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
    for (ZephraFacade* facade : m_facades)
        if (facade != nullptr) facade->CancelAllRequests(1);
    m_quorrel->CancelAllRequests(1);
    for (int index = 0; index < kServiceCount; ++index) {
        ovwebtools::Mutex& lock = GetServiceMutex(index);
        lock.Lock();
        BaseServiceManager* manager = m_managers[index].get();
        // A manager of an index without a facade (a test's) is cancelled here.
        if (manager != nullptr && m_facades[index] == nullptr && index != kLocatorIndex)
            manager->CancelAllRequests(1);
        if (manager != nullptr) manager->Update();
        lock.Unlock();
    }
}

void Zephra::CancelProfileRequests() {
    m_bramholt->CancelProfileRequests();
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
    switch (request->GetOperationCode()) {
        case Zephra_Corvale::kLogin:
            result = m_corvale->Login(request);
            break;
        case Zephra_Corvale::kAuthorize:
            result = m_corvale->Authorize(request);
            break;
        case Zephra_Corvale::kAuthenticate:
            result = m_corvale->Authenticate(request);
            break;
        case Zephra_Corvale::kRequestAccessToken:
            result = m_corvale->RequestAccessToken(request);
            break;
        case Zephra_Corvale::kRegisterDevice:
            result = m_corvale->RegisterDevice(request);
            break;
        case Zephra_Corvale::kCreateAccount:
            result = m_corvale->CreateAccount(request);
            break;
        case Zephra_Corvale::kChangePassword:
            result = m_corvale->ChangePassword(request);
            break;
        case Zephra_Corvale::kChangeContactAddress:
            result = m_corvale->ChangeContactAddress(request);
            break;
        case Zephra_Corvale::kResetPassword:
            result = m_corvale->ResetPassword(request);
            break;
        case Zephra_Corvale::kLinkCredential:
            result = m_corvale->LinkCredential(request);
            break;
        case Zephra_Corvale::kUnlinkCredential:
            result = m_corvale->UnlinkCredential(request);
            break;
        case Zephra_Corvale::kSetPermissions:
            result = m_corvale->SetPermissions(request);
            break;
        case Zephra_Corvale::kEncryptToken:
            result = m_corvale->EncryptToken(request);
            break;
        case Zephra_Corvale::kRefreshAccessToken:
            result = m_corvale->RefreshAccessToken(request);
            break;
        case Zephra_Corvale::kCreateAlias:
            result = m_corvale->CreateAlias(request);
            break;
        case Zephra_Corvale::kGetAlias:
            result = m_corvale->GetAlias(request);
            break;
        case Zephra_Corvale::kSetApproval:
            result = m_corvale->SetApproval(request);
            break;
        case Zephra_Corvale::kRequestApproval:
            result = m_corvale->RequestApproval(request);
            break;
        case Zephra_Quorrel::kServerTime:
            result = m_quorrel->GetServerTime(request);
            break;
        case Zephra_Quorrel::kServiceUrl:
            result = m_quorrel->GetServiceUrl(request);
            break;
        case Zephra_Bramholt::kSetData:
            result = m_bramholt->SetData(request);
            break;
        case Zephra_Bramholt::kGetData:
            result = m_bramholt->GetData(request);
            break;
        case Zephra_Bramholt::kDeleteData:
            result = m_bramholt->DeleteData(request);
            break;
        case Zephra_Bramholt::kSetDataWithETag:
            result = m_bramholt->SetDataWithETag(request);
            break;
        case Zephra_Bramholt::kGetDataWithETag:
            result = m_bramholt->GetDataWithETag(request);
            break;
        case Zephra_Bramholt::kSetProfile:
            result = m_bramholt->SetProfile(request);
            break;
        case Zephra_Bramholt::kGetProfile:
            result = m_bramholt->GetProfile(request);
            break;
        case Zephra_Bramholt::kDeleteProfile:
            result = m_bramholt->DeleteProfile(request);
            break;
        case Zephra_Bramholt::kCreateMatcher:
            result = m_bramholt->CreateMatcher(request);
            break;
        case Zephra_Bramholt::kGetMatches:
            result = m_bramholt->GetMatches(request);
            break;
        case Zephra_Bramholt::kDeleteMatcher:
            result = m_bramholt->DeleteMatcher(request);
            break;
        case Zephra_Bramholt::kGetMatchers:
            result = m_bramholt->GetMatchers(request);
            break;
        case Zephra_Bramholt::kSetProfileVisibility:
            result = m_bramholt->SetProfileVisibility(request);
            break;
        case Zephra_Bramholt::kGetProfileVisibility:
            result = m_bramholt->GetProfileVisibility(request);
            break;
        case Zephra_Bramholt::kGetProfiles:
            result = m_bramholt->GetProfiles(request);
            break;
        case Zephra_Plinket::kRegisterEndpoint:
            result = m_plinket->RegisterEndpoint(request);
            break;
        case Zephra_Plinket::kUnregisterEndpoint:
            result = m_plinket->UnregisterEndpoint(request);
            break;
        case Zephra_Plinket::kSendMessageToUser:
            result = m_plinket->SendMessageToUser(request);
            break;
        case Zephra_Plinket::kGetMessages:
            result = m_plinket->GetMessages(request);
            break;
        case Zephra_Plinket::kDeleteMessages:
            result = m_plinket->DeleteMessages(request);
            break;
        case Zephra_Ferrow::kGetFeeds:
            result = m_ferrow->GetFeeds(request);
            break;
        case Zephra_Ferrow::kGamePromosRequest:
            result = m_ferrow->GamePromosRequest(request);
            break;
        case Zephra_Galdon::kGetAsset:
            result = m_galdon->GetAsset(request);
            break;
        case Zephra_Galdon::kGetAssetCheckEtag:
            result = m_galdon->GetAssetCheckEtag(request);
            break;
        case Zephra_Galdon::kUploadAsset:
            result = m_galdon->UploadAsset(request);
            break;
        case Zephra_Galdon::kGetAssetHash:
            result = m_galdon->GetAssetHash(request);
            break;
        case Zephra_Galdon::kGetAssetSize:
            result = m_galdon->GetAssetSize(request);
            break;
        case Zephra_Galdon::kCreateCoupons:
            result = m_galdon->CreateCoupons(request);
            break;
        case Zephra_Galdon::kGetCoupon:
            result = m_galdon->GetCoupon(request);
            break;
        case Zephra_Galdon::kGetAssetUrl:
            result = m_galdon->GetAssetUrl(request);
            break;
        case Zephra_Galdon::kGetAssetETag:
            result = m_galdon->GetAssetETag(request);
            break;
        default:
            // The social graph's rows (4001-4021, 4024-4040) are its facade's table.
            if (Zephra_Wendrake::IsOperation(request->GetOperationCode()))
                result = m_wendrake->RunRequest(request->GetOperationCode(), request);
            break;
    }
    request->SetResponseCode(result);
    request->TriggerCallback();
    delete request;
}

void Zephra::RunTask(AsyncRequestImpl* task) {
    int result = kUnknownOperation;
    const Json::Value& parameters = task->parameters;
    switch (task->operationCode) {
        case OpCodes::kInitialize:
            result = RunInit(TextParameter(parameters, "clientID"));
            EndInitialization();
            break;
        case Zephra_Corvale::kLogin:
            result = m_corvale->Login(IntParameter(parameters, "accountType", -1),
                                      TextParameter(parameters, "username"),
                                      TextParameter(parameters, "password"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kAuthorize:
            result =
                m_corvale->Authorize(TextParameter(parameters, "serviceName"),
                                     IntParameter(parameters, "accountType", -1), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kAuthenticate:
            result = m_corvale->Authenticate(
                TextParameter(parameters, "username"), TextParameter(parameters, "password"),
                IntParameter(parameters, "credentialType", -1), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kRequestAccessToken:
            result = m_corvale->RequestAccessToken(task->outputText, TextParameter(parameters, "scope"),
                                                   IntParameter(parameters, "accountType", -1), false,
                                                   nullptr, nullptr);
            break;
        case Zephra_Corvale::kRequestAccessTokenForCredentials:
            result = m_corvale->RequestAccessTokenForCredentials(
                task->outputText, TextParameter(parameters, "scope"),
                IntParameter(parameters, "accountType", -1), TextParameter(parameters, "username"),
                TextParameter(parameters, "password"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kGetDistinctAccounts:
            result = m_corvale->GetDistinctAccounts(task->outputList, false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kGetCredentialConflicts:
            result = m_corvale->GetCredentialConflicts(
                IntParameter(parameters, "accountType1", -1), IntParameter(parameters, "accountType2", -1),
                TextParameter(parameters, "username2"), TextParameter(parameters, "password2"),
                task->outputList, false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kGetUserInfo:
            result = m_corvale->GetUserInfo(
                IntParameter(parameters, "accountType", -1), TextParameter(parameters, "username"),
                TextParameter(parameters, "password"), task->outputList, false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kRegisterDevice:
            result = m_corvale->RegisterDevice(
                IntParameter(parameters, "accountType", -1), TextParameter(parameters, "model"),
                TextParameter(parameters, "carrier"), TextParameter(parameters, "country"),
                TextParameter(parameters, "language"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kCreateAccount:
            result = m_corvale->CreateAccount(
                TextParameter(parameters, "username"), IntParameter(parameters, "credentialType", -1),
                TextParameter(parameters, "password"), TextParameter(parameters, "contact_address"),
                TextParameter(parameters, "language"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kChangePassword:
            result =
                m_corvale->ChangePassword(IntParameter(parameters, "accountType", -1),
                                          TextParameter(parameters, "new_password"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kChangeContactAddress:
            result = m_corvale->ChangeContactAddress(
                IntParameter(parameters, "accountType", -1), TextParameter(parameters, "new_contact_address"),
                TextParameter(parameters, "new_contact_address_type"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kResetPassword:
            result = m_corvale->ResetPassword(TextParameter(parameters, "username"),
                                              IntParameter(parameters, "accountType", -1), false, nullptr,
                                              nullptr);
            break;
        case Zephra_Corvale::kLinkCredential:
            result = m_corvale->LinkCredential(
                TextParameter(parameters, "username"), TextParameter(parameters, "password"),
                IntParameter(parameters, "credential_type", -1),
                IntParameter(parameters, "credentialsToLinkTo", -1), TextParameter(parameters, "if_exists"),
                false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kUnlinkCredential:
            result = m_corvale->UnlinkCredential(
                IntParameter(parameters, "account_type", -1), IntParameter(parameters, "credential_type", -1),
                TextParameter(parameters, "credential_username"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kSetPermissions:
            result = m_corvale->SetPermissions(TextParameter(parameters, "username"),
                                               IntParameter(parameters, "accountType", -1),
                                               IntParameter(parameters, "credentialsToLinkTo", -1),
                                               TextParameter(parameters, "scopes"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kEncryptToken:
            result = m_corvale->EncryptToken(TextParameter(parameters, "token"),
                                             TextParameter(parameters, "nonce"), task->outputBytes,
                                             task->outputLength, false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kRefreshAccessToken:
            result =
                m_corvale->RefreshAccessToken(task->outputText, TextParameter(parameters, "grant_type"),
                                              TextParameter(parameters, "refresh_token"),
                                              TextParameter(parameters, "scope"), false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kCreateAlias:
            result = m_corvale->CreateAlias(IntParameter(parameters, "accountType", -1), task->outputText,
                                            false, nullptr, nullptr);
            break;
        case Zephra_Corvale::kGetAlias:
            result = m_corvale->GetAlias(IntParameter(parameters, "accountType", -1), task->outputText,
                                         TextParameter(parameters, "alias"), false, nullptr, nullptr);
            break;
        case Zephra_Quorrel::kServerTime:
            result = m_quorrel->GetServerTime(task->outputInteger, false, nullptr, nullptr);
            break;
        case Zephra_Quorrel::kServiceUrl:
        case Zephra_Quorrel::kServiceUrlForAccount: {
            const std::string key = TextParameter(parameters, "serviceName");
            const bool forAccount = task->operationCode == Zephra_Quorrel::kServiceUrlForAccount;
            // The callback learns the service from the locate code.
            task->operationCode = Quorrel::GetLocateCode(key);
            result = forAccount
                         ? m_quorrel->GetServiceUrlForAccount(IntParameter(parameters, "accountType", -1),
                                                              key, task->outputText, false, nullptr, nullptr)
                         : m_quorrel->GetServiceUrl(key, task->outputText, false, nullptr, nullptr);
            break;
        }
        case Zephra_Bramholt::kSetData:
        case Zephra_Bramholt::kSetDataWithETag: {
            const std::string key = TextParameter(parameters, "key");
            const std::string data = TextParameter(parameters, "data");
            const int type = IntParameter(parameters, "accountType", -1);
            const int forType = IntParameter(parameters, "forCredentials", -1);
            const std::string forUser = TextParameter(parameters, "forUsername");
            const int visibility = IntParameter(parameters, "visibility", -1);
            result = task->operationCode == Zephra_Bramholt::kSetData
                         ? m_bramholt->SetData(key, data, type, forType, forUser, visibility, false, nullptr,
                                               nullptr)
                         : m_bramholt->SetDataWithETag(key, TextParameter(parameters, "Etag"), data, type,
                                                       forType, forUser, visibility, false, nullptr, nullptr);
            break;
        }
        case Zephra_Bramholt::kGetData:
            result = m_bramholt->GetData(TextParameter(parameters, "key"),
                                         TextParameter(parameters, "corvaleToken"), task->outputBytes,
                                         task->outputLength, false, nullptr, nullptr);
            break;
        case Zephra_Bramholt::kGetUserData:
        case Zephra_Bramholt::kGetDataWithETag: {
            const std::string key = TextParameter(parameters, "key");
            const int type = IntParameter(parameters, "accountType", -1);
            const int forType = IntParameter(parameters, "forCredentials", -1);
            const std::string forUser = TextParameter(parameters, "forUsername");
            result = task->operationCode == Zephra_Bramholt::kGetUserData
                         ? m_bramholt->GetUserData(key, task->outputBytes, task->outputLength, type, forType,
                                                   forUser, false, nullptr, nullptr)
                         : m_bramholt->GetDataWithETag(key, TextParameter(parameters, "Etag"),
                                                       task->outputBytes, task->outputLength, type, forType,
                                                       forUser, false, nullptr, nullptr);
            break;
        }
        case Zephra_Bramholt::kDeleteData:
            result =
                m_bramholt->DeleteData(TextParameter(parameters, "key"),
                                       IntParameter(parameters, "accountType", -1), false, nullptr, nullptr);
            break;
        case Zephra_Bramholt::kSetProfile:
        case Zephra_Bramholt::kGetProfile:
        case Zephra_Bramholt::kDeleteProfile:
        case Zephra_Bramholt::kCreateMatcher:
        case Zephra_Bramholt::kGetMatches:
        case Zephra_Bramholt::kDeleteMatcher:
        case Zephra_Bramholt::kSetProfileVisibility:
        case Zephra_Bramholt::kGetProfileVisibility:
        case Zephra_Bramholt::kGetProfiles:
            result = m_bramholt->RunProfileTask(*task);
            break;
        case Zephra_Kelvane::kGetConfig:
        case Zephra_Kelvane::kDownloadConfig:
        case Zephra_Kelvane::kInitialize:
        case Zephra_Kelvane::kRefreshFromCachedConfig:
        case Zephra_Kelvane::kRefreshFromDefaultConfig:
            result = m_kelvane->RunTask(*task);
            break;
        case UserProfile::kInitialize:
        case UserProfile::kUpdateProfile:
        case UserProfile::kMergeProfile:
        case UserProfile::kUpdateProfileField:
        case UserProfile::kRecreateProfile:
        case UserProfile::kResetProfile:
            // Reached the way every caller does: the profile there is now.
            result = m_bramholt->GetUserProfile()->RunTask(*task);
            break;
        case Zephra_Ferrow::kGetFeeds:
            result = m_ferrow->GetFeeds(
                IntParameter(parameters, "accountType", -1), task->outputBytes, task->outputLength,
                TextParameter(parameters, "year"), TextParameter(parameters, "month"),
                TextParameter(parameters, "day"), UnsignedParameter(parameters, "offset"),
                UnsignedParameter(parameters, "limit"), TextParameter(parameters, "lang"),
                UnsignedParameter(parameters, "game_ogi"), false, nullptr, nullptr);
            break;
        case Zephra_Ferrow::kGamePromosRequest:
            result =
                m_ferrow->GamePromosRequest(IntParameter(parameters, "accountType", -1), task->outputBytes,
                                            task->outputLength, TextParameter(parameters, "lang"),
                                            UnsignedParameter(parameters, "limit"), false, nullptr, nullptr);
            break;
        case Zephra_Galdon::kGetAsset:
            result = m_galdon->GetAsset(TextParameter(parameters, "asset_name"), task->outputBytes,
                                        task->outputLength, IntParameter(parameters, "fromOffset", -1),
                                        IntParameter(parameters, "toOffset", -1), false, nullptr, nullptr);
            break;
        case Zephra_Galdon::kUploadAsset:
            result = m_galdon->UploadAsset(
                IntParameter(parameters, "accountType", -1), TextParameter(parameters, "asset_name"),
                task->inputBytes, UnsignedParameter(parameters, "dataSize"),
                BoolParameter(parameters, "_override"), BoolParameter(parameters, "only_this_client"), false,
                nullptr, nullptr);
            break;
        case Zephra_Galdon::kGetAssetHash:
            result = m_galdon->GetAssetHash(TextParameter(parameters, "asset_name"), task->outputList, false,
                                            nullptr, nullptr);
            break;
        case Zephra_Galdon::kGetAssetSize:
            result = m_galdon->GetAssetSize(TextParameter(parameters, "asset_name"), task->outputList, false,
                                            nullptr, nullptr);
            break;
        case Zephra_Galdon::kCreateCoupons:
            result = m_galdon->CreateCoupons(
                IntParameter(parameters, "accountType", -1), TextParameter(parameters, "data"),
                task->outputText, UnsignedParameter(parameters, "coupon_length"),
                UnsignedParameter(parameters, "number_of_coupons"),
                UnsignedParameter(parameters, "coupon_uses"), false, nullptr, nullptr);
            break;
        case Zephra_Galdon::kGetCoupon:
            result = m_galdon->GetCoupon(TextParameter(parameters, "coupon_code"), task->outputBytes,
                                         task->outputLength, false, nullptr, nullptr);
            break;
        case Zephra_Galdon::kGetAssetUrl:
            result = m_galdon->GetAssetUrl(TextParameter(parameters, "asset_name"), task->outputText, false,
                                           nullptr, nullptr);
            break;
        case Zephra_Galdon::kGetAssetETag:
            result = m_galdon->GetAssetETag(TextParameter(parameters, "asset_name"), task->outputText, false,
                                            nullptr, nullptr);
            break;
        default:
            // The social graph's rows (4001-4040; 4022 and 4023 by "targetUsername").
            if (Zephra_Wendrake::IsOperation(task->operationCode)) result = m_wendrake->RunTask(*task);
            break;
    }
    CompleteTask(task, std::string(), result);
}

void Zephra::CompleteTask(AsyncRequestImpl* task, const std::string& response, int result) {
    if (task->callback != nullptr) task->callback(task->operationCode, response, result, task->callerData);
    delete task;
}

}  // namespace zephra
