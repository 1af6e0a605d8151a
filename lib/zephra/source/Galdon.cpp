#include "lib/zephra/source/Galdon.h"

#include <utility>

#include "lib/zephra/source/OpCodes.h"

namespace zephra {

namespace {

constexpr int kAssetServiceIndex = 6;

}  // namespace

Galdon::Galdon(const std::string& host, const std::string& clientId, ServiceEnvironment environment)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(kAssetServiceIndex), std::move(environment),
                         kAssetsAnswerLimit) {
    SetServiceUrl(host);
}

std::string Galdon::RangeText(int fromOffset, int toOffset) {
    std::string range;
    if (fromOffset >= 0) range += std::to_string(fromOffset);
    range += "-";
    if (toOffset >= 0 && toOffset >= fromOffset) range += std::to_string(toOffset);
    return range;
}

std::string Galdon::AssetUrl(const std::string& name) {
    std::string url = "https://" + GetHost();
    AppendParam(url, "/assets/", GetClientId());
    AppendParam(url, "/", name);
    return url;
}

int Galdon::GetAsset(const std::string& name, char** bytes, std::int32_t* length, int fromOffset,
                     int toOffset, const std::string& etag, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kDownloadCode;
    request->url = AssetUrl(name);
    if (!etag.empty()) request->requestHeaders["If-None-Match"] = etag;
    request->requestHeaders["Range"] = "bytes=" + RangeText(fromOffset, toOffset);
    return SendRequest(request, bytes, length);
}

int Galdon::UploadAsset(const std::string& accessToken, const std::string& name, const std::string& data,
                        bool override, bool onlyThisClient, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kUploadCode;
    request->method = static_cast<int>(ServiceMethod::kPost);
    request->url = AssetUrl(name);
    AppendParam(request->parameters, "access_token=", accessToken);
    AppendParam(request->parameters, "&data=", data);
    if (override) AppendParam(request->parameters, "&override=", "true");
    if (onlyThisClient) AppendParam(request->parameters, "&only_this_client=", "true");
    return SendRequestNoBody(request);
}

int Galdon::GetAssetMetadata(const std::string& name, const std::string& key, char** bytes,
                             std::int32_t* length, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = key == "hash" ? kHashCode : key == "size" ? kSizeCode : 0;
    request->url = AssetUrl(name);
    AppendParam(request->url, "/metadata/", key);
    return SendRequest(request, bytes, length);
}

int Galdon::CreateCoupons(const std::string& accessToken, const std::string& data, unsigned int couponLength,
                          unsigned int couponCount, unsigned int usesPerCoupon, std::string& codes,
                          const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kCreateCouponsCode;
    request->method = static_cast<int>(ServiceMethod::kPost);
    request->url = "https://" + GetHost();
    AppendParam(request->url, "/coupons/", GetClientId());
    AppendParam(request->parameters, "access_token=", accessToken);
    AppendParam(request->parameters, "&data=", data);
    AppendUnsignedParam(request->parameters, "&num=", couponCount, false);
    AppendUnsignedParam(request->parameters, "&length=", couponLength, false);
    AppendUnsignedParam(request->parameters, "&uses=", usesPerCoupon, false);
    return SendRequestText(request, codes);
}

int Galdon::GetCoupon(const std::string& code, char** bytes, std::int32_t* length,
                      const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kCouponCode;
    request->url = "https://" + GetHost();
    AppendParam(request->url, "/coupons/", GetClientId());
    // A code is what the player typed to redeem it: never logged.
    request->logUrl = request->url + (code.empty() ? "" : "/***");
    AppendParam(request->url, "/", code);
    return SendRequest(request, bytes, length);
}

int Galdon::GetAssetUrl(const std::string& name, std::string& address, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kUrlCode;
    request->url = AssetUrl(name) + "/url";
    return SendRequestText(request, address);
}

int Galdon::GetAssetETag(const std::string& name, std::string& etag, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->operationCode = kETagCode;
    request->method = static_cast<int>(ServiceMethod::kHead);
    request->url = AssetUrl(name);
    request->responseHeaders["ETag"];
    request->responseHeaders["Etag"];
    // A redirect is the answer: its tag is what the caller asks for.
    request->connectionSettings.followRedirects = false;
    // The headers are read after the send released the creator's reference.
    request->AddRef();
    const int status = SendRequestNoBody(request);
    request->completion.Lock();
    etag = request->responseHeaders["ETag"];
    if (etag.empty()) etag = request->responseHeaders["Etag"];
    request->completion.Unlock();
    request->Release();
    return status;
}

}  // namespace zephra
