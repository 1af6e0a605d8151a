#pragma once
// The feeds service's manager: the game's news feed, whole or for one date
// ("/feeds" and the date path as the facade built it, not encoded, so its
// "/" stay separators), and the promotions shown to a player ("/promos").
// Both are GET requests whose fields travel in the query, each left out when
// empty or 0; bodies come back as they are.

#include <cstdint>
#include <string>

#include "lib/zephra/source/BaseServiceManager.h"

namespace zephra {

class ZephraRequest;

class Ferrow : public BaseServiceManager {
public:
    enum : int {
        kFeedsCode = 1501,
        kPromosCode = 1502,
    };

    Ferrow(const std::string& host, const std::string& clientId, ServiceEnvironment environment);

    // "access_token", "lang", "offset", "limit", "ogi". The body as a block
    // from the C heap (null and 0 for none).
    int GetFeeds(char** bytes, std::int32_t* length, const std::string& accessToken,
                 const std::string& datePath, unsigned int offset, unsigned int limit,
                 const std::string& language, unsigned int gameId, const ZephraRequest* bound = nullptr);
    // "access_token", "client_id", "credential", "endpoint", "lang", "limit".
    int GetPromos(const std::string& credential, const std::string& endpoint, char** bytes,
                  std::int32_t* length, const std::string& clientId, const std::string& accessToken,
                  unsigned int limit, const std::string& language, const ZephraRequest* bound = nullptr);
};

}  // namespace zephra
