#pragma once
// The one object through which the game talks to every social network. At
// construction it reads "snsconfig.json" (which networks this device
// supports, and their keys for the platform classes) and makes one adapter
// per supported network that has one. Then the game queues requests through
// the builders, which check that the network is supported, initialised and
// not already busy with the same request (a refusal queues a failed request
// the game reads like any answer), and calls `update` once per frame: it
// starts the front request on its adapter and answers true when that request
// has finished. The game reads it and removes it with
// `removeCurrentRequestIfDone`. Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/SNSWrapperBase.h"

namespace sociallib {

// The community web request manager as the queue sees it: pumped once per
// frame; while it is busy no request starts.
class ICommunityRequestManager {
public:
    virtual ~ICommunityRequestManager() = default;
    virtual void Update() = 0;
    virtual bool IsBusy() const = 0;
};

// Where the configuration's keys go: the platform classes' setters. An
// unset setter (its platform class is not built) drops the value.
struct PlatformSetters {
    using Setter = std::function<void(const std::string& value)>;
    Setter vkAppId;        // any section
    Setter vkClientId;     // "iPhone" only
    Setter twitterApiKey;  // "iPhone" only, empty values too
    Setter twitterConsumerKey;
    Setter twitterConsumerSecret;
    Setter sinaWeiboAppKey;  // "iPhone" only, from here on non-empty values only
    Setter sinaWeiboAppSecret;
    Setter kakaoAppId;
    Setter kakaoAppSecret;
    Setter renrenApiKey;
    Setter renrenSecretKey;
    Setter renrenAppId;
};

// What the device can do, asked for every section that names the network;
// unset: it cannot.
struct DeviceAbilities {
    std::function<bool()> gameCenterAvailable;
    std::function<bool()> canSendMail;
    std::function<bool()> canSendText;
};

class ClientSNSInterface {
public:
    struct Settings {
        // The whole of a shipped file as text, "" when it cannot be read; unset: no file.
        std::function<std::string(const char* name)> readFile;
        PlatformSetters setters;
        DeviceAbilities device;
        // The adapter of a network, null for none; unset: the library's table.
        std::function<std::unique_ptr<SNSWrapperBase>(int network)> makeAdapter;
        // Null: no community manager (never busy).
        ICommunityRequestManager* manager = nullptr;
        // Monotonic milliseconds; unset: the steady clock.
        std::function<std::int64_t()> monotonicMs;
        // A request processing this long fails with kTimedOutText.
        std::int64_t requestTimeoutMs = 300000;
    };
    static constexpr const char* kConfigFile = "snsconfig.json";
    static constexpr const char* kTimedOutText = "ERROR: Request timed out";

    ClientSNSInterface();
    explicit ClientSNSInterface(Settings settings);
    virtual ~ClientSNSInterface();
    ClientSNSInterface(const ClientSNSInterface&) = delete;
    ClientSNSInterface& operator=(const ClientSNSInterface&) = delete;

    // Support and initialisation.
    bool isSNSSupported(int network) const;
    bool isSNSInitialized(int network) const;
    void setSNSInitialized(int network);
    bool hasAdapter(int network) const;
    // The adapter of a network, null for none (the shell hands it what the
    // system gives the application for it).
    SNSWrapperBase* adapter(int network) const;
    // The request manager the queue waits for (the settings'), null for none.
    ICommunityRequestManager* requestManager() const { return m_settings.manager; }
    std::string getAccessToken(int network);
    // The networks a device section names, as the loader kept them.
    const std::set<int>& supportedOn(int device);
    // Wall-clock milliseconds (the community client's time-outs).
    static std::uint64_t getTimeMillis();

    // Builders.
    void initSNS(int network);
    void getUid(int network);
    void getFriends(int network, int filter, const std::vector<std::string>& fields);
    virtual void requestPermissions(int network, const std::string& permissions, int flag);
    void getUserData(int network, const std::vector<std::string>& ids, bool withPicture);
    void getUserNames(int network, const std::vector<std::string>& ids);
    void getName(int network);
    struct WallPost {
        std::string message, link, name, picture, description, actionName, caption;
    };
    void postMessageToWall(int network, const WallPost& post);
    void postMessageToWallWithoutDialog(int network, const WallPost& post);
    virtual void postPhotoToWallWithoutDialog(int network, const std::string& photo,
                                              const std::string& message);
    void postMessageToFriendsWall(int network, const WallPost& post);
    void sendGameRequestToFriends(int network, const std::vector<std::string>& recipients,
                                  const std::string& message, const std::string& second);
    void login(int network);
    void logout(int network);
    void sendMessageTo(int network, const std::string& message, const std::vector<std::string>& recipients,
                       const std::string& subject, bool isHtml, int value);

    // The queue.
    bool canBeMade(int network, int type);
    void addErrorRequest(int network, int type, const std::string& text);
    bool update();
    SNSRequestState* getCurrentActiveRequestState();
    bool isCurrentActiveRequest(int network, int type);
    SNSRequestState* getActiveLoginRequest(int network);
    bool removeCurrentRequestIfDone();
    void cancelAllRequests();
    void pushRequest(std::unique_ptr<SNSRequestState> request);
    void pushFrontRequest(std::unique_ptr<SNSRequestState> request);
    void insertRequestAfterFront(std::unique_ptr<SNSRequestState> request);
    std::string retrieveResultString();
    std::map<std::string, std::string> retrieveUserNames();
    std::map<std::string, SNSUserData> retrieveUserData();
    bool isLoggedIn(int network);
    // Runs the becoming-active hook of every supported network's adapter;
    // the networks whose hook ran, in order.
    std::vector<int> onApplicationBecameActive();
    std::size_t queueSize() const { return m_snsRequestQueue.size(); }
    // The queued requests, front first (what tests and diagnostics read).
    std::vector<const SNSRequestState*> queuedRequests() const;

    static const char* const kUserDataCapText;

private:
    using Queue = std::list<std::unique_ptr<SNSRequestState>>;

    void loadSnsConfigJson();
    void readSection(const void* root, int device);
    std::unique_ptr<SNSRequestState> makeRequest(int network, SNSOperation operation, int type, int response);
    // Queues an admitted request; one whose parameters were refused fails.
    void queueBuilt(std::unique_ptr<SNSRequestState> request, bool byPriority);
    void queueWallPost(int network, SNSOperation operation, int type, const WallPost& post);
    void queueSimple(int network, SNSOperation operation, int type, int response, bool byPriority);
    Queue::iterator activeRequest();
    std::int64_t now() const;

    Settings m_settings;
    std::map<int, std::unique_ptr<SNSWrapperBase>> m_adapters;
    Queue m_snsRequestQueue;
    std::map<int, std::set<int>> m_supportTable;
    std::set<int> m_supported;
    std::map<int, bool> m_initialized;
    // When each processing request was handed to its adapter.
    std::map<const SNSRequestState*, std::int64_t> m_startedMs;
};

}  // namespace sociallib
