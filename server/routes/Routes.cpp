#include "server/routes/Routes.h"

namespace larkserver {

std::vector<SchemaStep> SchemaSteps() {
    std::vector<SchemaStep> steps;
    for (const auto& part : {
             LocatorSchema(),      BlobSchema(),      FileSchema(),
             AuthSchema(),         CommunitySchema(), CommunityLegacySchema(),
             CommunityWebSchema(), StorageSchema(),   ProfileSchema(),
             MessagingSchema(),    FeedSchema(),      AssetSchema(),
             SocialSchema(),       SimNetSchema(),    SimGameKitSchema(),
             ConfigSchema(),       EcommSchema(),     TrackingSchema(),
             CrossPromoSchema(),   AdServerSchema(),  OfferServerSchema(),
         })
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

void AddRoutes(Router& router, ServerContext& context) {
    // Before the authentication service: its "POST /{TYPE:USER}" would take
    // the acknowledgement's "/get_last_sent_package_id.php".
    AddTrackingRoutes(router, context);
    AddLocatorRoutes(router, context);
    AddBlobRoutes(router, context);
    AddFileRoutes(router, context);
    // Before the authentication's routes, whose "/{credential}" takes any single segment.
    AddSocialRoutes(router, context);
    AddAuthRoutes(router, context);
    AddCommunityRoutes(router, context);
    AddCommunityLegacyRoutes(router, context);
    AddCommunityWebRoutes(router, context);
    AddStoreReceiptRoutes(router, context);
    AddStorageRoutes(router, context);
    AddProfileRoutes(router, context);
    AddMessagingRoutes(router, context);
    AddFeedRoutes(router, context);
    AddCrossPromoRoutes(router, context);
    // After the cross-promotion check, whose script is a route of its own.
    AddAdServerRoutes(router, context);
    AddOfferServerRoutes(router, context);
    AddAssetRoutes(router, context);
    AddConfigRoutes(router, context);
    AddEcommRoutes(router, context);
    AddSimNetRoutes(router, context);
    AddSimFacebookRoutes(router, context);
    AddSimGameKitRoutes(router, context);
    AddVkRoutes(router, context);
    AddSimTwitterRoutes(router, context);
    AddSimWeiboRenrenRoutes(router, context);
    AddSimKakaoRoutes(router, context);
}

}  // namespace larkserver
