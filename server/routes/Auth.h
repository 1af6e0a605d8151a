#pragma once
// The authentication service's accounts and tokens as the other services'
// routes meet them. An account holds credentials ("type:user" as the client
// writes it, e.g. "iphone:ABEiM0RV..."), each with a salted PBKDF2 hash of its
// password, never the password. An access token is 32 random bytes as hex;
// the server keeps only its SHA-256, with the account, the credential it was
// issued to, its scopes and its expiry (8 hours on the server's clock), and
// the SHA-256 of the refresh token issued with it (emptied by its one use).

#include <cstdint>
#include <string>
#include <vector>

#include "server/core/Router.h"
#include "server/core/ServerContext.h"

namespace larkserver {

// Who a valid token speaks for.
struct TokenOwner {
    int64_t account = 0;
    std::string credential;           // the credential the token was issued to
    std::string clientId;             // the game client it was issued for
    std::vector<std::string> scopes;  // sorted, no duplicates
};

// The check of every route that needs a token: "access_token" (query or form
// body) must name a stored token that has not expired and, unless `scope` is
// empty, holds `scope`. True with `owner` filled; false with `answer` filled:
// 401 for a missing, unknown or expired token, 403 for a missing scope.
bool CheckAccessToken(ServerContext& context, const RouteRequest& request, const std::string& scope,
                      TokenOwner& owner, Answer& answer);

// The same check of a token the route read itself.
bool CheckToken(ServerContext& context, const std::string& token, const std::string& scope, TokenOwner& owner,
                Answer& answer);

// The account holding `credential` ("type:user"): its id, 0 when there is
// none, -1 when the data could not be read.
int64_t AccountOfCredential(DataStore& store, const std::string& credential);

// What the services' routes read and answer alike: a field of the form body,
// else of the query (empty when absent); a refusal as {"error": ERROR}.
std::string RequestField(const RouteRequest& request, const std::string& name);
void Refuse(Answer& answer, int status, const std::string& error);

// Base64 (RFC 4648 alphabet, "=" fill, no line breaks) of bytes, and back:
// false for a text that is not Base64.
std::string EncodeBase64(const std::string& bytes);
bool DecodeBase64(const std::string& text, std::string& bytes);

// A stored password: "pbkdf2-sha256$ITERATIONS$SALT$HASH", salt and hash in
// hex, the salt fresh from the system's random source. Empty when no random
// bytes could be had.
std::string HashPassword(const std::string& password);
// The same for the password of `credential` ("TYPE:USER"). A device
// credential's password is a secret its device drew at random (16 of 62
// characters, about 95 bits), which no stretching makes harder to find: it
// is hashed with one iteration, so a device's first authorization and its
// logins cost no more than a token. Every other credential's password is a
// person's and takes HashPassword's iterations.
std::string HashCredentialPassword(const std::string& credential, const std::string& password);
// Whether `password` hashes to `stored` (compared in constant time).
bool VerifyPassword(const std::string& password, const std::string& stored);
// SHA-256 of `text` as hex: how tokens and refresh tokens are kept.
std::string Sha256Hex(const std::string& text);
// "type:user" with both parts present; `type` gets the part before the first ':'.
bool SplitCredential(const std::string& credential, std::string& type);

// `length` random bytes from the system's source as hex (a token, a
// session id); empty when no random bytes could be had.
std::string RandomHex(std::size_t length);

// The account routes of the authentication service beside the grants
// (AuthAccounts.cpp): accounts and their credentials, devices, grants,
// aliases, approvals and the token encryption. AuthSchema and AddAuthRoutes
// include them.
std::vector<SchemaStep> AuthAccountSchema();
void AddAuthAccountRoutes(Router& router, ServerContext& context);

}  // namespace larkserver
