#pragma once
// The configuration service's manager: one GET of the game configuration the
// service holds for the logged-in player, "/configs/users/me" and the
// URL-encoded selector when there is one, with "If-None-Match" when the
// caller has an entity tag. The "Etag" of the last answer with status 0 or
// 304 is kept for the facade (GetLastEtag); any other status leaves it.

#include <cstdint>
#include <string>

#include "lib/zephra/source/BaseServiceManager.h"
#include "webtools/Mutex.h"

namespace zephra {

class ZephraRequest;

class Kelvane : public BaseServiceManager {
public:
    enum : int {
        kGetConfigCode = 6501,
    };

    Kelvane(const std::string& host, const std::string& clientId, ServiceEnvironment environment);
    ~Kelvane() override;

    // "access_token", "profile_name", "clusters_space", "now", each left out
    // when empty. The body as a block from the C heap (null and 0 for none,
    // as a 304 has).
    int GetConfig(char** bytes, std::int32_t* length, const std::string& etag, const std::string& accessToken,
                  const std::string& profileName, const std::string& clustersSpace,
                  const std::string& selector, const std::string& now, const ZephraRequest* bound = nullptr);
    // Copies the kept tag into `etag`; 0.
    int GetLastEtag(std::string& etag);

private:
    ovwebtools::Mutex m_etagLock;
    std::string m_lastEtag;
};

}  // namespace zephra
