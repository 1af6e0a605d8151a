#pragma once
// The game's camera hooks over the shell: the host's stand-in camera
// (--camera-still) answers whether there is one, the shell opens its camera
// screen with the overlay picture and tells whether it is open. And the
// camera screen's services over the game: the overlay decoded by the game's
// image loader, the age gate, quest events and tracking through the game's
// session, shares through the social library.

#include "app/ShellServices.h"
#include "game/application/Game.h"

namespace sociallib {
class ClientSNSInterface;
}

namespace app {

void AddCameraHooks(Game::Services& services);

class GamePetPhotos : public PetPhotoServices {
public:
    // The game whose session the events go to (null: none yet), and the
    // social client the Facebook post goes through (null: none).
    void SetGame(Game* game, sociallib::ClientSNSInterface* social) {
        m_game = game;
        m_social = social;
    }

    platform::RgbaImage DecodePicture(const std::vector<std::uint8_t>& bytes) override;
    bool IsSharingLimited() override;
    void NotifyQuestEvent(int kind) override;
    void TrackPhoto(int first, int second) override;
    bool IsLoggedIn(int network) override;
    void Login(int network) override;
    void PostPhoto(int network, const std::string& message, const platform::RgbaImage& photo) override;

private:
    Game* m_game = nullptr;
    sociallib::ClientSNSInterface* m_social = nullptr;
};

}  // namespace app
