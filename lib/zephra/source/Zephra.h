#pragma once
// The online-services client: its service managers by service index (the
// locator's in slot 11, made by the initialisation; the others installed by
// the facades' start steps), one facade per service (the locator's, the
// authentication, storage, messaging, feeds, social-graph and assets services',
// ZephraImplementation/), the service
// names, the located addresses, the logins, the request pool with its
// dispatchers, and the tick that drives them all on the client's worker
// thread (every 100 ms): the HTTP pump, the pool, re-location of managers
// that ask for it, each manager's Update.
//
// Initialisation (Init, or Initialize queued as operation 501) makes the
// anonymous device login from the identity provider, then asks the bootstrap
// server for its configuration through the locator's manager; the client is
// initialised once that answered 0, and keeps the device texts then. Every facade operation answers -21
// before.
//
// Logins: the device credential (type 16) is set by the initialisation and
// always logged in; the login map holds the other types' logins (Login).
// The login map and the authentication manager's token records share one
// lock, the credential lock.
//
// The clock, the tick's thread and the identity are injectable: tests tick
// by hand (ClientSettings::ownTickThread false), and calls that wait for a
// request must then run on another thread than the one ticking.

#include <json/value.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "iap/oi/ConfigEnvelope.h"
#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/OpCodes.h"
#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ProfileCodec.h"
#include "webtools/Mutex.h"
#include "webtools/OvWebTools.h"
#include "webtools/Thread.h"

namespace zephra {

class Quorrel;
class ThreadManager;
class ZephraFacade;
class ZephraRequest;
class Zephra_Bramholt;
class Zephra_Corvale;
class Zephra_Ferrow;
class Zephra_Galdon;
class Zephra_Kelvane;
class Zephra_Plinket;
class Zephra_Quorrel;
class Zephra_Wendrake;
struct AsyncRequestImpl;

struct ClientSettings {
    // The bootstrap server, scheme included ("https://host:port"); plain
    // http only for a loopback host.
    std::string serverAddress;
    // Trust for every connection; empty: the process-wide setting.
    std::string caFile;
    int connectTimeoutMs = 10000;
    int noProgressTimeoutMs = 30000;
    int transferTimeoutMs = 60000;
    int tickMs = 100;
    // False: no worker thread; the owner calls Update.
    bool ownTickThread = true;
    // Seconds for the link refresh and the ages of access-token scopes;
    // empty: the wall clock.
    std::function<std::int64_t()> clockSeconds;
    // False: services are never located again after their first locate (the
    // link refresh after 15 requests or 16 s), so a test counting what each
    // call sends sees no refresh of an earlier call's.
    bool refreshLinks = true;
    // The device identity (the program's: StoredDeviceIdentity); none: the
    // initialisation fails with -21.
    std::shared_ptr<IDeviceIdentityProvider> identity;
    // The key the user profile is cached under (DefaultProfileKey unless set).
    CipherKey profileKey = DefaultProfileKey();
    // The key of the configuration's sealed files (the shipped default, the cache and its table).
    iap::EnvelopeKey configKey = iap::DefaultEnvelopeKey();
    // The application's documents folder, where the configurations are cached; empty: nothing cached.
    std::string documentsFolder;
    // The pause of the waits that poll (the pool's for its threads, the user
    // profile's release for its operations); empty: a real sleep.
    std::function<void(unsigned milliseconds)> sleep;
    // The program's count of outstanding requests, which every request of
    // the client's HTTP instance takes a ticket of; null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

class Zephra {
public:
    enum : int {
        kNotInitialized = -21,
        kNotLoggedIn = -19,
        kInitializing = -23,
        kUnknownOperation = -100000,
        kLocatorIndex = 11,
    };
    struct LoginCredentials_struct {
        int credentialType = 0;
        std::string userName;
        std::string password;
    };

    explicit Zephra(ClientSettings settings);
    // Shuts down.
    ~Zephra();
    Zephra(const Zephra&) = delete;
    Zephra& operator=(const Zephra&) = delete;

