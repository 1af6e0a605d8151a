#pragma once
// The assets service's facade ("asset", manager slot 6, operations
// 4501-4509): asset downloads (whole, by range, or unless the entity tag
// still matches), uploads, an asset's hash, size, address and entity tag,
// and coupons. Only the upload and the coupon creation need a login and a
// token, for the scope "asset_upload"; the argument style answers -19 for a
// type not logged in before queueing.
//
// The request style stores the body as bytes (downloads, coupon lookup), as
// text (address, coupon creation, entity tag) or as items of response type
// 24 (hash and size; -12 when the answer is not JSON). The argument style
// writes into the caller's outputs (items are appended; an answer that is
// not JSON leaves them and answers 0). A 302 to the entity-tag request
// counts as 0. Offsets below 0 are not given.
//
// The two styles name some parameters apart: the download's offsets are
// "from_offset" and "to_offset" in the request style, "fromOffset" and
// "toOffset" in a queued task and the conditional download (4502, request
// style only); the upload's flag "override" and "_override"; the coupon
// numbers "length", "num", "uses" and "coupon_length",
// "number_of_coupons", "coupon_uses".
//
// The server's answers (ours): {"hash": 32 hex digits} for the hash,
// {"size": n} for the size, the new codes one per line for a coupon batch.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {

class Galdon;

class Zephra_Galdon : public ZephraFacade {
public:
    enum : int {
        kGetAsset = 4501,
        kGetAssetCheckEtag = 4502,
        kUploadAsset = 4503,
        kGetAssetHash = 4504,
        kGetAssetSize = 4505,
        kCreateCoupons = 4506,
        kGetCoupon = 4507,
        kGetAssetUrl = 4508,
        kGetAssetETag = 4509,
        kMetadataType = 24,  // the response type of hash and size items
    };
    static constexpr const char* kUploadScope = "asset_upload";

    explicit Zephra_Galdon(Zephra& client);

    // "asset_name" string, mandatory; "from_offset" and "to_offset" int, optional.
    int GetAsset(ZephraRequest* request);
    int GetAsset(const std::string& name, char** bytes, std::int32_t* length, int fromOffset, int toOffset,
                 bool async, OperationCallback callback, void* callerData);
    // "asset_name" and "Etag" strings, mandatory; "fromOffset" and "toOffset" int, optional.
    int GetAssetCheckEtag(ZephraRequest* request);
    // "asset_name" and "data" strings, mandatory; "override" (false) and
    // "only_this_client" (true) booleans, optional. The argument style sends
    // exactly `size` bytes of `data`.
    int UploadAsset(ZephraRequest* request);
    int UploadAsset(int credentialType, const std::string& name, const char* data, unsigned int size,
                    bool override, bool onlyThisClient, bool async, OperationCallback callback,
                    void* callerData);
    // "asset_name" string, mandatory.
    int GetAssetHash(ZephraRequest* request);
    int GetAssetHash(const std::string& name, std::vector<BaseJSONServiceResponse>* items, bool async,
                     OperationCallback callback, void* callerData);
    int GetAssetSize(ZephraRequest* request);
    int GetAssetSize(const std::string& name, std::vector<BaseJSONServiceResponse>* items, bool async,
                     OperationCallback callback, void* callerData);
    // "data" string, "length" and "num" unsigned, mandatory; "uses"
    // unsigned, optional (1). The argument style sends no default.
    int CreateCoupons(ZephraRequest* request);
    int CreateCoupons(int credentialType, const std::string& data, std::string* codes,
                      unsigned int couponLength, unsigned int couponCount, unsigned int usesPerCoupon,
                      bool async, OperationCallback callback, void* callerData);
    // "coupon_code" string, mandatory.
    int GetCoupon(ZephraRequest* request);
    int GetCoupon(const std::string& code, char** bytes, std::int32_t* length, bool async,
                  OperationCallback callback, void* callerData);
    // "asset_name" string, mandatory.
    int GetAssetUrl(ZephraRequest* request);
    int GetAssetUrl(const std::string& name, std::string* address, bool async, OperationCallback callback,
                    void* callerData);
    int GetAssetETag(ZephraRequest* request);
    int GetAssetETag(const std::string& name, std::string* etag, bool async, OperationCallback callback,
                     void* callerData);

    // The answers' readers. The hash of a hash answer's items: true when the
    // first is an object whose "hash" is 32 hexadecimal digits.
    static bool ReadAssetHash(const std::vector<BaseJSONServiceResponse>& items, std::string& hash);
    // The size of a size answer's items: true when the first is an object
    // whose "size" is a whole number from 0 up.
    static bool ReadAssetSize(const std::vector<BaseJSONServiceResponse>& items, std::uint64_t& size);
    // The codes of a coupon batch: its lines (a line may end in CR LF), none
    // empty, each of letters, digits and "-". False, `codes` untouched, for
    // anything else.
    static bool ReadCouponCodes(const std::string& answer, std::vector<std::string>& codes);

    Galdon* GetGaldon();

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;

private:
    // The body of both downloads.
    int Download(ZephraRequest* request, int fromOffset, int toOffset, const std::string& etag);
    // Hash and size in the request style, and in the argument style.
    int Metadata(ZephraRequest* request, const char* key);
    int Metadata(int operationCode, const std::string& name, std::vector<BaseJSONServiceResponse>* items,
                 bool async, OperationCallback callback, void* callerData);
};

}  // namespace zephra
