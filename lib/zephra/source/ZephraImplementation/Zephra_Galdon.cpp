#include "lib/zephra/source/ZephraImplementation/Zephra_Galdon.h"

#include <json/value.h>

#include <cstdlib>
#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Galdon.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr int kRedirect = 302;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsCodeCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// The entity tag of a redirect is the answer asked for.
int ETagResult(int status) {
    return status == kRedirect ? 0 : status;
}

// Where a text output goes: the caller's, or nowhere.
std::string& TextTarget(std::string* output, std::string& ignored) {
    return output != nullptr ? *output : ignored;
}

}  // namespace

Zephra_Galdon::Zephra_Galdon(Zephra& client) : ZephraFacade(client, kAssetService) {}

std::unique_ptr<BaseServiceManager> Zephra_Galdon::MakeManager(const std::string& address) {
    return std::make_unique<Galdon>(address, m_client.GetClientId(), m_client.GetEnvironment());
}

Galdon* Zephra_Galdon::GetGaldon() {
    return static_cast<Galdon*>(GetManager());
}

int Zephra_Galdon::Download(ZephraRequest* request, int fromOffset, int toOffset, const std::string& etag) {
    char* bytes = nullptr;
    std::int32_t length = 0;
    const int status = GetGaldon()->GetAsset(request->GetParameter("asset_name").asString(), &bytes, &length,
                                             fromOffset, toOffset, etag, request);
    return StoreBody(request, bytes, length, status);
}

int Zephra_Galdon::GetAsset(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetAsset,
                      {{"asset_name", Json::stringValue, true},
                       {"from_offset", Json::intValue, false},
                       {"to_offset", Json::intValue, false}},
                      begun))
        return begun;
    return Download(request, OptionalInt(request, "from_offset", -1), OptionalInt(request, "to_offset", -1),
                    std::string());
}

int Zephra_Galdon::GetAssetCheckEtag(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetAssetCheckEtag,
                      {{"asset_name", Json::stringValue, true},
                       {"Etag", Json::stringValue, true},
                       {"fromOffset", Json::intValue, false},
                       {"toOffset", Json::intValue, false}},
                      begun))
        return begun;
    return Download(request, OptionalInt(request, "fromOffset", -1), OptionalInt(request, "toOffset", -1),
                    request->GetParameter("Etag").asString());
}

int Zephra_Galdon::GetAsset(const std::string& name, char** bytes, std::int32_t* length, int fromOffset,
                            int toOffset, bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(kGetAsset, callback, callerData);
        task->parameters["asset_name"] = name;
        task->parameters["fromOffset"] = fromOffset;
        task->parameters["toOffset"] = toOffset;
        task->outputBytes = bytes;
        task->outputLength = length;
        return QueueTask(task);
    }
    const int started = StartService();
    if (started != 0) return started;
    return GetGaldon()->GetAsset(name, bytes, length, fromOffset, toOffset, std::string());
}

int Zephra_Galdon::UploadAsset(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kUploadAsset,
                      {{"asset_name", Json::stringValue, true},
                       {"data", Json::stringValue, true},
                       {"override", Json::booleanValue, false},
                       {"only_this_client", Json::booleanValue, false}},
                      begun))
        return begun;
    std::string token;
    const int tokened = GetRequestToken(request, kUploadScope, token);
    if (tokened != 0) return Store(request, tokened);
    return Store(request, GetGaldon()->UploadAsset(token, request->GetParameter("asset_name").asString(),
                                                   request->GetParameter("data").asString(),
                                                   OptionalBool(request, "override", false),
                                                   OptionalBool(request, "only_this_client", true), request));
}

int Zephra_Galdon::UploadAsset(int credentialType, const std::string& name, const char* data,
                               unsigned int size, bool override, bool onlyThisClient, bool async,
                               OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async) {
        auto* task = new AsyncRequestImpl(kUploadAsset, callback, callerData);
        task->parameters["accountType"] = credentialType;
        task->parameters["asset_name"] = name;
        task->parameters["dataSize"] = size;
        task->parameters["_override"] = override;
        task->parameters["only_this_client"] = onlyThisClient;
        task->inputBytes = data;
        return QueueTask(task);
    }
    std::string token;
    const int tokened = GetScopeToken(credentialType, kUploadScope, token);
    if (tokened != 0) return tokened;
    const std::string bytes = data != nullptr ? std::string(data, size) : std::string();
    return GetGaldon()->UploadAsset(token, name, bytes, override, onlyThisClient);
}

