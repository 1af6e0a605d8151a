#pragma once
// The pet photo camera screen, made by the shell from the interface file
// "Photos" with the overlay picture (the pet's photo frame) and put over the
// game as a hosted screen. There are no native views here: this class keeps
// what they show (the preview's frame, the overlay's transform, which bar
// and buttons are up), draws them over the game (Draw, each refresh through
// the frame driver's overlay painter) and does what their actions,
// gestures and alerts ask: a shot from the device's camera, review, use or
// retake, the composed photo saved to the album or shared, exit through the
// shell. Main thread only: the capture delivers before CaptureImage returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/CameraCapture.h"

namespace platform {
class OverlayPainter;
class ScreenHost;
struct Size;
}  // namespace platform

namespace app {

class PetPhotoServices;
class ShellPlatform;
class TextSource;

// Tracking moments of the screen (event 36186, the first value).
constexpr int kPhotoTrackExit = 36204;
constexpr int kPhotoTrackCancel = 44356;
constexpr int kPhotoTrackAlbum = 36202;
constexpr int kPhotoTrackWeibo = 36203;
// Quest events: a photo saved, a photo shared.
constexpr int kQuestEventPhotoSaved = 34;
constexpr int kQuestEventPhotoShared = 28;

struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool Contains(ScreenPoint p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// A gesture recogniser's report.
enum class GestureState { kBegan = 1, kChanged = 2, kEnded = 3 };

class CameraViewController : public platform::ICaptureDelegate {
public:
    // What the screen stands on: the shell's platform (screen bounds, alerts,
    // the camera, the album) and the game's services around it (null: none).
    struct Context {
        ShellPlatform* platform = nullptr;
        TextSource* texts = nullptr;
        PetPhotoServices* photos = nullptr;
        // The device orientation now, and the last landscape one the shell saw.
        int orientation = 0;
        int lastLandscape = 3;
        // Called by the exit button: the shell takes the screen away.
        std::function<void()> exit;
    };

    static constexpr float kMaxOverlayScale = 2.0f;
    static constexpr float kMinOverlayScale = 0.33f;
    static constexpr float kToolbarThickness = 44.0f;
    static constexpr float kFlashSeconds = 0.4f;

    CameraViewController(platform::ScreenHost& screens, std::string interfaceFile);
    CameraViewController(platform::ScreenHost& screens, std::string interfaceFile, Context context);
    ~CameraViewController() override;
    CameraViewController(const CameraViewController&) = delete;
    CameraViewController& operator=(const CameraViewController&) = delete;

    // The encoded picture as the shell got it, and decoded (empty when the
    // picture was refused: the photo is then taken without a frame).
    void SetOverlayImage(const std::vector<std::uint8_t>& image);
    // Shows the screen: the set-up of its views and the capture session.
    void AddViewToWindow();
    void RemoveViewFromWindow();
    // Once a frame: the session reports that it runs (the shutter enables),
    // the flash fades.
    void Update(float seconds);

    // What the screen's views show, over the game (`screen` in points): the
    // camera's picture stretched over the preview (the taken one while it is
    // reviewed) with the overlay on it as the photo will hold it, the flash,
    // and the bar of the buttons that are up. Nothing while off the window.
    void Draw(const platform::Size& screen, platform::OverlayPainter& painter);
    // A tap at `point` (screen points): the enabled button of the bar up
    // there runs its action. False when no button took it.
    bool Tap(ScreenPoint point);

    // Button actions.
    void TakePhoto();
    void ToggleCamera();
    void Exit();
    void UseImage();
    void RetakePicture();
    // An alert's button (0 cancel); alerts of other screens are not this one's.
    void AlertClicked(int alert, int buttonIndex);
    // Gestures over the screen: the touch points, and the recogniser's scale,
    // rotation (radians) or translation since the gesture began.
    void ScaleOverlayImage(GestureState state, const std::vector<ScreenPoint>& touches, float scale);
    void RotateOverlayImage(GestureState state, const std::vector<ScreenPoint>& touches, float rotation);
    void MoveOverlayImage(GestureState state, const std::vector<ScreenPoint>& touches,
                          ScreenPoint translation);
    void DeviceOrientationDidChange(int orientation);

    // The capture's reports.
    void ImageWasCaptured(platform::CaptureManager& manager, const platform::RgbaImage& picture) override;
    void CaptureFailed(platform::CaptureManager& manager, const std::string& error) override;

    // What the views show.
    struct Buttons {
        bool photo = false, toggleCamera = false, exit = true, useImage = false, retake = false;
        bool toggleCameraHidden = false;
        bool toolbarA = true, toolbarB = false;
    };
    const Buttons& GetButtons() const { return m_buttons; }
    const std::string& UseImageTitle() const { return m_useImageTitle; }
    // The use-image question while it is shown (0: none).
    int UseImageAlert() const { return m_useImageAlert; }
    const std::string& InterfaceFile() const { return mInterfaceFile; }
    const std::vector<std::uint8_t>& OverlayImage() const { return mOverlay; }
    const platform::RgbaImage& OverlayPicture() const { return m_overlay; }
    bool IsOnWindow() const { return mOnWindow; }
    bool IsReviewing() const { return !m_photo.Empty(); }
    bool IsFlashShown() const { return m_flashShown; }
    const ScreenRect& PreviewFrame() const { return m_preview; }
    // The overlay's committed scale, angle and offset, and its frame on the
    // screen now (the box around it under the transform in progress).
    float OverlayScale() const { return m_scale; }
    float OverlayAngle() const { return m_angle; }
    ScreenPoint OverlayPosition() const { return m_position; }
    float OverlayScaleNow() const { return m_scale * m_tempScale; }
    ScreenRect OverlayFrame() const;
    const platform::RgbaImage& Photo() const { return m_photo; }
    const platform::RgbaImage& AugmentedPhoto() const { return m_augmented; }
    platform::CaptureManager* GetCaptureManager() const { return m_capture.get(); }

private:
    enum class Action { kExit, kTakePhoto, kToggleCamera, kRetake, kUseImage };
    struct BarButton {
        ScreenRect box;
        std::string title;
        bool enabled = false;
        Action action = Action::kExit;
    };
    // The bar that is up (empty size: none) and its buttons, along it.
    ScreenRect Bar(float screenWidth, float screenHeight) const;
    std::vector<BarButton> BarButtons(const ScreenRect& bar) const;

    void ViewDidLoad();
    void UpdateCameraView();
    void AugmentPhoto();
    void SaveAugmentedPhoto();
    void Share();
    int ShowAlert(const std::string& title, const std::string& message, const std::string& cancel,
                  const std::vector<std::string>& others);
    std::string Text(const char* key) const;
    void Track(int first, int second);
    void QuestEvent(int kind);
    static bool IsUsable(int orientation) { return orientation >= 1 && orientation <= 4; }

    platform::ScreenHost& mScreens;
    std::string mInterfaceFile;
    Context m_context;
    std::vector<std::uint8_t> mOverlay;
    platform::RgbaImage m_overlay;
    bool mOnWindow = false;

    float m_scale = 1.0f, m_angle = 0.0f;
    ScreenPoint m_position;
    float m_tempScale = 1.0f, m_tempAngle = 0.0f;
    ScreenPoint m_tempPosition;
    bool m_scalingStarted = false, m_rotationStarted = false, m_translationStarted = false;
    bool m_isStarting = false;
    bool m_sessionStarting = false;
    int m_orientation = 0;
    float m_screenWidth = 0.0f, m_screenHeight = 0.0f;
    ScreenRect m_preview;
    Buttons m_buttons;
    std::string m_useImageTitle;
    bool m_flashShown = false, m_flashFading = false;
    float m_flashSeconds = 0.0f;
    int m_useImageAlert = 0;
    bool m_shareOffered = false;
    platform::RgbaImage m_photo;
    platform::RgbaImage m_augmented;
    std::unique_ptr<platform::CaptureManager> m_capture;
    // The preview as last drawn, and what it was made of.
    struct Shown {
        std::vector<std::uint8_t> source;
        float scale = 0.0f, angle = 0.0f, x = 0.0f, y = 0.0f;
        ScreenRect preview;
        platform::RgbaImage picture;
    };
    Shown m_shown;
};

}  // namespace app
