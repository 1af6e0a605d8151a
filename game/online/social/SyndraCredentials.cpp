/*
 * Builds and splits credential texts and maps their types to social networks and back. A type's
 * number is its index in kTypeNames, which the name lookups and both network switches rely on. The
 * functions keep no state, and only the customer-care address asks the online client for anything.
 */
#include "game/online/social/SyndraCredentials.h"

#include <cstddef>

#include "lib/zephra/source/Zephra.h"
#include "webtools/Codecs.h"

namespace game::sns {

namespace {

// The order is the numbering: moving a name would make the cases 0, 6, 12 and 13 below, now
// facebook, ovlive, weibo and gamecenter, mean other types.
constexpr const char* kTypeNames[] = {"facebook", "google",     "msnlive", "xboxlive", "kakao", "tango",
                                      "ovlive",   "corvale",    "gree",    "twitter",  "game",  "ldap",
                                      "weibo",    "gamecenter", "renren",  "vkontakte"};
constexpr int kNamedTypes = static_cast<int>(sizeof kTypeNames / sizeof kTypeNames[0]);

std::string Lower(std::string text) {
    // Changes A to Z only, whatever the locale; the bytes of UTF-8 letters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::string CredentialTypeName(int credentialType) {
    if (credentialType == kDeviceCredentialType) return "iphone";
    if (credentialType < 0 || credentialType >= kNamedTypes) return {};
    return kTypeNames[credentialType];
}

std::string BuildCredential(int credentialType, const std::string& id) {
    // Type 0 with id "AbC1" gives "facebook:abc1"; a type outside 0 to 16 has an empty name and
    // gives ":abc1".
    return CredentialTypeName(credentialType) + ":" + Lower(id);
}

unsigned GetCredentialType(const std::string& credential) {
    const std::size_t colon = credential.find(':');
    if (colon == std::string::npos) return kDeviceCredentialType;
    const std::string name = credential.substr(0, colon);
    for (int type = 0; type < kNamedTypes; ++type)
        if (name == kTypeNames[type]) return static_cast<unsigned>(type);
    // "iphone" is not in the table, so it gets 16 here, just as an unknown name such as "Facebook"
    // does.
    return kDeviceCredentialType;
}

std::string StripCredentialType(const std::string& credential) {
    const std::size_t colon = credential.find(':');
    // Only the first colon splits: "game:A:b" gives "a:b".
    return Lower(colon == std::string::npos ? credential : credential.substr(colon + 1));
}

int NetworkOfCredentialType(int credentialType) {
    switch (credentialType) {
        case 0:
            return 4;
        case 13:
            return 5;
        case 6:
            return 6;
        case 12:
            return 10;
        default:
            return 0;
    }
}

int GetCredentialNetwork(const std::string& credential) {
    return NetworkOfCredentialType(static_cast<int>(GetCredentialType(credential)));
}

int CredentialTypeOfNetwork(int network) {
    switch (network) {
        case 4:
            return 0;
        case 5:
            return 13;
        case 6:
            return 6;
        case 10:
            return 12;
        default:
            return kDeviceCredentialType;
    }
}

std::string BuildCustomerCareUrl(const std::string& redirectBase, const std::string& from,
                                 const std::string& opref, zephra::Zephra* client) {
    std::string url = redirectBase + "/redir/?from=" + from + "&op=IPHO&ctg=SUPPORT&opref=" + opref;
    std::string credential;
    // The details are asked for only once the client is initialised, and a result other than 0
    // leaves the address without the extra_4 parameter.
    if (client != nullptr && client->IsInitialized() &&
        client->GetCredentialDetails(kDeviceCredentialType, 2, credential) == 0) {
        url += "&extra_4=";
        ovwebtools::UrlEncode(credential, url);
    }
    return url;
}

}  // namespace game::sns