int Zephra_Galdon::Metadata(ZephraRequest* request, const char* key) {
    int begun = 0;
    if (!BeginRequest(request, std::string(key) == "hash" ? kGetAssetHash : kGetAssetSize,
                      {{"asset_name", Json::stringValue, true}}, begun))
        return begun;
    char* bytes = nullptr;
    std::int32_t length = 0;
    int result = GetGaldon()->GetAssetMetadata(request->GetParameter("asset_name").asString(), key, &bytes,
                                               &length, request);
    std::vector<BaseJSONServiceResponse> items;
    if (result == 0) result = BaseServiceManager::ParseMessages(bytes, length, items, kMetadataType);
    std::free(bytes);
    request->SetResponse(items);
    return Store(request, result);
}

int Zephra_Galdon::Metadata(int operationCode, const std::string& name,
                            std::vector<BaseJSONServiceResponse>* items, bool async,
                            OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(operationCode, callback, callerData);
        task->parameters["asset_name"] = name;
        task->outputList = items;
        return QueueTask(task);
    }
    const int started = StartService();
    if (started != 0) return started;
    char* bytes = nullptr;
    std::int32_t length = 0;
    const int status = GetGaldon()->GetAssetMetadata(name, operationCode == kGetAssetHash ? "hash" : "size",
                                                     &bytes, &length);
    // An answer that is not JSON leaves the list as it was: the status stands.
    if (status == 0 && items != nullptr)
        BaseServiceManager::ParseMessages(bytes, length, *items, kMetadataType);
    std::free(bytes);
    return status;
}

int Zephra_Galdon::GetAssetHash(ZephraRequest* request) {
    return Metadata(request, "hash");
}

int Zephra_Galdon::GetAssetHash(const std::string& name, std::vector<BaseJSONServiceResponse>* items,
                                bool async, OperationCallback callback, void* callerData) {
    return Metadata(kGetAssetHash, name, items, async, callback, callerData);
}

int Zephra_Galdon::GetAssetSize(ZephraRequest* request) {
    return Metadata(request, "size");
}

int Zephra_Galdon::GetAssetSize(const std::string& name, std::vector<BaseJSONServiceResponse>* items,
                                bool async, OperationCallback callback, void* callerData) {
    return Metadata(kGetAssetSize, name, items, async, callback, callerData);
}

int Zephra_Galdon::CreateCoupons(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kCreateCoupons,
                      {{"data", Json::stringValue, true},
                       {"length", Json::uintValue, true},
                       {"num", Json::uintValue, true},
                       {"uses", Json::uintValue, false}},
                      begun))
        return begun;
    std::string token;
    const int tokened = GetRequestToken(request, kUploadScope, token);
    if (tokened != 0) return Store(request, tokened);
    std::string codes;
    const int status = GetGaldon()->CreateCoupons(
        token, request->GetParameter("data").asString(), request->GetParameter("length").asUInt(),
        request->GetParameter("num").asUInt(), OptionalUnsigned(request, "uses", 1), codes, request);
    request->SetResponse(codes);
    return Store(request, status);
}

int Zephra_Galdon::CreateCoupons(int credentialType, const std::string& data, std::string* codes,
                                 unsigned int couponLength, unsigned int couponCount,
                                 unsigned int usesPerCoupon, bool async, OperationCallback callback,
                                 void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async) {
        auto* task = new AsyncRequestImpl(kCreateCoupons, callback, callerData);
        task->parameters["accountType"] = credentialType;
        task->parameters["data"] = data;
        task->parameters["coupon_length"] = couponLength;
        task->parameters["number_of_coupons"] = couponCount;
        task->parameters["coupon_uses"] = usesPerCoupon;
        task->outputText = codes;
        return QueueTask(task);
    }
    std::string token;
    const int tokened = GetScopeToken(credentialType, kUploadScope, token);
    if (tokened != 0) return tokened;
    std::string ignored;
    return GetGaldon()->CreateCoupons(token, data, couponLength, couponCount, usesPerCoupon,
                                      TextTarget(codes, ignored));
}

