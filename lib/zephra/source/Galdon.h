#pragma once
// The assets service's manager: named assets of any bytes per client (a
// download of all or a range, an upload, their hash, size, download address
// and entity tag) and coupons (made in batches, looked up by code). One
// request per call; the path is "/assets/{client id}/{asset name}" or
// "/coupons/{client id}/{code}", each part URL-encoded and left out with its
// prefix when empty. Bodies come back as they are; only the entity tag is
// read from the answer's headers.
//
// Statuses are the base's (BaseServiceManager.h): 206 and 304 of a download,
// and a redirect of the entity-tag call (which never follows one), come back
// as they are.

#include <cstdint>
#include <string>

#include "lib/zephra/source/BaseServiceManager.h"

namespace zephra {

class ZephraRequest;

class Galdon : public BaseServiceManager {
public:
    enum : int {
        kDownloadCode = 4501,
        kUploadCode = 4503,
        kHashCode = 4504,
        kSizeCode = 4505,
        kCreateCouponsCode = 4506,
        kCouponCode = 4507,
        kUrlCode = 4508,
        kETagCode = 4509,
    };

    Galdon(const std::string& host, const std::string& clientId, ServiceEnvironment environment);

    // GET with "Range: bytes=" RangeText(from, to) always, and
    // "If-None-Match" when `etag` is not empty. The body as a block from the
    // C heap (null and 0 for none).
    int GetAsset(const std::string& name, char** bytes, std::int32_t* length, int fromOffset, int toOffset,
                 const std::string& etag, const ZephraRequest* bound = nullptr);
    // POST of the data, percent-encoded byte for byte; "override" and
    // "only_this_client" are sent as "true" only when set.
    int UploadAsset(const std::string& accessToken, const std::string& name, const std::string& data,
                    bool override, bool onlyThisClient, const ZephraRequest* bound = nullptr);
    // "/metadata/{key}": "hash" is tagged 4504, "size" 4505, another key 0.
    int GetAssetMetadata(const std::string& name, const std::string& key, char** bytes, std::int32_t* length,
                         const ZephraRequest* bound = nullptr);
    // Numbers are sent only when not 0; on the wire the count comes first.
    int CreateCoupons(const std::string& accessToken, const std::string& data, unsigned int couponLength,
                      unsigned int couponCount, unsigned int usesPerCoupon, std::string& codes,
                      const ZephraRequest* bound = nullptr);
    // No token: anyone holding a code may redeem it.
    int GetCoupon(const std::string& code, char** bytes, std::int32_t* length,
                  const ZephraRequest* bound = nullptr);
    int GetAssetUrl(const std::string& name, std::string& address, const ZephraRequest* bound = nullptr);
    // HEAD, redirects not followed; `etag` gets the answer's "ETag" (any
    // letter case), empty without one.
    int GetAssetETag(const std::string& name, std::string& etag, const ZephraRequest* bound = nullptr);

    // The range text after "bytes=": the from offset when 0 or more, then
    // "-", then the to offset when 0 or more and not below the from offset.
    static std::string RangeText(int fromOffset, int toOffset);

private:
    // "https://" host "/assets/{client id}/{name}".
    std::string AssetUrl(const std::string& name);
};

}  // namespace zephra
