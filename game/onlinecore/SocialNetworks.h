#pragma once
// What the windows ask of the social-network manager and its share messages:
// whether a network is supported and logged in, a login, and a share of a
// share-message template or of custom texts, and users' social data (names
// and pictures). Results come back on the game's event bus (200 a login
// finished, 201 the identity request after it, 202 a share finished, 207
// user data arrived). The null form supports nothing, starts no login and
// asks for no user data.
//
// Threads: the shares may be called from a worker thread; the rest from the
// main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace game {

constexpr int kSocialFacebook = 4;
constexpr int kSocialCommunity = 6;
constexpr int kSocialSinaWeibo = 10;
constexpr int kSocialGameCenter = 5;
// Social network numbers lie below this.
constexpr int kSocialNetworkLimit = 32;

// The values a story adds to its object's address: name and value, in order.
using StoryValues = std::vector<std::pair<std::string, std::string>>;

// One user's social data: the network's fields ("name", "id", ...) and the
// bytes of the user's picture (empty when none came).
struct SocialUserData {
    std::map<std::string, std::string> fields;
    std::vector<std::uint8_t> picture;
};

// A user id without its credential type: the part after the first ':' (the
// whole id when there is none), in lower case.
std::string StripCredentialType(const std::string& userId);
// The social network of a user id's credential type ("facebook:..." 4,
// "ovlive:..." 6, "weibo:..." 10, "gamecenter:..." 5); 0 for any other.
int GetCredentialNetwork(const std::string& userId);

class ISocialNetworks {
public:
    virtual ~ISocialNetworks() = default;
    virtual bool IsSupported(int network) const = 0;
    virtual bool IsLoggedIn(int network) const = 0;
    // The networks IsLoggedIn answers true for.
    virtual std::set<int> GetLoggedInNetworks() const {
        std::set<int> networks;
        for (int network = 0; network < kSocialNetworkLimit; ++network) {
            if (IsLoggedIn(network)) networks.insert(network);
        }
        return networks;
    }
    // Starts a login; false when none could start (no event follows then).
    virtual bool Login(int network) = 0;
    virtual void ShareTemplate(int network, int shareMessageId) = 0;
    virtual void ShareCustom(int network, const std::array<std::string, 5>& texts, int value) = 0;
    // Posts the story of an action on an object (their indices in the story
    // tables: 0 "win", 0 "trophy"); `values` (name and value, in order) join
    // the object's address, each value encoded there. The null form posts
    // nothing.
    virtual void PostStory(int /*action*/, int /*object*/, const StoryValues& /*values*/) {}
    // Asks for the social data of the users (ids without their credential
    // type) on the network: what is held comes back at once as one event
    // 207, the rest as it arrives.
    virtual void RequestUserData(int /*network*/, const std::vector<std::string>& /*userIds*/) {}
};

ISocialNetworks& NullSocialNetworks();

// The player's networks with the automatic sharing option in front of the
// stories: PostStory reaches the networks `networks` answers (at each call)
// only while `sharing` answers true; everything else passes straight through.
class SharingGatedNetworks : public ISocialNetworks {
public:
    SharingGatedNetworks(std::function<ISocialNetworks&()> networks, std::function<bool()> sharing)
        : m_networks(std::move(networks)), m_sharing(std::move(sharing)) {}
    bool IsSupported(int network) const override { return m_networks().IsSupported(network); }
    bool IsLoggedIn(int network) const override { return m_networks().IsLoggedIn(network); }
    std::set<int> GetLoggedInNetworks() const override { return m_networks().GetLoggedInNetworks(); }
    bool Login(int network) override { return m_networks().Login(network); }
    void ShareTemplate(int network, int shareMessageId) override {
        m_networks().ShareTemplate(network, shareMessageId);
    }
    void ShareCustom(int network, const std::array<std::string, 5>& texts, int value) override {
        m_networks().ShareCustom(network, texts, value);
    }
    void PostStory(int action, int object, const StoryValues& values) override {
        if (m_sharing()) m_networks().PostStory(action, object, values);
    }
    void RequestUserData(int network, const std::vector<std::string>& userIds) override {
        m_networks().RequestUserData(network, userIds);
    }

private:
    std::function<ISocialNetworks&()> m_networks;
    std::function<bool()> m_sharing;
};

}  // namespace game
