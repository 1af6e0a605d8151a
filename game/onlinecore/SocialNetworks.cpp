/*
 * Splits user ids of the form type:id and supplies a networks object that does nothing, shared by
 * all callers and without state of its own.
 */
#include "game/onlinecore/SocialNetworks.h"

#include <cctype>

namespace game {

// Only the first colon splits: "facebook:AbC:1" gives "abc:1", and an id that ends at its colon
// gives an empty string.
std::string StripCredentialType(const std::string& userId) {
    const std::size_t colon = userId.find(':');
    std::string id = colon == std::string::npos ? userId : userId.substr(colon + 1);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // unsigned cast.
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

// The type is compared case-sensitively, so "Facebook:1" gives 0.
int GetCredentialNetwork(const std::string& userId) {
    const std::size_t colon = userId.find(':');
    if (colon == std::string::npos) return 0;
    const std::string type = userId.substr(0, colon);
    if (type == "facebook") return kSocialFacebook;
    if (type == "ovlive") return kSocialCommunity;
    if (type == "weibo") return kSocialSinaWeibo;
    if (type == "gamecenter") return kSocialGameCenter;
    return 0;
}

namespace {

class NoNetworks : public ISocialNetworks {
public:
    bool IsSupported(int) const override { return false; }
    bool IsLoggedIn(int) const override { return false; }
    bool Login(int) override { return false; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
};

}  // namespace

ISocialNetworks& NullSocialNetworks() {
    static NoNetworks networks;
    return networks;
}

}  // namespace game
