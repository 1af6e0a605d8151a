/*
 * Keeps credentials by type in two places: a session map in memory and, when asked to remember
 * them, a pair of key store items. A save fills the map first; a load answers from the map when it
 * has an entry and reads the store otherwise; a logout empties both. The variants run the same
 * code, each with its own instance.
 */
#include "lib/ovlive2/ovive2/LoginManager.h"

#include <atomic>
#include <utility>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/KeychainItem.h"

namespace ovlive2 {

namespace {

// Type value 2 gives "user-2" and "pass-2"; save, load and logout must build the same names to
// reach the same items.
std::string ItemIdentifier(const char* prefix, CredentialsType type) {
    return prefix + std::to_string(static_cast<int>(type));
}

template <int Variant>
std::atomic<BasicLoginManager<Variant>*>& Installed() {
    static std::atomic<BasicLoginManager<Variant>*> installed{nullptr};
    return installed;
}

}  // namespace

// Counts bytes, not characters, and accepts an empty text. The NUL check is needed because a
// std::string can hold one in its middle, where a reader of C strings would stop.
bool IsUsableCredential(const std::string& text) {
    return text.size() <= kMaxCredentialBytes && text.find('\0') == std::string::npos;
}

template <int Variant>
BasicLoginManager<Variant>& BasicLoginManager<Variant>::GetInstance() {
    // Looked up on every call, so a test's manager takes over even after the regular one was made,
    // and storing null brings the regular one back. The pointer is not owned here.
    if (BasicLoginManager* installed = Installed<Variant>().load()) return *installed;
    // Made once, also when two threads ask first together; lives to the end.
    static BasicLoginManager* made = [] {
        // Read once, when the manager is made: settings changed later do not reach it.
        const CommunitySettings settings = GetCommunitySettings();
        return new BasicLoginManager(settings.keyStorePath, settings.accessGroup);
    }();
    return *made;
}

template <int Variant>
void BasicLoginManager<Variant>::SetInstanceForTests(BasicLoginManager* manager) {
    Installed<Variant>().store(manager);
}

template <int Variant>
BasicLoginManager<Variant>::BasicLoginManager(std::string keyStorePath, std::string accessGroup)
    : m_accessGroup(std::move(accessGroup)), m_keyStorePath(std::move(keyStorePath)) {}

template <int Variant>
bool BasicLoginManager<Variant>::SaveCredentials(CredentialsType type, const std::string& userName,
                                                 const std::string& password, bool remember) {
    if (!IsUsableCredential(userName) || !IsUsableCredential(password)) return false;
    SetCredentials(type, userName, password);
    // Without `remember` the texts live in the map only, and items already in the store stay as
    // they are.
    if (!remember) return true;
    KeychainItem user(m_keyStorePath, ItemIdentifier("user-", type), m_accessGroup);
    user.Set(KeychainItem::Attribute::kService, "OVLUSR");
    user.Set(KeychainItem::Attribute::kAccount, userName);
    if (!password.empty()) {
        KeychainItem secret(m_keyStorePath, ItemIdentifier("pass-", type), m_accessGroup);
        secret.Set(KeychainItem::Attribute::kService, "OVLPWD");
        secret.Set(KeychainItem::Attribute::kValueData, password);
    }
    return true;
}

template <int Variant>
int BasicLoginManager<Variant>::LoadCredentials(CredentialsType type, std::string& userName,
                                                std::string& password) {
    // An entry emptied by Logout still counts as found: the load then returns 0 with two empty
    // texts and leaves the store unread.
    if (const SessionCredentials* kept = FindCredentials(type)) {
        userName = kept->userName;
        password = kept->password;
        return 0;
    }
    const KeychainItem user(m_keyStorePath, ItemIdentifier("user-", type), m_accessGroup);
    // `account` and `stored` refer into `user` and `secret`, which must therefore live until the
    // texts are copied out below.
    const std::string& account = user.Get(KeychainItem::Attribute::kAccount);
    const KeychainItem secret(m_keyStorePath, ItemIdentifier("pass-", type), m_accessGroup);
    const std::string& stored = secret.Get(KeychainItem::Attribute::kValueData);
    // A text no manager would have saved is no account: it is never handed on.
    if (account.empty() || !IsUsableCredential(account) || !IsUsableCredential(stored)) {
        userName.clear();
        return -1;
    }
    userName = account;
    password = stored;
    return 0;
}

template <int Variant>
void BasicLoginManager<Variant>::Logout(CredentialsType type) {
    ClearCredentials(type);
    KeychainItem(m_keyStorePath, ItemIdentifier("user-", type), m_accessGroup).Reset();
    KeychainItem(m_keyStorePath, ItemIdentifier("pass-", type), m_accessGroup).Reset();
}

template <int Variant>
void BasicLoginManager<Variant>::SetCredentials(CredentialsType type, const std::string& userName,
                                                const std::string& password) {
    m_credentials[type] = SessionCredentials{userName, password};
}

template <int Variant>
void BasicLoginManager<Variant>::ClearCredentials(CredentialsType type) {
    m_credentials[type] = SessionCredentials{};
}

template <int Variant>
const typename BasicLoginManager<Variant>::SessionCredentials* BasicLoginManager<Variant>::FindCredentials(
    CredentialsType type) const {
    const auto found = m_credentials.find(type);
    return found != m_credentials.end() ? &found->second : nullptr;
}

template class BasicLoginManager<0>;
template class BasicLoginManager<1>;
template class BasicLoginManager<2>;

}  // namespace ovlive2
