#pragma once
// What the purchase library writes to the web tools' log passes through
// RedactSecrets first: command data, settings and reply bodies carry access
// tokens, receipts and passwords.

#include <string>
#include <string_view>

namespace iap {

// `text` with the value of every member or form field named "access_token",
// "token", "rdata", "receipt", "transaction_receipt", "password",
// "syndra_credential" or "syndra_credentials" replaced by "***": JSON
// members (also inside JSON texts held as escaped strings) and "name=value"
// pairs of a form.
std::string RedactSecrets(std::string_view text);

// One of the names above: a dump shows such a member's value as "***".
bool IsSecretName(std::string_view name);

// What a dump shows of the member `name` holding `value`.
std::string ShownValue(std::string_view name, std::string_view value);

}  // namespace iap
