#pragma once
// The online settings (data/config/online.json), read once at start and
// handed to the libraries: the base addresses of the maker's servers (the
// redirect server, the offer server, the game portal, the static images, the
// maker's site, the community web app), the store-link prefixes, and three
// values never written in code nor logged: the ad-server query key and the
// community request key (8 characters each) and the customer-care sender;
// and the maker's shared access group of the key store, in which the
// community account is remembered for all of the maker's games.
//
// An address is a path on the --server address ("" its root, or "/..."), or
// an absolute "https://" address, or "http://" to a loopback host only. A
// missing or unreadable file gives the defaults (the addresses on --server,
// no keys: their users then send nothing) and one log line; a member that is
// wrong (an address of another kind, a key of another length, a sender that
// is not "TYPE:ID", an unknown member) keeps its default with a log line
// naming the member, never its value.

#include <string>
#include <vector>

namespace platform {

struct OnlineSettings {
    std::string redirectServer;
    std::string offerServer;
    std::string gamePortal;
    std::string staticImages;
    std::string makerSite;
    std::string communityWebApp;
    std::vector<std::string> storeLinkPrefixes;
    std::string adServerKey;
    std::string communityRequestKey;
    std::string customerCareSender;
    // Letters, digits, ".", "_" and "-", 1 to 128 of them.
    std::string communityAccessGroup = "larkhollow.shared";
};

// The settings `text` gives over `serverUrl` (--server, "https://HOST:PORT");
// each problem is one line in `log`.
OnlineSettings ReadOnlineSettings(const std::string& text, const std::string& serverUrl,
                                  std::vector<std::string>& log);
// The defaults over `serverUrl`.
OnlineSettings DefaultOnlineSettings(const std::string& serverUrl);
// The servers the settings' addresses name (OriginOf each, once): where the
// game's own queries may be redirected.
std::vector<std::string> OnlineOrigins(const OnlineSettings& settings);
// Reads the file (at most 64 KiB); its problems, or its absence, go to `log`.
OnlineSettings LoadOnlineSettings(const std::string& path, const std::string& serverUrl,
                                  std::vector<std::string>& log);

// A query's request data: its bytes enciphered with single DES under `key`,
// then Base64. False (and `data` empty) without a key or when the cipher
// cannot be had: the request is then not sent.
bool EncryptQueryData(const std::string& plain, const std::string& key, std::string& data);

}  // namespace platform
