/*
 * Shows the camera with a movable overlay picture on top, takes a photo, and saves or shares the
 * two composed into one. SetOverlayImage comes before AddViewToWindow, which opens the screen and
 * starts the session; Update then enables the shutter once the session runs. TakePhoto leads to
 * ImageWasCaptured or CaptureFailed, and UseImage asks a question that AlertClicked answers by
 * composing and saving. Draw and Tap take their buttons from the same Bar and BarButtons. The
 * overlay's placement is a settled part plus a temporary part that belongs to the gesture in
 * progress.
 */
#include "app/CameraViewController.h"

#include <algorithm>
#include <cmath>

#include "app/DeviceQueries.h"
#include "app/ShellPlatform.h"
#include "app/ShellServices.h"
#include "platform/capture/PhotoCompose.h"
#include "platform/screens/ScreenHost.h"
#include "platform/web/OverlayPainter.h"

namespace app {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kLanguageChinese = 8;
constexpr int kNetworkFacebook = 4;
constexpr int kNetworkSinaWeibo = 10;
constexpr int kWeiboPostValue = 52011;
// The initial fit of an overlay higher than the preview is wide.
constexpr float kTallOverlayFit = 0.73f;

// Radians for the overlay's starting turn: 2 is half a turn, 3 and 4 are quarter turns in opposite
// directions, and other values leave it unturned.
float AngleOf(int orientation) {
    switch (orientation) {
        case 2:
            return kPi;
        case 3:
            return kPi / 2.0f;
        case 4:
            return -kPi / 2.0f;
        default:
            return 0.0f;
    }
}

// `picture` stretched to `width` x `height` pixels (nearest neighbour).
platform::RgbaImage Stretched(const platform::RgbaImage& picture, int width, int height) {
    platform::RgbaImage out(width, height);
    // Multiplying before dividing keeps the source index in range: a 640-wide picture drawn 320
    // wide has x = 319 read column 638. With a size of 0 nothing is divided, as the inner loop
    // body does not run.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.Set(x, y, picture.At(x * picture.width / width, y * picture.height / height));
    return out;
}

platform::Rect ToRect(const ScreenRect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

CameraViewController::CameraViewController(platform::ScreenHost& screens, std::string interfaceFile)
    : CameraViewController(screens, std::move(interfaceFile), Context{}) {}

CameraViewController::CameraViewController(platform::ScreenHost& screens, std::string interfaceFile,
                                           Context context)
    : mScreens(screens), mInterfaceFile(std::move(interfaceFile)), m_context(std::move(context)) {}

CameraViewController::~CameraViewController() {
    RemoveViewFromWindow();
}

void CameraViewController::SetOverlayImage(const std::vector<std::uint8_t>& image) {
    mOverlay = image;
    m_overlay = m_context.photos != nullptr ? m_context.photos->DecodePicture(image) : platform::RgbaImage();
}

void CameraViewController::AddViewToWindow() {
    mOnWindow = true;
    mScreens.Open(platform::HostedScreen::Camera,
                  mInterfaceFile + ", overlay image of " + std::to_string(mOverlay.size()) + " bytes");
    ViewDidLoad();
}

void CameraViewController::RemoveViewFromWindow() {
    if (!mOnWindow) return;
    // Cleared before the calls below, so a nested or second removal, such as the destructor's
    // after KillCameraView, returns at once. The session ends before its screen closes.
    mOnWindow = false;
    if (m_capture != nullptr) m_capture->KillSession();
    mScreens.Close(platform::HostedScreen::Camera);
}

void CameraViewController::ViewDidLoad() {
    // While this is set, DeviceOrientationDidChange replaces an unusable orientation by the last
    // landscape one instead of ignoring it.
    m_isStarting = true;
    if (m_context.platform == nullptr ||
        !m_context.platform->GetScreenBounds(m_screenWidth, m_screenHeight)) {
        m_screenWidth = m_screenHeight = 0.0f;
    }
    m_preview = {0.0f, 0.0f, m_screenWidth, m_screenHeight};
    m_useImageTitle = Text("STR_PHOTO_USE");
    m_orientation = m_context.orientation;
    const int setupOrientation = IsUsable(m_orientation) ? m_orientation : m_context.lastLandscape;

    bool ready = false;
    platform::ICameraSource* cameras =
        m_context.platform != nullptr ? m_context.platform->Cameras() : nullptr;
    if (m_capture == nullptr && cameras != nullptr) {
        m_capture = std::make_unique<platform::CaptureManager>(*cameras, this, m_context.orientation);
        if (m_capture->CameraCount() < 2) m_buttons.toggleCameraHidden = true;
        ready = m_capture->SetupSession();
    }
    if (ready) {
        // The shutter waits for the session to report that it runs.
        m_buttons.photo = false;
        m_buttons.toggleCamera = true;
        m_sessionStarting = true;
        m_scale = m_tempScale = 1.0f;
        m_angle = m_tempAngle = 0.0f;
        m_scalingStarted = m_rotationStarted = m_translationStarted = false;
        m_tempPosition = {};
        const float ow = static_cast<float>(m_overlay.width);
        const float oh = static_cast<float>(m_overlay.height);
        // The position is the overlay's top left corner before scaling and turning. A 200 x 100
        // overlay on a 480 x 320 preview goes to (140, 110), which puts its centre at (240, 160).
        m_position = {m_preview.x + m_preview.width / 2.0f - ow / 2.0f, m_preview.height / 2.0f - oh / 2.0f};
        m_angle = AngleOf(setupOrientation);
        // In landscape the quarter turn lays the overlay's height along the preview's width, so
        // those two are compared. A height of 400 on a width of 320 gives 0.73 * 320 / 400 =
        // 0.584, or about 234 points across.
        if (oh > m_preview.width) m_scale = kTallOverlayFit * m_preview.width / oh;
    } else {
        m_buttons.photo = false;
        m_buttons.toggleCamera = false;
        ShowAlert("Error", "Your device has no camera.", "OK", {});
    }
    // Must run while m_isStarting is still set: it settles m_orientation and, through
    // UpdateCameraView, shrinks the preview from the whole screen to the area beside the toolbar.
    DeviceOrientationDidChange(m_orientation);
    m_isStarting = false;
}

void CameraViewController::Update(float seconds) {
    // m_sessionStarting is cleared on the first running report, so later calls leave the shutter
    // alone; otherwise it would come back on while a capture is pending.
    if (m_sessionStarting && m_capture != nullptr && m_capture->IsRunning()) {
        m_sessionStarting = false;
        m_buttons.photo = true;
    }
    if (m_flashFading) {
        m_flashSeconds -= seconds;
        if (m_flashSeconds <= 0.0f) {
            m_flashFading = false;
            m_flashShown = false;
            m_flashSeconds = 0.0f;
        }
    }
}

ScreenRect CameraViewController::OverlayFrame() const {
    const float ow = static_cast<float>(m_overlay.width);
    const float oh = static_cast<float>(m_overlay.height);
    const float scale = m_scale * m_tempScale;
    const float angle = m_angle + m_tempAngle;
    // The size of the upright box around the turned overlay. Absolute values make it the same for
    // turns in both directions: 200 x 100 at a quarter turn and scale 1 has c = 0 and s = 1, and
    // becomes 100 x 200.
    const float c = std::fabs(std::cos(angle));
    const float s = std::fabs(std::sin(angle));
    const float width = scale * (c * ow + s * oh);
    const float height = scale * (s * ow + c * oh);
    // The centre uses the unscaled size because scaling and turning happen about it, and the
    // position alone moves it. At position (140, 110) the 100 x 200 box starts at (190, 60).
    const float centreX = ow / 2.0f + m_position.x + m_tempPosition.x;
    const float centreY = oh / 2.0f + m_position.y + m_tempPosition.y;
    return {centreX - width / 2.0f, centreY - height / 2.0f, width, height};
}

void CameraViewController::ScaleOverlayImage(GestureState state, const std::vector<ScreenPoint>& touches,
                                             float scale) {
    // The end is handled before the touches are looked at, since lifted fingers may no longer be
    // reported. A settled 1.5 with a pinch of 1.2 becomes 1.8, and the temporary factor returns to
    // 1.
    if (state == GestureState::kEnded && m_scalingStarted) {
        m_scale *= m_tempScale;
        m_tempScale = 1.0f;
        m_scalingStarted = false;
        return;
    }
    if (touches.size() < 2) return;
    const ScreenRect frame = OverlayFrame();
    // Both fingers must be on the overlay's box. A pinch that begins beside it does not set
    // m_scalingStarted, so its later steps do nothing.
    if (!frame.Contains(touches[0]) || !frame.Contains(touches[1])) return;
    if (state == GestureState::kBegan) m_scalingStarted = true;
    if (!m_scalingStarted) return;
    // Replaced rather than multiplied: scale must be the whole factor since the gesture began, not
    // the change since the last call.
    m_tempScale = scale;
    // The limits apply to the product, so the temporary factor is cut to whatever brings the total
    // back to the limit.
    if (m_scale * m_tempScale > kMaxOverlayScale) {
        m_tempScale = kMaxOverlayScale / m_scale;
    } else if (m_scale * m_tempScale < kMinOverlayScale) {
        m_tempScale = kMinOverlayScale / m_scale;
    }
}

void CameraViewController::RotateOverlayImage(GestureState state, const std::vector<ScreenPoint>& touches,
                                              float rotation) {
    if (state == GestureState::kEnded && m_rotationStarted) {
        m_angle += m_tempAngle;
        m_tempAngle = 0.0f;
        m_rotationStarted = false;
        return;
    }
    if (touches.size() < 2) return;
    const ScreenRect frame = OverlayFrame();
    if (!frame.Contains(touches[0]) || !frame.Contains(touches[1])) return;
    if (state == GestureState::kBegan) m_rotationStarted = true;
    if (!m_rotationStarted) return;
    // Also the whole turn since the gesture began. It is added to m_angle at the end, where scales
    // multiply, so its neutral value is 0 and not 1.
    m_tempAngle = rotation;
}

void CameraViewController::MoveOverlayImage(GestureState state, const std::vector<ScreenPoint>& touches,
                                            ScreenPoint translation) {
    if (state == GestureState::kEnded) {
        // No started test is needed: without a begun move m_tempPosition is zero, and adding it
        // changes nothing.
        m_position.x += m_tempPosition.x;
        m_position.y += m_tempPosition.y;
        m_tempPosition = {};
        m_translationStarted = false;
        return;
    }
    // One finger is enough for a move. As the box includes m_tempPosition, it follows the finger
    // during the drag.
    if (touches.empty() || !OverlayFrame().Contains(touches[0])) return;
    if (state == GestureState::kBegan) m_translationStarted = true;
    if (!m_translationStarted) return;
    m_tempPosition = translation;
}

void CameraViewController::DeviceOrientationDidChange(int orientation) {
    if (m_capture != nullptr) m_capture->DeviceOrientationDidChange(orientation);
    // The capture manager has already received the raw value. For the layout, an unusable
    // orientation after the start changes nothing, so the last usable one stays.
    if (!IsUsable(orientation)) {
        if (!m_isStarting) return;
        orientation = m_context.lastLandscape;
    }
    m_orientation = orientation;
    UpdateCameraView();
}

void CameraViewController::UpdateCameraView() {
    const float t = kToolbarThickness;
    const float sw = m_screenWidth;
    const float sh = m_screenHeight;
    const float aspect =
        m_capture != nullptr ? m_capture->GetCameraAspect() : platform::CaptureManager::kDefaultAspect;
    // The default has the toolbar at the bottom. The cases must match those in Bar, which puts the
    // bar into the strip left out here.
    ScreenRect free{0.0f, 0.0f, sw, sh - t};
    switch (m_orientation) {
        case 2:
            free = {0.0f, t, sw, sh - t};
            break;
        case 3:
            free = {t, 0.0f, sw - t, sh};
            break;
        case 4:
            free = {0.0f, 0.0f, sw - t, sh};
            break;
        default:
            break;
    }
    // The aspect is height over width, and the largest rectangle of that shape is centred in the
    // free area. With 436 x 320 free and 0.75, h = min(320, 327) = 320 and w = min(436, 426.7) =
    // 426.7, leaving about 4.7 points at the left and right.
    const float h = std::min(free.height, aspect * free.width);
    const float w = std::min(free.width, free.height / aspect);
    m_preview = {free.x + (free.width - w) / 2.0f, free.y + (free.height - h) / 2.0f, w, h};
}

void CameraViewController::Draw(const platform::Size& screen, platform::OverlayPainter& painter) {
    if (!mOnWindow) return;
    // Painted back to front: black, the picture, the flash, then the toolbar, so the buttons stay
    // visible during the flash.
    painter.FillRect({0.0f, 0.0f, screen.width, screen.height}, {0.0f, 0.0f, 0.0f, 1.0f});
    platform::RgbaImage seen = m_photo;
    if (seen.Empty() && m_capture != nullptr) m_capture->PreviewImage(seen);
    const int width = static_cast<int>(std::lround(m_preview.width));
    const int height = static_cast<int>(std::lround(m_preview.height));
    if (!seen.Empty() && width > 0 && height > 0) {
        // One pixel a point, the overlay placed as the photo composes it.
        const platform::OverlayPlacement placement{m_scale * m_tempScale, m_angle + m_tempAngle,
                                                   m_position.x + m_tempPosition.x,
                                                   m_position.y + m_tempPosition.y};
        // Stretching and composing run again only when the picture, placement or preview changed,
        // so a still photo with a resting overlay is composed once. m_overlay is not compared:
        // OpenCameraView sets it once, before the first Draw.
        const bool same = m_shown.source == seen.pixels && m_shown.scale == placement.scale &&
                          m_shown.angle == placement.angle && m_shown.x == placement.x &&
                          m_shown.y == placement.y && m_shown.preview.x == m_preview.x &&
                          m_shown.preview.y == m_preview.y && m_shown.picture.width == width &&
                          m_shown.picture.height == height;
        if (!same) {
            const platform::PreviewFrame frame{m_preview.x, m_preview.y, static_cast<float>(width),
                                               static_cast<float>(height)};
            m_shown.picture =
                platform::ComposePhoto(Stretched(seen, width, height), m_overlay, placement, frame);
            m_shown.source = seen.pixels;
            m_shown.scale = placement.scale;
            m_shown.angle = placement.angle;
            m_shown.x = placement.x;
            m_shown.y = placement.y;
            m_shown.preview = m_preview;
        }
        painter.DrawPixels(ToRect(m_preview), m_shown.picture.pixels, width, height);
    }
    if (m_flashShown) {
        // Full white while the picture is awaited, then the share of kFlashSeconds still left:
        // half the time left gives 0.5.
        const float alpha = m_flashFading ? std::clamp(m_flashSeconds / kFlashSeconds, 0.0f, 1.0f) : 1.0f;
        painter.FillRect({0.0f, 0.0f, screen.width, screen.height}, {1.0f, 1.0f, 1.0f, alpha});
    }

    const ScreenRect bar = Bar(screen.width, screen.height);
    const std::vector<BarButton> buttons = BarButtons(bar);
    if (buttons.empty()) return;
    painter.FillRect(ToRect(bar), {0.12f, 0.12f, 0.14f, 1.0f});
    for (const BarButton& button : buttons) {
        const platform::Colour face = button.enabled ? platform::Colour{0.36f, 0.36f, 0.42f, 1.0f}
                                                     : platform::Colour{0.22f, 0.22f, 0.25f, 1.0f};
        const platform::Colour ink = button.enabled ? platform::Colour{1.0f, 1.0f, 1.0f, 1.0f}
                                                    : platform::Colour{0.6f, 0.6f, 0.6f, 1.0f};
        const ScreenRect& box = button.box;
        painter.FillRect(ToRect(box), face);
        if (button.action == Action::kTakePhoto) {
            // A ring round a lit middle.
            painter.FillRect({box.x + 4.0f, box.y + 4.0f, box.width - 8.0f, box.height - 8.0f},
                             {0.12f, 0.12f, 0.14f, 1.0f});
            painter.FillRect({box.x + 7.0f, box.y + 7.0f, box.width - 14.0f, box.height - 14.0f}, ink);
            continue;
        }
        // The title across the middle of the face.
        constexpr float kLine = 20.0f;
        painter.DrawText(
            {box.x + 2.0f, box.y + (box.height - kLine) / 2.0f, std::max(box.width, 60.0f), kLine},
            button.title, ink, platform::TextStyle::kLabel);
    }
}

ScreenRect CameraViewController::Bar(float screenWidth, float screenHeight) const {
    // On the side the free area leaves.
    const float t = kToolbarThickness;
    const float sw = m_screenWidth > 0.0f ? m_screenWidth : screenWidth;
    const float sh = m_screenHeight > 0.0f ? m_screenHeight : screenHeight;
    switch (m_orientation) {
        case 2:
            return {0.0f, 0.0f, sw, t};
        case 3:
            return {0.0f, 0.0f, t, sh};
        case 4:
            return {sw - t, 0.0f, t, sh};
        default:
            return {0.0f, sh - t, sw, t};
    }
}

std::vector<CameraViewController::BarButton> CameraViewController::BarButtons(const ScreenRect& bar) const {
    std::vector<BarButton> buttons;
    if (m_buttons.toolbarA) {
        buttons.push_back({{}, "Exit", m_buttons.exit, Action::kExit});
        buttons.push_back({{}, "", m_buttons.photo, Action::kTakePhoto});
        if (!m_buttons.toggleCameraHidden)
            buttons.push_back({{}, "Switch", m_buttons.toggleCamera, Action::kToggleCamera});
    } else if (m_buttons.toolbarB) {
        buttons.push_back({{}, "Retake", m_buttons.retake, Action::kRetake});
        buttons.push_back({{}, m_useImageTitle, m_buttons.useImage, Action::kUseImage});
    }
    if (buttons.empty()) return buttons;
    const float t = kToolbarThickness;
    const bool across = bar.width >= bar.height;
    // The bar is split into equal slots, and a button fills the middle half of its slot. With 480
    // points and three buttons a slot is 160, so faces are 80 long and start at 40, 200 and 360.
    // The shutter is then squared about the same centre.
    const float slot = (across ? bar.width : bar.height) / static_cast<float>(buttons.size());
    constexpr float kInset = 4.0f;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const float along = slot * static_cast<float>(i);
        ScreenRect& box = buttons[i].box;
        box = across ? ScreenRect{bar.x + along + slot / 4.0f, bar.y + kInset, slot / 2.0f, t - 2 * kInset}
                     : ScreenRect{bar.x + kInset, bar.y + along + slot / 4.0f, t - 2 * kInset, slot / 2.0f};
        if (buttons[i].action == Action::kTakePhoto) {
            // A round button as wide as the bar is thick.
            const float side = t - 2 * kInset;
            box = {box.x + (box.width - side) / 2.0f, box.y + (box.height - side) / 2.0f, side, side};
        }
    }
    return buttons;
}

bool CameraViewController::Tap(ScreenPoint point) {
    if (!mOnWindow) return false;
    for (const BarButton& button : BarButtons(Bar(m_screenWidth, m_screenHeight))) {
        if (!button.box.Contains(point)) continue;
        // A disabled button still takes the tap, so the caller sees it as handled.
        if (!button.enabled) return true;
        switch (button.action) {
            case Action::kExit:
                // Exit can destroy this controller through KillCameraView. What follows uses
                // nothing but the local button list and returns, and has to stay that way.
                Exit();
                break;
            case Action::kTakePhoto:
                TakePhoto();
                break;
            case Action::kToggleCamera:
                ToggleCamera();
                break;
            case Action::kRetake:
                RetakePicture();
                break;
            case Action::kUseImage:
                UseImage();
                break;
        }
        return true;
    }
    return false;
}

void CameraViewController::TakePhoto() {
    if (m_capture == nullptr) return;
    // Off while the capture is pending, so the player cannot start a second one. The flags change
    // before CaptureImage, so a result delivered during the call is not overwritten.
    m_buttons.photo = m_buttons.toggleCamera = m_buttons.exit = false;
    m_flashShown = true;
    m_capture->CaptureImage();
}

void CameraViewController::ImageWasCaptured(platform::CaptureManager& /*manager*/,
                                            const platform::RgbaImage& picture) {
    // With m_photo filled, Draw shows the still picture instead of the preview. Toolbar B replaces
    // A, and the flash that TakePhoto raised starts to fade, as the wait is over.
    m_photo = picture;
    m_buttons.retake = m_buttons.useImage = true;
    m_buttons.toolbarA = false;
    m_buttons.toolbarB = true;
    m_flashFading = true;
    m_flashSeconds = kFlashSeconds;
}

void CameraViewController::CaptureFailed(platform::CaptureManager& /*manager*/, const std::string& error) {
    m_buttons.exit = true;
    ShowAlert(error, "", "OK", {});
}

void CameraViewController::RetakePicture() {
    // An empty m_photo brings the live preview back. The composed picture goes too, so a later
    // save cannot use the rejected one; the overlay keeps its place.
    m_photo = {};
    m_augmented = {};
    m_buttons.retake = m_buttons.useImage = false;
    m_buttons.photo = m_buttons.toggleCamera = m_buttons.exit = true;
    m_buttons.toolbarA = true;
    m_buttons.toolbarB = false;
}

void CameraViewController::ToggleCamera() {
    if (m_capture == nullptr) return;
    m_capture->ToggleCamera();
    // The other camera may have a different aspect, so the preview is laid out anew.
    UpdateCameraView();
}

void CameraViewController::Exit() {
    Track(kPhotoTrackExit, 0);
    // This may destroy the controller, as KillCameraView does, so tracking comes first and no
    // member may be touched after the call.
    if (m_context.exit) m_context.exit();
}

void CameraViewController::UseImage() {
    // The order fixes the numbers AlertClicked gets: 0 cancels, 1 saves and 2 shares.
    std::vector<std::string> others = {Text("STR_PHOTO_SAVE")};
    // Without the game's services nothing could share.
    m_shareOffered = m_context.photos != nullptr && !m_context.photos->IsSharingLimited();
    // The offer is remembered, so AlertClicked judges button 2 by what the alert showed and not by
    // a limit that changed meanwhile.
    if (m_shareOffered) others.push_back(Text("STR_PHOTO_SHARE"));
    m_useImageAlert =
        ShowAlert(Text("STR_PETS_UI_PHOTO"), Text("STR_PHOTO_POPUP"), Text("STR_BUT_CANCEL"), others);
}

void CameraViewController::AlertClicked(int alert, int buttonIndex) {
    if (alert == 0 || alert != m_useImageAlert) return;
    // Cleared before acting, so a second report of the same alert does not save twice.
    m_useImageAlert = 0;
    switch (buttonIndex) {
        case 0:
            Track(kPhotoTrackCancel, 0);
            break;
        case 1:
            AugmentPhoto();
            SaveAugmentedPhoto();
            QuestEvent(kQuestEventPhotoSaved);
            break;
        case 2:
            if (!m_shareOffered) break;
            // Offline, the photo is still composed, saved and reported as saved; one more alert
            // names the missing network, and the shared event is not sent.
            if (IsNetworkReachable()) {
                Share();
            } else {
                AugmentPhoto();
                SaveAugmentedPhoto();
                QuestEvent(kQuestEventPhotoSaved);
                ShowAlert(Text("STR_POP_NO_INTERNET_TITLE"), Text("STR_ERROR_NO_INTERNET"), "OK", {});
            }
            break;
        default:
            break;
    }
}

void CameraViewController::Share() {
    const std::string message = Text("STR_SNS_PHOTO_SHARING");
    AugmentPhoto();
    SaveAugmentedPhoto();
    PetPhotoServices* photos = m_context.photos;
    if (photos != nullptr) {
        const bool chinese =
            m_context.texts != nullptr && m_context.texts->GetLanguageIndex() == kLanguageChinese;
        const int network = chinese ? kNetworkSinaWeibo : kNetworkFacebook;
        // Weibo gets the photo only when the player is logged in already, while Facebook gets it
        // without that test. For both, a missing login is started afterwards.
        if (!m_augmented.Empty() && (!chinese || photos->IsLoggedIn(network))) {
            photos->PostPhoto(network, message, m_augmented);
            if (chinese) Track(kPhotoTrackWeibo, kWeiboPostValue);
        }
        if (!photos->IsLoggedIn(network)) photos->Login(network);
    }
    QuestEvent(kQuestEventPhotoSaved);
    QuestEvent(kQuestEventPhotoShared);
}

void CameraViewController::AugmentPhoto() {
    if (m_photo.Empty()) return;
    // Takes the settled placement without the temporary parts, so a gesture's end must have been
    // handled for its change to count in the photo.
    const platform::OverlayPlacement placement{m_scale, m_angle, m_position.x, m_position.y};
    const platform::PreviewFrame preview{m_preview.x, m_preview.y, m_preview.width, m_preview.height};
    const int orientation = m_capture != nullptr ? m_capture->GetOrientation() : 0;
    m_augmented =
        platform::TurnUpright(platform::ComposePhoto(m_photo, m_overlay, placement, preview), orientation);
}

void CameraViewController::SaveAugmentedPhoto() {
    if (m_augmented.Empty()) return;
    std::string error = "This device has no photo album.";
    const bool saved =
        m_context.platform != nullptr && m_context.platform->WriteToPhotoAlbum(m_augmented, error);
    Track(kPhotoTrackAlbum, 0);
    if (saved) {
        ShowAlert(Text("STR_PETS_PHOTO_SUCCESS_TITLE"), Text("STR_PETS_PHOTO_SUCCESS"), "OK", {});
    } else {
        ShowAlert(Text("STR_POP_PURCHASE_ERROR_TITLE"), Text("STR_PETS_PHOTO_FAIL"), "OK", {});
    }
}

int CameraViewController::ShowAlert(const std::string& title, const std::string& message,
                                    const std::string& cancel, const std::vector<std::string>& others) {
    // Without a platform the handle is 0, which AlertClicked refuses, so no click can be taken for
    // this alert.
    return m_context.platform != nullptr ? m_context.platform->ShowAlert(title, message, cancel, others) : 0;
}

std::string CameraViewController::Text(const char* key) const {
    // Without a text manager the key itself is shown, so buttons and alerts are not blank.
    return m_context.texts != nullptr ? m_context.texts->GetString(key) : std::string(key);
}

void CameraViewController::Track(int first, int second) {
    if (m_context.photos != nullptr) m_context.photos->TrackPhoto(first, second);
}

void CameraViewController::QuestEvent(int kind) {
    if (m_context.photos != nullptr) m_context.photos->NotifyQuestEvent(kind);
}

}  // namespace app