    // The process's client, made on first use with the settings set before.
    static Zephra* GetInstance();
    static void SetInstanceSettings(ClientSettings settings);
    // The process's client, or null when none was made: never makes one.
    static Zephra* GetExistingInstance();
    // Shuts the process's client down and deletes it.
    static void DestroyInstance();

    // Synchronous initialisation (operation 501); -23 while one runs.
    int Init(const std::string& clientId);
    // Queues operation 501 (flag 1; 0 runs it at once); -23 while one is
    // queued or runs. The callback gets the result.
    int Initialize(const std::string& clientId, int asynchronous, OperationCallback callback,
                   void* callerData);
    bool IsInitialized();
    // Initialised, or an initialisation runs.
    bool IsInitializedOrInitializing();

    // The lock the tick and the cancel-all take for a service index: the
    // facade's lock where there is a facade.
    ovwebtools::Mutex& GetServiceMutex(int serviceIndex);
    // The lock that makes the start steps of one service run one at a time.
    ovwebtools::Mutex& GetStartLock(int serviceIndex);
    // One tick.
    void Update();

    // Installs a service's manager (a facade's start step); replaces and
    // deletes an earlier one. Null removes it. Takes the service's mutex.
    void SetServiceManager(int serviceIndex, std::unique_ptr<BaseServiceManager> manager);
    // Takes the service's mutex; the Locked form is for its holder.
    BaseServiceManager* GetServiceManager(int serviceIndex);
    BaseServiceManager* GetServiceManagerLocked(int serviceIndex);
    Quorrel* GetQuorrel();
    // What every manager of this client is made with.
    ServiceEnvironment GetEnvironment() const;
    const CipherKey& GetProfileKey() const { return m_settings.profileKey; }
    const iap::EnvelopeKey& GetConfigKey() const { return m_settings.configKey; }
    const std::string& GetDocumentsFolder() const { return m_settings.documentsFolder; }
    // The settings' pause.
    void Pause(unsigned milliseconds);
    std::string GetClientId();
    static const char* GetServiceName(int serviceIndex);
    ThreadManager& GetThreadManager() { return *m_pool; }
    Zephra_Corvale& GetZephraCorvale() { return *m_corvale; }
    Zephra_Quorrel& GetZephraQuorrel() { return *m_quorrel; }
    Zephra_Bramholt& GetZephraBramholt() { return *m_bramholt; }
    Zephra_Plinket& GetZephraPlinket() { return *m_plinket; }
    Zephra_Ferrow& GetZephraFerrow() { return *m_ferrow; }
    Zephra_Galdon& GetZephraGaldon() { return *m_galdon; }
    Zephra_Kelvane& GetZephraKelvane() { return *m_kelvane; }
    Zephra_Wendrake& GetZephraWendrake() { return *m_wendrake; }

    // Queues a copy of the request on the pool; 0.
    int QueueRequest(const ZephraRequest& request);
    // The locator facade's 3002 and 3001. Asynchronous: queued, the output
    // written before the callback; -21 before initialisation.
    int GetServiceUrl(const std::string& serviceName, std::string* address, bool asynchronous,
                      OperationCallback callback, void* callerData);
    int GetServerTime(std::int32_t* time, bool asynchronous, OperationCallback callback, void* callerData);
    // The same operation 3001 under its other name.
    int GetCorvaleUrl(std::int32_t* time, bool asynchronous, OperationCallback callback, void* callerData);

    // The authentication facade's, forwarded: the argument-style and the
    // request-style authorization (2502), the token text, logout and login test.
    int Authorize(const std::string& scope, int credentialType, bool asynchronous, OperationCallback callback,
                  void* callerData);
    int AuthorizeRequest(ZephraRequest* request);
    std::string GetCorvaleToken(int credentialType);
    void Logout(int credentialType);
    bool HasLoginCredentials(int credentialType);
    // 0 logged in (type 16 always), -19 not, -21 not initialised.
    int IsLoggedIn(int credentialType);
    // Mode 0 user name, 1 password, 2 "name:user", 3 the name, else "ERROR".
    int GetCredentialDetails(int credentialType, int mode, std::string& out);
    // The device's six texts (GetDeviceInfo) as the initialisation read them; all empty before.
    DeviceTexts GetDeviceTexts();

