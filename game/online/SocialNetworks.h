#pragma once
// What the windows ask of the social-network manager and its share messages:
// whether a network is supported and logged in, a login, and a share of a
// share-message template or of custom texts. Results come back on the game's
// event bus (200 a login finished, 201 the identity request after it, 202 a
// share finished). The null form supports nothing and starts no login.
//
// Threads: the shares may be called from a worker thread; the rest from the
// main thread.

#include <array>
#include <set>
#include <string>

namespace game {

constexpr int kSocialFacebook = 4;
constexpr int kSocialCommunity = 6;
constexpr int kSocialSinaWeibo = 10;
constexpr int kSocialGameCenter = 5;
// Social network numbers lie below this.
constexpr int kSocialNetworkLimit = 32;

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
    // tables: 0 "win", 0 "trophy") with `query` added to the object's link;
    // the stories are not built yet: nothing is posted.
    virtual void PostStory(int /*action*/, int /*object*/, const std::string& /*query*/) {}
};

ISocialNetworks& NullSocialNetworks();

}  // namespace game
