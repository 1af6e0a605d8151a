#pragma once
// GS_Splash: the title screen, the first screen of the game and the one a
// language change returns to. It shows the title picture in the frame of the
// screen class until the player taps or two seconds pass, then checks the
// free storage (an alert when it is short, the game goes on) and pushes the
// first loading: the player's town, or the sample town with the intro story
// when the story was never finished.

#include <cstdint>

#include "game/input/TouchDispatcher.h"
#include "game/input/TouchReceiver.h"
#include "game/states/CoverPicture.h"
#include "game/states/GameState.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class IGameHost;

class GS_Splash : public GameState, public TouchReceiver {
public:
    static constexpr const char* kPictureFile = "ui/splash.bsprite";
    static constexpr std::uint32_t kHoldMillis = 2000;
    // Free storage of this much or less brings the alert.
    static constexpr std::uint64_t kRequiredFreeBytes = 41943040;

    // The mode a language change starts the splash in (0: the first start).
    static constexpr std::int32_t kLanguageChangeMode = 2;

    // Paints `frame` of the picture where `place` puts it, as the splash does.
    static void PaintPicture(kesto::Pellis::Sprite& picture, std::int32_t frame, const CoverPlacement& place);

    // Takes the picture from the sprite cache (none when it cannot be loaded)
    // and fits the frame of `host`'s screen class to cover its screen.
    // `mode` tells who started it; the splash runs the same in every mode.
    explicit GS_Splash(IGameHost& host, std::int32_t mode = 0);
    // Lowers the picture's use count; forgets its receiver part when the
    // window stack still routes to it.
    ~GS_Splash() override;

    // Clears the touches and the town and quest-window flags, becomes the
    // window stack's background receiver and starts the two seconds.
    void ResumeState() override;
    void SuspendState() override {}
    // Stops the sounds still playing, delivers touches, and proceeds once
    // the two seconds are over.
    void UpdateState() override;
    void RenderState() override;

    TouchReceiver* GetReceiver() { return this; }
    // Takes the press, so that its release proceeds.
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override;
    // Proceeds (once): the storage check, then the loading state on this
    // state's machine. Its arguments are not read.
    void OnTouchRelease(int id, kesto::core::TVector2D<float> pos) override;

    kesto::Pellis::Sprite* GetPicture() const { return m_picture; }
    std::int32_t GetPictureFrame() const { return m_pictureFrame; }
    float GetPictureX() const { return m_place.x; }
    float GetPictureY() const { return m_place.y; }
    float GetPictureScale() const { return m_place.scale; }
    std::int32_t GetMode() const { return m_mode; }

private:
    std::int32_t m_mode = 0;
    kesto::Pellis::Sprite* m_picture = nullptr;
    std::int32_t m_pictureFrame = 0;
    CoverPlacement m_place;
    TouchDispatcher m_touchDispatcher;
    bool m_proceeded = false;
};

}  // namespace game