    // The logins, under the credential lock. GetLogin gives type 16's device
    // credential (false before the initialisation made it); the others come
    // from the login map, which SetLogin and RemoveLogin change.
    bool GetLogin(int credentialType, LoginCredentials_struct& login);
    bool HasLogin(int credentialType);
    void SetLogin(const LoginCredentials_struct& login);
    // A password the service changed becomes the type's stored one (the
    // login map's; the device credential stays as its identity keeps it).
    void SetLoginPassword(int credentialType, const std::string& password);
    void RemoveLogin(int credentialType);
    ovwebtools::Mutex& GetCredentialLock() { return m_credentialLock; }

    // Every facade's cancel-all (mode 1), then every manager's Update, so
    // cancelled requests complete at once.
    void CancelAllRequests();
    // The storage manager's requests of the user-profile operations
    // (1018-1023); without that manager, the locating of "storage".
    void CancelProfileRequests();
    // Stops the worker thread, cancels everything, waits for the pool's
    // threads and destroys the managers. The client answers -21 afterwards.
    void Shutdown();

    // The dispatchers the pool's worker threads run; each owns what it gets.
    // Unknown operations answer -100000.
    void RunQueuedRequest(ZephraRequest* request);
    void RunTask(AsyncRequestImpl* task);
    // Calls the task's callback with the result and deletes the task.
    static void CompleteTask(AsyncRequestImpl* task, const std::string& response, int result);
    // The tick's locate callback: sets the located address on its manager.
    static void OnServiceLocated(int operationCode, const std::string& response, int result,
                                 void* callerData);

private:
    bool ClaimInitialization();
    void EndInitialization();
    int RunInit(const std::string& clientId);
    void DestroyManagers();
    static void TickEntry(void* self, void*);
    void TickLoop();
    int QueueTask(int operationCode, Json::Value parameters, OperationCallback callback, void* callerData);

    const ClientSettings m_settings;
    ovwebtools::OvWebTools m_web;
    ServiceEnvironment m_environment;
    std::unique_ptr<ThreadManager> m_pool;

    // The facades; their locks serve as their indices' service mutexes.
    std::unique_ptr<Zephra_Corvale> m_corvale;
    std::unique_ptr<Zephra_Quorrel> m_quorrel;
    std::unique_ptr<Zephra_Bramholt> m_bramholt;
    std::unique_ptr<Zephra_Plinket> m_plinket;
    std::unique_ptr<Zephra_Ferrow> m_ferrow;
    std::unique_ptr<Zephra_Galdon> m_galdon;
    std::unique_ptr<Zephra_Kelvane> m_kelvane;
    std::unique_ptr<Zephra_Wendrake> m_wendrake;
    // The facades over ZephraFacade by their service index (null elsewhere).
    std::array<ZephraFacade*, kServiceCount> m_facades{};
    std::array<ovwebtools::Mutex, kServiceCount> m_serviceLocks;  // indices without a facade
    std::array<ovwebtools::Mutex, kServiceCount> m_startLocks;
    std::array<std::unique_ptr<BaseServiceManager>, kServiceCount> m_managers;
    // Written by the locate a tick queued, read by its callback on the same thread.
    std::array<std::string, kServiceCount> m_located;

    ovwebtools::Mutex m_initLock;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_shutDown = false;
    std::string m_clientId;
    DeviceTexts m_deviceTexts;

    ovwebtools::Mutex m_credentialLock;
    bool m_hasDeviceLogin = false;
    LoginCredentials_struct m_deviceLogin;
    std::map<int, LoginCredentials_struct> m_logins;  // by Login; the device credential apart

    std::mutex m_tickLock;
    std::condition_variable m_tickWake;
    bool m_stopTicking = false;
    std::unique_ptr<ovwebtools::Thread> m_tickThread;
};

}  // namespace zephra
