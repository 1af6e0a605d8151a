#pragma once
// The online-services client: its service managers by service index (the
// locator's in slot 11, made by the initialisation; the others installed by
// the facades' start steps), the service names, the located addresses, the
// logins, the request pool with its dispatchers, and the tick that drives
// them all on the client's worker thread (every 100 ms): the HTTP pump, the
// pool, re-location of managers that ask for it, each manager's Update.
//
// Initialisation (Init, or Initialize queued as operation 501) makes the
// anonymous device login from the identity provider, then asks the bootstrap
// server for its configuration through the locator's manager; the client is
// initialised once that answered 0, and keeps the device texts then. Every facade operation answers -21
// before.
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

#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/OpCodes.h"
#include "lib/zephra/source/OperationCallback.h"
#include "webtools/Mutex.h"
#include "webtools/OvWebTools.h"
#include "webtools/Thread.h"

namespace zephra {

class Quorrel;
class ThreadManager;
class ZephraRequest;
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
    // Seconds for the link refresh; empty: the wall clock.
    std::function<std::int64_t()> clockSeconds;
    // The device identity (the program's: StoredDeviceIdentity); none: the
    // initialisation fails with -21.
    std::shared_ptr<IDeviceIdentityProvider> identity;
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
    // Shuts the process's client down and deletes it.
    static void DestroyInstance();

    // Synchronous initialisation (operation 501); -23 while one runs.
    int Init(const std::string& clientId);
    // Queues operation 501 (flag 1; 0 runs it at once); -23 while one is
    // queued or runs. The callback gets the result.
    int Initialize(const std::string& clientId, int asynchronous, OperationCallback callback,
                   void* callerData);
    bool IsInitialized();

    // The lock the tick and the cancel-all take for a service index.
    ovwebtools::Mutex& GetServiceMutex(int serviceIndex);
    // One tick.
    void Update();

    // Installs a service's manager (a facade's start step); replaces and
    // deletes an earlier one. Null removes it.
    void SetServiceManager(int serviceIndex, std::unique_ptr<BaseServiceManager> manager);
    BaseServiceManager* GetServiceManager(int serviceIndex);
    Quorrel* GetQuorrel();
    // What every manager of this client is made with.
    ServiceEnvironment GetEnvironment() const;
    const std::string& GetClientId() const { return m_clientId; }
    static const char* GetServiceName(int serviceIndex);

    // Queues a copy of the request on the pool; 0.
    int QueueRequest(const ZephraRequest& request);
    // The locator's answers (operations 3002 and 3001). Asynchronous: queued,
    // the output written before the callback; -21 before initialisation.
    int GetServiceUrl(const std::string& serviceName, std::string* address, bool asynchronous,
                      OperationCallback callback, void* callerData);
    int GetServerTime(std::int64_t* time, bool asynchronous, OperationCallback callback, void* callerData);
    // The same operation 3001 under its other name.
    int GetCorvaleUrl(std::int64_t* time, bool asynchronous, OperationCallback callback, void* callerData);

    // 0 logged in (type 16 always), -19 not, -21 not initialised.
    int IsLoggedIn(int credentialType);
    // Mode 0 user name, 1 password, 2 "name:user", 3 the name, else "ERROR".
    int GetCredentialDetails(int credentialType, int mode, std::string& out);
    // The device's six texts (GetDeviceInfo) as the initialisation read them; all empty before.
    DeviceTexts GetDeviceTexts();

    // Every queued and running request of every service answers 606.
    void CancelAllRequests();
    // Stops the worker thread, cancels everything, waits for the pool's
    // threads and destroys the managers. The client answers -21 afterwards.
    void Shutdown();

    // The dispatchers the pool's worker threads run; each owns what it gets.
    void RunQueuedRequest(ZephraRequest* request);
    void RunTask(AsyncRequestImpl* task);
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
    int QueueTask(int operationCode, Json::Value parameters, std::string* text, std::int64_t* integer,
                  OperationCallback callback, void* callerData);

    const ClientSettings m_settings;
    ovwebtools::OvWebTools m_web;
    ServiceEnvironment m_environment;
    std::unique_ptr<ThreadManager> m_pool;

    std::array<ovwebtools::Mutex, kServiceCount> m_serviceLocks;
    std::array<std::unique_ptr<BaseServiceManager>, kServiceCount> m_managers;
    ovwebtools::Mutex m_locatedLock;
    std::array<std::string, kServiceCount> m_located;

    ovwebtools::Mutex m_initLock;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_shutDown = false;
    std::string m_clientId;
    std::map<int, LoginCredentials_struct> m_logins;
    DeviceTexts m_deviceTexts;

    std::mutex m_tickLock;
    std::condition_variable m_tickWake;
    bool m_stopTicking = false;
    std::unique_ptr<ovwebtools::Thread> m_tickThread;
};

}  // namespace zephra
