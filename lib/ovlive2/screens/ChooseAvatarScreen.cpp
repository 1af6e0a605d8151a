#include "lib/ovlive2/screens/ChooseAvatarScreen.h"

#include <utility>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/screens/AvatarPicture.h"
#include "lib/ovlive2/screens/CommunityTexts.h"
#include "platform/web/WebServices.h"

namespace ovlive2 {

using ovlive::Log;
using platform::Colour;
using platform::Rect;
using platform::ViewId;

namespace {

constexpr Colour kPanel{0.12f, 0.12f, 0.14f, 0.94f};
constexpr Colour kBar{0.43f, 0.52f, 0.64f, 1.0f};
constexpr Colour kCell{0.3f, 0.33f, 0.38f, 1.0f};
// Rows 2 "OK" and 9 the missing camera.
constexpr int kOk = 2, kNoCamera = 9;

}  // namespace

ChooseAvatarScreen::ChooseAvatarScreen(ChooseAvatarEnvironment environment) : m_env(std::move(environment)) {}

ChooseAvatarScreen::~ChooseAvatarScreen() {
    if (m_env.picker != nullptr && m_open) m_env.picker->Cancel();
    if (m_root != 0) m_env.web->Views().Destroy(m_root);
}

bool ChooseAvatarScreen::Start(ViewId holder, bool makePhoto) {
    Log("startPhotoLibraryPiker\n");
    platform::PicturePicker* picker = m_env.picker;
    if (picker == nullptr || !picker->SourceAvailable(platform::PictureSource::kLibrary) || holder == 0)
        return false;
    if (makePhoto && !picker->SourceAvailable(platform::PictureSource::kCamera)) {
        if (m_env.showAlert)
            m_env.showAlert(CommunityText(kNoCamera, m_env.language), CommunityText(kOk, m_env.language));
        return false;
    }
    if (m_open) picker->Cancel();
    platform::ViewTree& views = m_env.web->Views();
    if (m_root == 0 || !views.Exists(m_root)) {
        m_root = views.Create(Rect{});
        m_panel = 0;
    }
    views.SetFrame(m_root, m_env.tablet ? Rect{0, 0, 768, 1024} : Rect{0, 0, 320, 480});
    views.AddSubview(holder, m_root);
    const bool started = picker->Start(
        makePhoto ? platform::PictureSource::kCamera : platform::PictureSource::kLibrary,
        [this](std::vector<std::uint8_t> bytes) { Picked(std::move(bytes)); }, [this] { Closed(); });
    if (!started) {
        views.RemoveFromParent(m_root);
        return false;
    }
    m_open = true;
    ShowAlbum();
    views.SetTransition(m_root, platform::ViewTransition{true, platform::TransitionKind::kMoveIn,
                                                         platform::TransitionSide::kFromTop, 0.0f});
    // A picture the settings name is the player's choice as soon as the library shows.
    const std::string chosen = picker->ChosenPicture();
    if (!makePhoto && !chosen.empty()) Choose(chosen);
    return true;
}

// The picker's own view: the album's pictures by name, or the camera.
void ChooseAvatarScreen::ShowAlbum() {
    platform::ViewTree& views = m_env.web->Views();
    if (m_panel != 0) views.Destroy(m_panel);
    const float w = m_env.tablet ? 320.0f : 300.0f;
    const float x = m_env.tablet ? 224.0f : 10.0f;
    m_panel = views.Create(Rect{x, 60, w, 360});
    views.SetBackground(m_panel, kPanel);
    views.AddSubview(m_root, m_panel);
    const ViewId bar = views.Create(Rect{0, 0, w, 44});
    views.SetBackground(bar, kBar);
    views.SetText(bar,
                  m_env.picker->Source() == platform::PictureSource::kCamera ? "Camera" : "Photo Albums");
    views.AddSubview(m_panel, bar);
    float y = 52.0f;
    if (m_env.picker->Source() == platform::PictureSource::kLibrary) {
        for (const std::string& name : m_env.picker->AlbumPictures()) {
            if (y > 310.0f) break;
            const ViewId cell = views.Create(Rect{8, y, w - 16, 36});
            views.SetBackground(cell, kCell);
            views.SetText(cell, name);
            views.AddSubview(m_panel, cell);
            y += 42.0f;
        }
    }
    const ViewId cancel = views.Create(Rect{8, 318, w - 16, 34});
    views.SetBackground(cancel, kBar);
    views.SetText(cancel, "Cancel");
    views.AddSubview(m_panel, cancel);
}

bool ChooseAvatarScreen::Press(const std::string& name) {
    if (!m_open) return false;
    if (name == "cancel") return m_env.picker->Cancel();
    return Choose(name);
}

bool ChooseAvatarScreen::Choose(const std::string& name) {
    return m_open && m_env.picker->Choose(name);
}

void ChooseAvatarScreen::Closed() {
    m_open = false;
    if (m_panel != 0) m_env.web->Views().Destroy(m_panel);
    m_panel = 0;
    m_env.web->Views().RemoveFromParent(m_root);
}

void ChooseAvatarScreen::Picked(std::vector<std::uint8_t> bytes) {
    Closed();
    const AvatarPicture avatar = MakeAvatar(bytes.data(), bytes.size());
    if (avatar.outcome != AvatarPicture::kMade) {
        m_outcome = avatar.outcome == AvatarPicture::kTooLarge ? "too large" : "not a picture";
        Log("avatar picture refused: %s\n", m_outcome.c_str());
        return;
    }
    m_outcome = "made";
    Log("return copy image size = %d x %d\n", AvatarPicture::kSide, AvatarPicture::kSide);
    m_avatar = avatar.png;
    // Handed whole: the state object replaces its photo under its lock, then its worker sends it.
    if (m_env.state == nullptr) return;
    m_env.state->RequestPhotoUpload(avatar.png);
    if (m_env.uploadStarted) m_env.uploadStarted();
}

}  // namespace ovlive2
