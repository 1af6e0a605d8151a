#pragma once
// The older community client's request unit: reads "oconf.bar" from the
// build's community resource folder, sends one '|' request line at a time as
// a "b=" blob, follows it from the owner's Update(), gives up 18,001 ms after
// the send (the client's clock) and reports the reply head to its observer.

#include <memory>
#include <mutex>
#include <string>

#include "lib/ovlive2/client/VonderHttp.h"

namespace ovlive {

class OVVonderObserver {
public:
    virtual void OnNetworkError() = 0;
    virtual void OnRequestTimeout(int function) = 0;
    virtual void OnRequestSuccess(int function, const char* payload, int length) = 0;
    virtual void OnRequestFailure(int function, int code) = 0;

protected:
    ~OVVonderObserver() = default;
};

// The base of the service components: observer, game id and user uid.
class OVVonderComponent {
public:
    virtual ~OVVonderComponent() = default;
    virtual void Update() = 0;
    void SetObserver(OVVonderObserver* observer) { m_observer = observer; }
    int GetGameId() const { return m_gameId; }
    // Called from the main thread while the worker builds requests.
    void SetUserUid(const std::string& uid);
    std::string UserUid() const;

protected:
    OVVonderObserver* m_observer = nullptr;
    int m_gameId = 0;

private:
    mutable std::mutex m_uidLock;
    std::string m_userUid;
};

// The address a "VonderURL" path is resolved against (a loopback http
// address; "http://127.0.0.1:20001" unless the program sets one).
void SetLegacyCommunityAddress(const std::string& address);
std::string LegacyCommunityAddress();

struct VonderConfig {
    int gameId = 0;
    std::string url, host, path, version, gameVersion;
};
// The keys of an "oconf.bar" text; a "VonderURL" path is joined to `base`.
VonderConfig ParseVonderConfig(const std::string& text, const std::string& base);

class VonderWebComponent : public OVVonderComponent {
public:
    static constexpr int32_t kReplyMillis = 18001;

    explicit VonderWebComponent(const BuildNames& names);
    ~VonderWebComponent() override;

    void Update() override;
    virtual int SendByGet(std::string line);
    virtual int SendByPost(const std::string& line);
    virtual void Cancel();
    bool IsEnabled() const { return m_enable; }
    // The count each request takes its ticket of, until the observer has
    // heard its reply or failure; null: none.
    void SetRequestsInFlight(ovwebtools::RequestsInFlight* inFlight) {
        m_http->SetRequestsInFlight(inFlight);
    }
    const VonderConfig& Config() const { return m_config; }

protected:
    virtual int OnUpdateParse();
    virtual int OnSuccessReply(int function);
    virtual int OnFailureReply(int function);

    // The reply's tokens from the cursor on, '|'-separated.
    std::string NextToken();
    bool NextTokenIs(const char* text) { return NextToken() == text; }
    int NextTokenInt();
    // The reply from the cursor to its end.
    std::string Rest() const;

private:
    void Start(const std::string& line);

    const BuildNames& m_names;
    VonderConfig m_config;
    std::unique_ptr<VonderHttp> m_http;
    std::string m_reply;
    size_t m_cursor = 0;
    bool m_enable = false;
    int32_t m_sendTime = 0;
    int m_function = -1;
};

class OVVonderWebComponent : public VonderWebComponent {
public:
    OVVonderWebComponent() : VonderWebComponent(kPhoneNames) {}
};
class OVVonderWebComponentIPad : public VonderWebComponent {
public:
    OVVonderWebComponentIPad() : VonderWebComponent(kTabletNames) {}
};

}  // namespace ovlive
