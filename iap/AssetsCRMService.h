#pragma once
// The assets service, registered as "AssetsCRMService": "download_icons"
// fetches one catalogue icon from the partner's assets server (found
// through the locator as "asset") and answers {"icon_name": save path +
// name, "icon_data": the bytes percent-encoded}; "check_metadata" fetches
// an asset's content hash and answers {"icon_hash", "asset_name"}. The
// service keeps no files: the caller stores what it is handed.
//
// A name goes into the URL path and into the file name the game writes, so
// only plain names ([A-Za-z0-9._-], no "..") are taken; another fails its
// request with 0x80000002 before anything is sent.

#include <cstdint>
#include <string>

#include "iap/PartnerResult.h"
#include "iap/PartnerService.h"

namespace iap {

// A "check_metadata" reply's body: {"icon_hash": its text "hash" (empty
// when the body is not JSON or has none), "asset_name": the name}.
// Outside input: any bytes.
std::string ReadMetadataAnswer(const std::string& body, const std::string& assetName);

class AssetsCRMService : public PartnerService {
public:
    // "client_id" and "save_path", texts, each optional: one absent or
    // mistyped leaves the setting as it was.
    class CreationSettings : public PartnerSettings {
    public:
        Code read(const ovwebtools::JsonReader& reader) override;
        void clear() override;

        std::string m_savePath;  // the icon name's prefix (no separator added)
    };

    class ResultAssets : public PartnerResult {
    public:
        ResultAssets();
    };

    // What the two requests differ in, besides their replies.
    struct Kind {
        const char* name;        // the request's
        const char* pathSuffix;  // after "assets/<client>/<name>"
        const char* recordType;  // the trace's request record
        const char* waiting;     // the trace's waiting-time text, before " : %.3lf seconds"
        const char* refusal;     // the message for a name that is not plain, after the tag
    };

    // GET https://<service>/assets/<client, encoded>/<name><suffix>.
    class AssetsRequest : public PartnerRequest {
    public:
        AssetsRequest(const Origin& origin, const Kind& kind);
        const char* GetName() const override { return m_kind.name; }
        Result& GetResult() override { return m_result; }
        Code CheckInput() override;
        Code Prepare(ovwebtools::UrlRequest& request) override;

        ResultAssets m_result;

    protected:
        const CreationSettings& AssetSettings() const;
        // The end time and the waiting time, traced.
        void Waited();

    private:
        const Kind& m_kind;
        std::int64_t m_startMs = 0;
        std::int64_t m_endMs = 0;
        double m_elapsedSeconds = 0;
    };

    class DownloadIconsRequest : public AssetsRequest {
    public:
        explicit DownloadIconsRequest(const Origin& origin);
        Code ProcessReply(std::string& body) override;
    };

    class CheckMetadataRequest : public AssetsRequest {
    public:
        explicit CheckMetadataRequest(const Origin& origin);
        Code ProcessReply(std::string& body) override;
    };

    explicit AssetsCRMService(PartnerSetup setup);
    ~AssetsCRMService() override;

    bool IsRequestSupported(const char* request) const override;

protected:
    PartnerRequest* MakeRequest(const char* name, const PartnerRequest::Origin& origin) override;

private:
    CreationSettings m_settings;
};

}  // namespace iap
