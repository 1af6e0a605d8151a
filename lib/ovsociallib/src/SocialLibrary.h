#pragma once
// What the game asks of the social library: starting its networks, whether a
// network is marked as supported, the community-service adapter and the two
// version entries of the community server's configuration. The null form
// stands in until the library exists: it starts nothing, supports no network
// and holds no configuration.

#include <string>

namespace sociallib {

class ISocialLibrary {
public:
    virtual ~ISocialLibrary() = default;
    // Initialises the network of that number (the library's own identifiers).
    virtual void InitNetwork(int network) = 0;
    // True when the network is marked as supported.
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

}  // namespace sociallib
