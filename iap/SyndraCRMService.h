#pragma once
// The content-list service, registered as "SyndraCRMService": its one
// request "get_contentlist" fetches the player's purchasable content list
// from the configuration service ("/configs/users/me/iap", found through
// the locator as "config", authorised by the player's access token in the
// query) and hands the body on exactly as received. The access token is
// never logged.

#include <cstdint>
#include <string>

#include "iap/PartnerResult.h"
#include "iap/PartnerService.h"

namespace iap {

class SyndraCRMService : public PartnerService {
public:
    // "access_token" optional, "client_id" required (both texts).
    class CreationSettings : public PartnerSettings {
    public:
        // A failure is logged, clears the settings and is returned.
        Code read(const ovwebtools::JsonReader& reader) override;
        void clear() override;

        ovwebtools::OptionalArgument<std::string> m_accessToken;
    };

    class ResultSyndra : public PartnerResult {
    public:
        ResultSyndra();
    };

    // The frame's requests with the service's result record.
    class CRMRequest : public PartnerRequest {
    public:
        using PartnerRequest::PartnerRequest;
        Result& GetResult() override { return m_result; }

        ResultSyndra m_result;
    };

    class GetContentListRequest : public CRMRequest {
    public:
        using CRMRequest::CRMRequest;
        const char* GetName() const override { return "get_contentlist"; }
        // GET https://<service>/configs/users/me/iap?access_token=<encoded>;
        // 0x80003001 without an access token.
        Code Prepare(ovwebtools::UrlRequest& request) override;
        // The body becomes the output data.
        Code ProcessReply(std::string& body) override;

    private:
        std::int64_t m_preparedMs = 0;
        std::int64_t m_processedMs = 0;
        double m_waitedSeconds = 0;
    };

    explicit SyndraCRMService(PartnerSetup setup);
    ~SyndraCRMService() override;

    bool IsRequestSupported(const char* request) const override;

protected:
    PartnerRequest* MakeRequest(const char* name, const PartnerRequest::Origin& origin) override;
    // "access_token": the token becomes the value.
    void OtherSetting(const ovwebtools::CustomAttribute& attribute) override;

private:
    CreationSettings m_settings;
};

}  // namespace iap
