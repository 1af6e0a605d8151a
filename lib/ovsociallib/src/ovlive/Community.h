#pragma once
// What the community service's web components share: the client that hears
// every outcome, the server configuration the whole library reads (one copy
// per community client, found as the last component left it), the settings
// the program gives, and the request manager. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ovwebtools {
class RequestsInFlight;
}

namespace sociallib {

class OVWTManager;

// The community-service client as its components see it.
class ICommunityClient {
public:
    // The error id of an answer that is no reply of the protocol.
    static constexpr int kUnreadableReply = -3;

    virtual ~ICommunityClient() = default;
    // Before each send: no error and no last function id (both -1).
    virtual void OnSendStarted() = 0;
    // The reply's payload from the configuration and the login; empty from
    // the other components, and when a saved configuration stood in.
    virtual void OnRequestSuccess(int functionId, const std::string& payload) = 0;
    virtual void OnRequestFailure(int functionId, int errorId) = 0;
    // The server answered request `functionId` with an HTTP error status.
    virtual void OnServerError(int functionId, int httpStatus) = 0;
    // No answer came.
    virtual void OnNetworkError() = 0;
};

// Hears nothing: for a configuration nobody waits on.
class NullCommunityClient : public ICommunityClient {
public:
    void OnSendStarted() override {}
    void OnRequestSuccess(int, const std::string&) override {}
    void OnRequestFailure(int, int) override {}
    void OnServerError(int, int) override {}
    void OnNetworkError() override {}
};

// The community server's configuration.
struct CommunityConfig {
    std::map<std::string, std::string> table;  // by key, byte order
    std::string gameVersion;                   // at most 49 characters
    std::int32_t gameId = 0;
    bool loaded = false;  // the table holds the three required entries
    int todayYear = 0;    // years since 1900, taken by the configuration component
    int todayDay = 0;     // day of the year, 0 for 1 January

    // The entry, or "" when absent.
    std::string Value(const std::string& key) const;
};

struct CommunitySettings {
    // The game's server ("https://HOST:PORT", the program's --server); the
    // configuration address is this plus the configuration path. Empty or
    // not HTTPS: no configuration address.
    std::string serverUrl;
    // A shipped file as text, "" when missing; unset: the read fails.
    std::function<std::string(const char* name)> readFile;
    // The saved configuration's path; empty: "serverConfig.sav" in the user folder.
    std::string savedConfigPath;
    // Today's local date; unset: the system's.
    std::function<void(int& yearsSince1900, int& dayOfYear)> today;
    // The program's count of outstanding requests, which each community
    // request holds from its send until its answer or failure; null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

struct CommunityContext {
    OVWTManager& manager;
    ICommunityClient& client;
    CommunityConfig& config;
    const CommunitySettings& settings;
};

}  // namespace sociallib
