#include "larkhollow/ShellCamera.h"

#include "app/ShellCalls.h"
#include "datarecords/entities/TrackingLevel.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/ImageLoader.h"
#include "game/onlinecore/SocialNetworks.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboSNSWrapper.h"
#include "platform/capture/CameraCapture.h"
#include "platform/host/CameraStandIn.h"
#include "platform/host/PhotoAlbum.h"

namespace app {

namespace {

constexpr int kPhotoTrackingEvent = 36186;

}  // namespace

void AddCameraHooks(Game::Services& services) {
    // The hooks capture nothing and ask anew on each call.
    services.hasCamera = [] { return platform::HasCameraDevice(CameraStandIn()); };
    services.openCameraView = [](const std::vector<std::uint8_t>& overlay) {
        OpenCameraView(overlay.data(), overlay.size());
    };
    services.isCameraViewOpen = [] { return IsCameraViewOpen(); };
}

platform::RgbaImage GamePetPhotos::DecodePicture(const std::vector<std::uint8_t>& bytes) {
    platform::RgbaImage picture;
    std::vector<std::uint8_t> pixels =
        game::DecodeImageRgba(bytes.data(), bytes.size(), picture.width, picture.height);
    // The sizes were written into `picture` by the decoder, so a failure returns a fresh image
    // instead of sizes without pixels.
    if (pixels.empty()) return {};
    picture.pixels = std::move(pixels);
    return picture;
}

bool GamePetPhotos::IsSharingLimited() {
    // Without the game nothing could share.
    return m_game == nullptr || m_game->GetSession().coppaAccessor.IsCoppaLimited();
}

void GamePetPhotos::NotifyQuestEvent(int kind) {
    if (m_game != nullptr) m_game->GetSession().questEvents.NotifyEvent(kind, -1, 1);
}

void GamePetPhotos::TrackPhoto(int first, int second) {
    if (m_game != nullptr)
        m_game->GetSession().popupServices.SendTrackingEvent(kPhotoTrackingEvent,
                                                             {first, second, GetTrackingLevelValue()});
}

bool GamePetPhotos::IsLoggedIn(int network) {
    return m_game != nullptr && m_game->GetSession().socialNetworks.IsLoggedIn(network);
}

void GamePetPhotos::Login(int network) {
    if (m_game != nullptr) m_game->GetSession().socialNetworks.Login(network);
}

// A photo that cannot be encoded is not posted. Sina Weibo works without the social client; for
// other networks a null client drops the post. The two calls take message and bytes in opposite
// order, and both are strings, so a swap would still compile.
void GamePetPhotos::PostPhoto(int network, const std::string& message, const platform::RgbaImage& photo) {
    const std::vector<std::uint8_t> png = EncodePng(photo);
    if (png.empty()) return;
    const std::string bytes(png.begin(), png.end());
    if (network == game::kSocialSinaWeibo) {
        sociallib::sinaWeiboPostPhotoToWall(message, bytes);
    } else if (m_social != nullptr) {
        m_social->postPhotoToWallWithoutDialog(network, bytes, message);
    }
}

}  // namespace app
