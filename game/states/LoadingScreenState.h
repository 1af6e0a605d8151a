#pragma once
// LoadingScreenState: the loading screen: a full-screen picture fitted to
// cover the screen (aligned to the bottom on wide screens), the progress bar
// near the bottom and a status text drawn over the bar. The base of the
// loading state; touches are not read while it is current.

#include <cstdint>
#include <memory>
#include <string>

#include "game/states/InputGameState.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class CProgressBar;
class IGameHost;

class LoadingScreenState : public InputGameState {
public:
    static constexpr int kBarBackgroundAnimation = 47;
    static constexpr int kBarFillAnimation = 50;
    static constexpr float kBarLength = 350.0f;

    // Takes the picture from the sprite cache (none when it cannot be
    // loaded) and places the frame; makes, loads and places the bar.
    LoadingScreenState(IGameHost& host, const std::string& pictureFile, std::int32_t pictureFrame);
    // Lowers the picture's use count; unloads and deletes the bar.
    ~LoadingScreenState() override;

    // Sets the game's loading-screen flag and forgets every touch.
    void ResumeState() override;
    void SuspendState() override {}
    void UpdateState() override {}
    // Picture, bar and status text in one scene on the screen.
    void RenderState() override;

    kesto::Pellis::Sprite* GetPicture() const { return m_picture; }
    std::int32_t GetPictureFrame() const { return m_pictureFrame; }
    float GetPictureX() const { return m_x; }
    float GetPictureY() const { return m_y; }
    float GetPictureScale() const { return m_scale; }
    const std::string& GetStatusText() const { return m_statusText; }
    CProgressBar& GetProgressBar() const { return *m_progressBar; }

protected:
    void SetStatusText(const std::string& text) { m_statusText = text; }
    // The picture, bar and text, inside a scene the caller opened.
    void DrawScreen();

private:
    void DrawStatusText();

    kesto::Pellis::Sprite* m_picture = nullptr;
    std::int32_t m_pictureFrame = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_scale = 1.0f;
    std::string m_statusText;
    std::unique_ptr<CProgressBar> m_progressBar;
};

}  // namespace game
