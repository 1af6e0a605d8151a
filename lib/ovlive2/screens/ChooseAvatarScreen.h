#pragma once
// The community's choose-avatar screen (`ChooseAvatarViewControllerIPad`,
// `ChooseAvatarViewController`): a clear view over the community frame
// holding the picture picker (the photo album's pictures, or the camera),
// which a page's "signal-choose-photo" or "signal-user-camera" link starts.
// The picked picture is stretched to a 64 × 64 PNG here and handed whole to
// the state object's photo upload (its worker sends it); a file that is no
// picture, or too large, uploads nothing. Asking for the camera on a device
// without one shows the no-camera alert. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/capture/PicturePicker.h"
#include "platform/web/ViewTree.h"

namespace platform {
class WebServices;
}
namespace ovlive {
class LiveState;
}

namespace ovlive2 {

struct ChooseAvatarEnvironment {
    platform::WebServices* web = nullptr;
    bool tablet = false;
    int language = 0;
    platform::PicturePicker* picker = nullptr;
    ovlive::LiveState* state = nullptr;  // null: nothing is uploaded
    std::function<void(const std::string& message, const std::string& button)> showAlert;
    std::function<void()> uploadStarted;  // the avatar went to the state object; may be empty
};

class ChooseAvatarScreen {
public:
    explicit ChooseAvatarScreen(ChooseAvatarEnvironment environment);
    ~ChooseAvatarScreen();
    ChooseAvatarScreen(const ChooseAvatarScreen&) = delete;
    ChooseAvatarScreen& operator=(const ChooseAvatarScreen&) = delete;

    void SetLanguage(int language) { m_env.language = language; }
    // Starts the picker on the camera (`makePhoto`) or the album, its view
    // over `holder`; false (nothing shown) without an album or a holder, and
    // after the no-camera alert.
    bool Start(platform::ViewId holder, bool makePhoto);
    bool IsOpen() const { return m_root != 0 && m_open; }
    // "cancel" closes the picker without a picture; a picture's file name picks it.
    bool Press(const std::string& name);
    // The picture the player chose, by its album file name.
    bool Choose(const std::string& name);

    // The last avatar made (empty before the first), its PNG bytes.
    const std::vector<std::uint8_t>& Avatar() const { return m_avatar; }
    // What the last pick came to: "made", "not a picture", "too large" or "" before any.
    const std::string& LastOutcome() const { return m_outcome; }
    platform::ViewId Root() const { return m_root; }

private:
    void Picked(std::vector<std::uint8_t> bytes);
    void Closed();
    void ShowAlbum();

    ChooseAvatarEnvironment m_env;
    bool m_open = false;
    platform::ViewId m_root = 0, m_panel = 0;
    std::vector<std::uint8_t> m_avatar;
    std::string m_outcome;
};

}  // namespace ovlive2