int Zephra_Galdon::GetCoupon(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetCoupon, {{"coupon_code", Json::stringValue, true}}, begun)) return begun;
    char* bytes = nullptr;
    std::int32_t length = 0;
    const int status =
        GetGaldon()->GetCoupon(request->GetParameter("coupon_code").asString(), &bytes, &length, request);
    return StoreBody(request, bytes, length, status);
}

int Zephra_Galdon::GetCoupon(const std::string& code, char** bytes, std::int32_t* length, bool async,
                             OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(kGetCoupon, callback, callerData);
        task->parameters["coupon_code"] = code;
        task->outputBytes = bytes;
        task->outputLength = length;
        return QueueTask(task);
    }
    const int started = StartService();
    if (started != 0) return started;
    return GetGaldon()->GetCoupon(code, bytes, length);
}

int Zephra_Galdon::GetAssetUrl(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetAssetUrl, {{"asset_name", Json::stringValue, true}}, begun)) return begun;
    std::string address;
    const int status =
        GetGaldon()->GetAssetUrl(request->GetParameter("asset_name").asString(), address, request);
    request->SetResponse(address);
    return Store(request, status);
}

int Zephra_Galdon::GetAssetUrl(const std::string& name, std::string* address, bool async,
                               OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(kGetAssetUrl, callback, callerData);
        task->parameters["asset_name"] = name;
        task->outputText = address;
        return QueueTask(task);
    }
    const int started = StartService();
    if (started != 0) return started;
    std::string ignored;
    return GetGaldon()->GetAssetUrl(name, TextTarget(address, ignored));
}

int Zephra_Galdon::GetAssetETag(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetAssetETag, {{"asset_name", Json::stringValue, true}}, begun)) return begun;
    std::string etag;
    const int status =
        GetGaldon()->GetAssetETag(request->GetParameter("asset_name").asString(), etag, request);
    request->SetResponse(etag);
    return Store(request, ETagResult(status));
}

int Zephra_Galdon::GetAssetETag(const std::string& name, std::string* etag, bool async,
                                OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(kGetAssetETag, callback, callerData);
        task->parameters["asset_name"] = name;
        task->outputText = etag;
        return QueueTask(task);
    }
    const int started = StartService();
    if (started != 0) return started;
    std::string ignored;
    return ETagResult(GetGaldon()->GetAssetETag(name, TextTarget(etag, ignored)));
}

bool Zephra_Galdon::ReadAssetHash(const std::vector<BaseJSONServiceResponse>& items, std::string& hash) {
    if (items.empty() || !items[0].GetJSONMessage().isObject()) return false;
    const Json::Value& value = items[0].GetJSONMessage()["hash"];
    if (!value.isString()) return false;
    const std::string text = value.asString();
    if (text.size() != 32) return false;
    for (const char c : text)
        if (!IsHexDigit(c)) return false;
    hash = text;
    return true;
}

bool Zephra_Galdon::ReadAssetSize(const std::vector<BaseJSONServiceResponse>& items, std::uint64_t& size) {
    if (items.empty() || !items[0].GetJSONMessage().isObject()) return false;
    const Json::Value& value = items[0].GetJSONMessage()["size"];
    const bool whole = value.type() == Json::intValue || value.type() == Json::uintValue;
    if (!whole || !value.isUInt64()) return false;
    size = value.asUInt64();
    return true;
}

bool Zephra_Galdon::ReadCouponCodes(const std::string& answer, std::vector<std::string>& codes) {
    std::vector<std::string> read;
    std::size_t start = 0;
    while (start < answer.size()) {
        std::size_t end = answer.find('\n', start);
        if (end == std::string::npos) end = answer.size();
        std::string line = answer.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) return false;
        for (const char c : line)
            if (!IsCodeCharacter(c)) return false;
        read.push_back(std::move(line));
        start = end + 1;
    }
    codes = std::move(read);
    return true;
}

}  // namespace zephra
