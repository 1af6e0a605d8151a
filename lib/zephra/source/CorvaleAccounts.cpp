// The authentication manager's requests beside the password grant and the
// credential check (Corvale.h).
#include "lib/zephra/source/Corvale.h"
#include "webtools/Codecs.h"

namespace zephra {

namespace {

// A request without a token field to start its fields.
ServiceRequest* NewRequest(int operationCode, ServiceMethod method, const std::string& url,
                           const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = operationCode;
    request->method = static_cast<int>(method);
    request->url = url;
    return request;
}

std::string Encoded(const std::string& text) {
    std::string encoded;
    ovwebtools::UrlEncode(text, encoded);
    return encoded;
}

}  // namespace

std::string Corvale::CredentialPath(int credentialType, const std::string& userName) {
    std::string path;
    AppendParam(path, "/", CredentialsToString(credentialType));
    AppendParam(path, ":", userName);
    return path;
}

int Corvale::RegisterDevice(const std::string& token, const std::string& model, const std::string& carrier,
                            const std::string& country, const std::string& language,
                            const ZephraRequest* bound) {
    ServiceRequest* request =
        NewTokenRequest(kRegisterDeviceCode, ServiceMethod::kPost, "/devices/mydevice", token, bound);
    AppendParam(request->parameters, "&model=", model);
    AppendParam(request->parameters, "&carrier=", carrier);
    AppendParam(request->parameters, "&country=", country);
    AppendParam(request->parameters, "&language=", language);
    return SendRequestNoBody(request);
}

int Corvale::CreateAccount(const std::string& userName, int credentialType, const std::string& password,
                           const std::string& contactAddress, const std::string& language,
                           const ZephraRequest* bound) {
    ServiceRequest* request =
        NewRequest(kCreateAccountCode, ServiceMethod::kPost,
                   "https://" + GetHost() + CredentialPath(credentialType, userName), bound);
    AppendParam(request->parameters, "password=", password);
    AppendParam(request->parameters, "&contact_address=", contactAddress);
    AppendParam(request->parameters, "&language=", language);
    return SendRequestNoBody(request);
}

int Corvale::UpdateCredential(const std::string& userName, int credentialType, const std::string& token,
                              const std::string& password, const std::string& contactAddress,
                              const std::string&, const ZephraRequest* bound) {
    // Cancelling by operation tells a password change from a new address.
    const int code = password.empty() ? kChangeContactAddressCode : kChangePasswordCode;
    ServiceRequest* request =
        NewTokenRequest(code, ServiceMethod::kPost,
                        "/me/credentials" + CredentialPath(credentialType, userName), token, bound);
    AppendParam(request->parameters, "&password=", password);
    AppendParam(request->parameters, "&contact_address=", contactAddress);
    return SendRequestNoBody(request);
}

int Corvale::ResetPassword(const std::string& userName, int credentialType, const ZephraRequest* bound) {
    return SendRequestNoBody(
        NewRequest(kResetPasswordCode, ServiceMethod::kPost,
                   "https://" + GetHost() + CredentialPath(credentialType, userName) + "/password", bound));
}

int Corvale::LinkCredential(const std::string& userName, const std::string& password, int credentialType,
                            const std::string& token, const std::string& ifExists,
                            const ZephraRequest* bound) {
    ServiceRequest* request = NewRequest(kLinkCredentialCode, ServiceMethod::kPost,
                                         "https://" + GetHost() + "/users/me/credentials", bound);
    AppendParam(request->parameters, "credential=", CredentialsToString(credentialType) + ":" + userName);
    AppendParam(request->parameters, "&password=", password);
    AppendParam(request->parameters, "&access_token=", token);
    AppendParam(request->parameters, "&if_exists=", ifExists);
    return SendRequestNoBody(request);
}

int Corvale::UnlinkCredential(int credentialType, const std::string& userName, const std::string& token,
                              const ZephraRequest* bound) {
    // The path names the credential encoded like every other path, so a
    // user name cannot reach another route.
    ServiceRequest* request = NewRequest(kUnlinkCredentialCode, ServiceMethod::kPost,
                                         "https://" + GetHost() + "/users/me/credentials" +
                                             CredentialPath(credentialType, userName) + "/unlink",
                                         bound);
    AppendParam(request->parameters, "credential=", CredentialsToString(credentialType) + ":" + userName);
    AppendParam(request->parameters, "&access_token=", token);
    return SendRequestNoBody(request);
}

int Corvale::SetPermissions(const std::string& userName, int credentialType, const std::string& token,
                            const std::string& scope, const ZephraRequest* bound) {
    ServiceRequest* request = NewRequest(kSetPermissionsCode, ServiceMethod::kPost,
                                         "https://" + GetHost() + "/me/permissions", bound);
    AppendParam(request->parameters, "username=", userName);
    AppendParam(request->parameters, "&access_token=", token);
    AppendParam(request->parameters, "&credential_type=", CredentialsToString(credentialType));
    AppendParam(request->parameters, "&scope=", scope);
    return SendRequestNoBody(request);
}

int Corvale::EncryptToken(const std::string& token, const std::string& nonce, char** bytes,
                          std::int32_t* length, const ZephraRequest* bound) {
    ServiceRequest* request =
        NewTokenRequest(kEncryptTokenCode, ServiceMethod::kPost, "/encrypt_token", token, bound);
    AppendParam(request->parameters, "&nonce=", nonce);
    return SendRequest(request, bytes, length);
}

int Corvale::RefreshAccessToken(std::string& out, const std::string& grantType,
                                const std::string& refreshToken, const std::string& scope,
                                const ZephraRequest* bound) {
    ServiceRequest* request = NewRequest(kRefreshAccessTokenCode, ServiceMethod::kPost,
                                         "https://" + GetHost() + "/authorize", bound);
    AppendParam(request->parameters, "grant_type=", grantType);
    AppendParam(request->parameters, "&refresh_token=", refreshToken);
    AppendParam(request->parameters, "&scope=", scope);
    return SendRequestText(request, out);
}

int Corvale::CreateAlias(std::string& out, const std::string& token, const ZephraRequest* bound) {
    return SendRequestText(
        NewTokenRequest(kCreateAliasCode, ServiceMethod::kPost, "/games/mygame/alias", token, bound), out);
}

int Corvale::GetAlias(std::string& out, const std::string& alias, const std::string& token,
                      const ZephraRequest* bound) {
    std::string path = "/games/mygame/alias";
    AppendParam(path, "/", alias);
    return SendRequestText(NewTokenRequest(kGetAliasCode, ServiceMethod::kGet, path, token, bound), out);
}

int Corvale::SetApproval(const std::string& token, const std::string& approvalType,
                         const ZephraRequest* bound) {
    ServiceRequest* request =
        NewTokenRequest(kSetApprovalCode, ServiceMethod::kGet,
                        "/users/me/approvals/" + Encoded(approvalType) + "/set", token, bound);
    request->parameters += "&granted=False";
    return SendRequestNoBody(request);
}

int Corvale::RequestApproval(const std::string& token, const std::string& recipient,
                             const std::string& approvalType, const ZephraRequest* bound) {
    ServiceRequest* request =
        NewTokenRequest(kRequestApprovalCode, ServiceMethod::kPost,
                        "/users/me/approvals/" + Encoded(approvalType) + "/request", token, bound);
    AppendParam(request->parameters, "&recipient=", recipient);
    return SendRequestNoBody(request);
}

int Corvale::GetUserInfo(char** bytes, std::int32_t* length, const std::string& token,
                         const ZephraRequest* bound) {
    return SendRequest(NewTokenRequest(kGetUserInfoCode, ServiceMethod::kGet, "/users/me", token, bound),
                       bytes, length);
}

}  // namespace zephra
