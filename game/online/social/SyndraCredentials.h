#pragma once
// Credential texts of the online session: a credential-type name, ":" and a
// user id. Types 0 to 15 are the online client's sixteen names ("facebook",
// "google", ... "vkontakte"), 16 is the anonymous device credential
// "iphone". Four types belong to a social network of the social library:
// 0 to network 4, 13 to 5, 6 to 6 and 12 to 10; every other type to none (0).

#include <string>

namespace zephra {
class Zephra;
}

namespace game::sns {

constexpr int kDeviceCredentialType = 16;

// The type's name: the sixteen names, "iphone" for 16, "" outside 0-16.
std::string CredentialTypeName(int credentialType);
// The name, ":" and the id lower-cased (ASCII).
std::string BuildCredential(int credentialType, const std::string& id);
// The index of the name before the first ":" (exact, case-sensitive); 16
// when there is no ":" or no name matches.
unsigned GetCredentialType(const std::string& credential);
// The text after the first ":" (the whole text without one), lower-cased.
std::string StripCredentialType(const std::string& credential);
// The social network of the credential's type; 0 for the others.
int GetCredentialNetwork(const std::string& credential);
// The social network of a credential type; 0 for the others.
int NetworkOfCredentialType(int credentialType);
// The credential type a social network logs in with: 4 gives 0, 5 13, 6 6,
// 10 12; every other network the device credential 16.
int CredentialTypeOfNetwork(int network);

// The customer-care page: `redirectBase` (the redirect server, "https://..."
// without a closing "/"), "/redir/?from=", `from`, "&op=IPHO&ctg=SUPPORT&opref=",
// `opref`; with an initialised `client` also "&extra_4=" and its device
// credential ("iphone:" and the device user name) percent-encoded.
std::string BuildCustomerCareUrl(const std::string& redirectBase, const std::string& from,
                                 const std::string& opref, zephra::Zephra* client);

}  // namespace game::sns
