#pragma once
// What the game asks of the social library: starting its networks, whether a
// network is ready, the community-service adapter and the two version entries
// of the community server's configuration. The null form starts nothing,
// supports no network and holds no configuration; the program's form answers
// through the client interface.

#include <memory>
#include <string>

#include "lib/ovsociallib/src/ClientSNSInterface.h"

namespace sociallib {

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
};

class NullSocialLibrary : public ISocialLibrary {
public:
    void InitNetwork(int network) override;
    bool IsNetworkSupported(int network) const override;
    void CreateCommunityAdapter() override;
    bool GetMinimumVersion(std::string& version) const override;
    bool GetLatestVersion(std::string& version) const override;
};

// The program's answer, over a client interface made with the given settings.
class ClientSocialLibrary : public ISocialLibrary {
public:
    explicit ClientSocialLibrary(ClientSNSInterface::Settings settings);

    // Queues the network's INIT request.
    void InitNetwork(int network) override;
    bool IsNetworkSupported(int network) const override;
    // The community client comes with its own library part; nothing yet.
    void CreateCommunityAdapter() override;
    // Empty until the community server's configuration exists.
    bool GetMinimumVersion(std::string& version) const override;
    bool GetLatestVersion(std::string& version) const override;

    // One step of the queue, once per frame: a finished request is logged
    // (with the number still queued) and removed.
    void Pump();
    ClientSNSInterface& Client() { return *m_client; }

private:
    std::unique_ptr<ClientSNSInterface> m_client;
};

}  // namespace sociallib
