#pragma once
// What the game asks of the social library: starting its networks, whether a
// network is ready, the community-service adapter and the two version entries
// of the community server's configuration. The null form starts nothing,
// supports no network and holds no configuration; the program's form answers
// through the client interface, with the community service's request manager
// behind its queue.

#include <map>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/ovlive/Community.h"

namespace sociallib {

class OVLiveOVSocialLib;
class OVWTServerConfig;

class ISocialLibrary {
public:
    virtual ~ISocialLibrary() = default;
    // Initialises the network of that number (the library's own identifiers).
    virtual void InitNetwork(int network) = 0;
    // True when the network is supported and its adapter finished its
    // initialisation.
    virtual bool IsNetworkSupported(int network) const = 0;
    // Makes the community-service adapter unless it exists.
    virtual void CreateCommunityAdapter() = 0;
    // The community configuration's minimum and latest game versions; false
    // (and `version` untouched) when the entry is absent.
    virtual bool GetMinimumVersion(std::string& version) const = 0;
    virtual bool GetLatestVersion(std::string& version) const = 0;
    // The application is active again (back in the foreground): every
    // adapter's becoming-active hook runs.
    virtual void ApplicationBecameActive() = 0;
};

class NullSocialLibrary : public ISocialLibrary {
public:
    void InitNetwork(int network) override;
    bool IsNetworkSupported(int network) const override;
    void CreateCommunityAdapter() override;
    bool GetMinimumVersion(std::string& version) const override;
    bool GetLatestVersion(std::string& version) const override;
    void ApplicationBecameActive() override;
};

// The program's answer, over a client interface made with the given settings
// (its manager is the community request manager made here, which trusts the
// CA file "oconf.bar" names) and the community settings (an unset file
// reader is the client interface's).
class ClientSocialLibrary : public ISocialLibrary {
public:
    explicit ClientSocialLibrary(ClientSNSInterface::Settings settings, CommunitySettings community = {});
    ~ClientSocialLibrary() override;
    // Its destruction is coming: the community manager's idle HTTP workers end now.
    void RequestStop();

    // Queues the network's INIT request.
    void InitNetwork(int network) override;
    bool IsNetworkSupported(int network) const override;
    // Makes the community-service client (the process's one, which the
    // community network's adapter serves through) with its server
    // configuration (from "oconf.bar"), and reads the configuration saved by
    // an earlier run.
    void CreateCommunityAdapter() override;
    // The configuration's entries; until a configuration is loaded, a
    // complete saved one answers. False when the entry is absent or empty.
    bool GetMinimumVersion(std::string& version) const override;
    bool GetLatestVersion(std::string& version) const override;
    // The client interface's hook, logged with the networks told.
    void ApplicationBecameActive() override;

    // One step of the queue, once per frame: a finished request is logged
    // (with the number still queued) and removed.
    void Pump();
    ClientSNSInterface& Client() { return *m_client; }
    OVWTManager& CommunityManager() { return *m_manager; }
    CommunityConfig& CommunityConfiguration() { return m_config; }
    // Null until CreateCommunityAdapter.
    OVLiveOVSocialLib* Community() { return m_community.get(); }
    OVWTServerConfig* ServerConfig();
    CommunityContext Context();

private:
    bool VersionEntry(const char* key, std::string& version) const;

    CommunitySettings m_communitySettings;
    std::string m_shippedSettings;  // "oconf.bar"
    CommunityConfig m_config;
    NullCommunityClient m_nullClient;
    std::map<std::string, std::string> m_saved;  // a complete saved configuration, else empty
    mutable std::map<std::string, std::string> m_reported;
    // The manager hands "606" to components still waiting: the destructor
    // drops it first, while they (the community client's, the VK adapter's
    // under the client interface) and the client interface live.
    std::unique_ptr<OVLiveOVSocialLib> m_community;
    std::unique_ptr<OVWTManager> m_manager;
    std::unique_ptr<ClientSNSInterface> m_client;
};

}  // namespace sociallib
