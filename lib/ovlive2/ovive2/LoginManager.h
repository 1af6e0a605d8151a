#pragma once
// The community login managers: each holds the credentials of this run in
// memory, one entry per credential type, and remembers them in the key store
// when the player asks to be remembered: the user item "user-%d" (service
// "OVLUSR", the user name as its account) and the password item "pass-%d"
// (service "OVLPWD", the password as its value data), both in the shared
// access group, so an account remembered through one manager (or another of
// the maker's games) is found by the others; their in-memory entries are
// their own. LoginManagerOVIVE serves the web-app controller,
// LoginManagerIPad the tablet screens, LoginManagerIPhone the phone screens.
//
// A user name or password over kMaxCredentialBytes, or holding a zero byte,
// is refused: not saved, and read from the store as no account at all.
// Nothing here logs a password. Main thread, apart from GetInstance.

#include <cstddef>
#include <map>
#include <string>

namespace ovlive2 {

enum CredentialsType : int { kCommunityCredentials = 2 };

constexpr std::size_t kMaxCredentialBytes = 1024;

template <int Variant>
class BasicLoginManager {
public:
    struct SessionCredentials {
        std::string userName;  // UTF-8
        std::string password;  // UTF-8
    };

    // The single manager, over the community settings' key store and access
    // group as they are at the first call (or the one a test installed).
    static BasicLoginManager& GetInstance();
    // Tests: GetInstance answers `manager` until it is given null.
    static void SetInstanceForTests(BasicLoginManager* manager);

    BasicLoginManager(std::string keyStorePath, std::string accessGroup);

    // Refused texts (see above): false and nothing changed. Else true,
    // whatever the key store does.
    bool SaveCredentials(CredentialsType type, const std::string& userName, const std::string& password,
                         bool remember);
    // 0: found in memory or in the store; -1 when the store holds no (usable)
    // user name: `userName` is then emptied and `password` left as given.
    int LoadCredentials(CredentialsType type, std::string& userName, std::string& password);
    // Empties the in-memory entry and deletes both items.
    void Logout(CredentialsType type);
    void SetCredentials(CredentialsType type, const std::string& userName, const std::string& password);
    void ClearCredentials(CredentialsType type);
    // The in-memory entry, or null; never creates one.
    const SessionCredentials* FindCredentials(CredentialsType type) const;

private:
    std::string m_accessGroup;
    std::map<CredentialsType, SessionCredentials> m_credentials;
    std::string m_keyStorePath;
};

using LoginManagerOVIVE = BasicLoginManager<0>;
using LoginManagerIPad = BasicLoginManager<1>;
using LoginManagerIPhone = BasicLoginManager<2>;

extern template class BasicLoginManager<0>;
extern template class BasicLoginManager<1>;
extern template class BasicLoginManager<2>;

// A text a manager keeps: at most kMaxCredentialBytes, no zero byte.
bool IsUsableCredential(const std::string& text);

}  // namespace ovlive2
