/*
 * Serves two asset requests that share one course: CheckInput refuses a name that is not plain,
 * Prepare builds the GET and notes the start time, and ProcessReply traces the waiting time and
 * turns the body into the JSON answer. A constant Kind record holds the texts and the path suffix
 * in which the two differ, so the common steps sit in AssetsRequest. Client id and save path come
 * from the settings object the service owns.
 */
#include "iap/AssetsCRMService.h"

#include <cstring>

#include "iap/Fields.h"
#include "iap/Logger.h"
#include "webtools/Codecs.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"

namespace iap {

namespace {

constexpr PartnerChain kChain = {"AssetsCRMService", "/locate/asset", false, " Could not get response"};

constexpr PartnerResult::Names kResultNames = {"AssetsCRMService::ResultAssets", "assets_error",
                                               "m_assetsError", "assets_error_string", "m_assetsErrorString"};

constexpr AssetsCRMService::Kind kDownloadIcons = {"download_icons", "", "download_icons",
                                                   "[CRM] Waiting time for downloading an icon",
                                                   " Invalid icon name"};
// AssetsRequest keeps a reference to its Kind, not a copy, so a Kind has to outlive the requests;
// a namespace constant does. The record type in the trace is not the request's name here.
constexpr AssetsCRMService::Kind kCheckMetadata = {"check_metadata", "/metadata/hash", "get_metadata",
                                                   "[CRM] Waiting time for getting metadata for an asset",
                                                   " Invalid asset name"};

}  // namespace

std::string ReadMetadataAnswer(const std::string& body, const std::string& assetName) {
    std::string hash;
    // Clearing on failure keeps the answer's shape: both members are present, with an empty
    // icon_hash.
    if (ovwebtools::JsonReader(body).read("hash", hash) != kOk) hash.clear();
    ovwebtools::JsonWriter writer;
    writer.insert("icon_hash", hash);
    writer.insert("asset_name", assetName);
    return writer.ToString();
}

AssetsCRMService::ResultAssets::ResultAssets() : PartnerResult(kResultNames) {}

Code AssetsCRMService::CreationSettings::read(const ovwebtools::JsonReader& reader) {
    ReadIfTyped(reader, "client_id", m_clientId);
    ReadIfTyped(reader, "save_path", m_savePath);
    return kOk;
}

void AssetsCRMService::CreationSettings::clear() {
    m_clientId.clear();
    m_savePath.clear();
}

AssetsCRMService::AssetsRequest::AssetsRequest(const Origin& origin, const Kind& kind)
    : PartnerRequest(origin), m_kind(kind) {}

const AssetsCRMService::CreationSettings& AssetsCRMService::AssetsRequest::AssetSettings() const {
    // The downcast holds because the service's constructor hands its own CreationSettings to
    // PartnerService; another settings type there would break it.
    return static_cast<const CreationSettings&>(Settings());
}

Code AssetsCRMService::AssetsRequest::CheckInput() {
    if (IsPlainFileName(m_inputData)) return kOk;
    return Fail(kBadArgument, Tag() + m_kind.refusal);
}

Code AssetsCRMService::AssetsRequest::Prepare(ovwebtools::UrlRequest& request) {
    std::string path = "assets/";
    ovwebtools::UrlEncode(AssetSettings().m_clientId, path);
    // The name goes in unencoded, which relies on CheckInput having accepted it. Client "c1" and
    // name "sword.png" give "assets/c1/sword.png" for an icon and
    // "assets/c1/sword.png/metadata/hash" for metadata.
    path += "/" + m_inputData + m_kind.pathSuffix;
    request.SetUrl(GetServiceAddress(), path, 0);
    request.SetMethod(ovwebtools::UrlRequest::kGet);
    Logger& logger = Logger::GetInstance();
    m_startMs = logger.GetTimeMs();
    std::string record;
    logger.FormatRequest(record, GetServiceAddress() + "/" + path, "", "GET", "", m_kind.recordType);
    logger.Log(Logger::kLevelRecord, Logger::kKindRequest, record.c_str());
    return kOk;
}

void AssetsCRMService::AssetsRequest::Waited() {
    Logger& logger = Logger::GetInstance();
    m_endMs = logger.GetTimeMs();
    // The cast comes before the division to keep the fraction: 1000 to 2500 ms gives 1.5, traced
    // as "1.500 seconds".
    m_elapsedSeconds = static_cast<double>(m_endMs - m_startMs) / 1000.0;
    logger.Log(Logger::kLevelNotice, Logger::kKindInfo, "%s : %.3lf seconds", m_kind.waiting,
               m_elapsedSeconds);
}

AssetsCRMService::DownloadIconsRequest::DownloadIconsRequest(const Origin& origin)
    : AssetsRequest(origin, kDownloadIcons) {}

Code AssetsCRMService::DownloadIconsRequest::ProcessReply(std::string& body) {
    Waited();
    std::string encoded;
    ovwebtools::UrlEncode(body, encoded);
    ovwebtools::JsonWriter writer;
    // Plain concatenation: "icons/" and "sword.png" give "icons/sword.png", while "icons" would
    // give "iconssword.png".
    writer.insert("icon_name", AssetSettings().m_savePath + m_inputData);
    writer.insert("icon_data", encoded);
    m_outputData = writer.ToString();
    return kOk;
}

AssetsCRMService::CheckMetadataRequest::CheckMetadataRequest(const Origin& origin)
    : AssetsRequest(origin, kCheckMetadata) {}

Code AssetsCRMService::CheckMetadataRequest::ProcessReply(std::string& body) {
    Waited();
    m_outputData = ReadMetadataAnswer(body, m_inputData);
    return kOk;
}

// The base is constructed before m_settings, so PartnerService's constructor may bind the
// reference but must not use the object yet.
AssetsCRMService::AssetsCRMService(PartnerSetup setup)
    : PartnerService(kChain, std::move(setup), m_settings) {}

AssetsCRMService::~AssetsCRMService() {
    // Called here because m_settings and this class's overrides are gone once the base destructor
    // runs.
    Shutdown();
}

bool AssetsCRMService::IsRequestSupported(const char* request) const {
    return request != nullptr &&
           (std::strcmp(request, kDownloadIcons.name) == 0 || std::strcmp(request, kCheckMetadata.name) == 0);
}

PartnerRequest* AssetsCRMService::MakeRequest(const char* name, const PartnerRequest::Origin& origin) {
    if (std::strcmp(name, kDownloadIcons.name) == 0) return new DownloadIconsRequest(origin);
    // Whatever is not "download_icons" becomes a metadata request, so the name must have passed
    // IsRequestSupported first.
    return new CheckMetadataRequest(origin);
}

}  // namespace iap
