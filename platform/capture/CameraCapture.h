#pragma once
// The device camera as the pet photo screen uses it. The phone's camera stack
// does not exist here: an ICameraSource stands in for it (the cameras there
// are and the still each delivers), and CaptureManager is the layer over it:
// one session on one camera, single stills (a front camera's mirrored), the
// switch between back and front, the device orientation and cameras plugged
// in or out. StillCameraSource serves fixed pictures and reports no camera
// until a setting turns it on. Main thread only: stills are delivered to the
// delegate before CaptureImage returns.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Pixels row by row from the top, four bytes each (R, G, B, A).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(int w, int h, std::uint32_t rgba = 0);
    bool Empty() const { return width <= 0 || height <= 0; }
    // 0xRRGGBBAA; 0 outside the picture.
    std::uint32_t At(int x, int y) const;
    void Set(int x, int y, std::uint32_t rgba);
};

enum class CameraPosition { kNone = 0, kBack = 1, kFront = 2 };

// The device's cameras.
class ICameraSource {
public:
    virtual ~ICameraSource() = default;
    // The cameras present, in the device's order.
    virtual std::vector<CameraPosition> Cameras() const = 0;
    // One still of the camera as it sees it; false with the error's text.
    virtual bool TakeStill(CameraPosition camera, RgbaImage& out, std::string& error) = 0;
    // The camera's video format (0 when it has none).
    virtual int FormatWidth(CameraPosition camera) const = 0;
    virtual int FormatHeight(CameraPosition camera) const = 0;
};

// The stand-in camera: a still per camera, served while turned on.
class StillCameraSource : public ICameraSource {
public:
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    // A camera at `camera` that delivers `still` (its size is the format).
    void SetStill(CameraPosition camera, RgbaImage still);

    std::vector<CameraPosition> Cameras() const override;
    bool TakeStill(CameraPosition camera, RgbaImage& out, std::string& error) override;
    int FormatWidth(CameraPosition camera) const override;
    int FormatHeight(CameraPosition camera) const override;

private:
    const RgbaImage* StillOf(CameraPosition camera) const;

    bool m_enabled = false;
    std::vector<std::pair<CameraPosition, RgbaImage>> m_stills;
};

// Whether the device has any camera at all.
bool HasCameraDevice(const ICameraSource& source);

class CaptureManager;

class ICaptureDelegate {
public:
    virtual ~ICaptureDelegate() = default;
    virtual void ImageWasCaptured(CaptureManager& manager, const RgbaImage& picture) = 0;
    virtual void CaptureFailed(CaptureManager& /*manager*/, const std::string& /*error*/) {}
};

class CaptureManager {
public:
    static constexpr float kDefaultAspect = 4.0f / 3.0f;

    // `orientation`: the device's orientation now (1 portrait, 2 upside
    // down, 3 landscape left, 4 landscape right; others are no orientation).
    CaptureManager(ICameraSource& source, ICaptureDelegate* delegate, int orientation);

    // The session on the back camera, else the front one; false when there is neither.
    bool SetupSession();
    // One still to the delegate (mirrored for the front camera), or its error.
    void CaptureImage();
    // What the camera sees now, as a still would show it (no delegate is
    // told); false while the session has no running camera.
    bool PreviewImage(RgbaImage& out);
    // The other camera; false with fewer than two or no current camera.
    bool ToggleCamera();
    unsigned CameraCount() const;
    // Width over height of the current camera's format; 4/3 when it has no size.
    float GetCameraAspect() const;
    // 1 to 4 are kept; unknown, face up and face down leave the last one.
    void DeviceOrientationDidChange(int orientation);
    int GetOrientation() const { return m_orientation; }
    // The camera of the session's own input (kNone without one).
    CameraPosition GetCurrentCamera() const { return m_videoInput; }
    bool HasInput() const { return m_inputCamera != CameraPosition::kNone; }

    // Hot-plug: a camera connected when the session has no camera input
    // becomes its input (not the switchable one); one disconnected takes the
    // input away.
    void OnCameraConnected(CameraPosition camera);
    void OnCameraDisconnected(CameraPosition camera);
    // Stops the session: no more stills or notifications.
    void KillSession();
    bool IsRunning() const { return m_running; }

private:
    bool HasCamera(CameraPosition camera) const;
    bool SeeNow(RgbaImage& still, std::string& error);

    ICameraSource& m_source;
    ICaptureDelegate* m_delegate;
    int m_orientation = 0;
    CameraPosition m_videoInput = CameraPosition::kNone;
    // The camera the session reads from (the video input, or one plugged in).
    CameraPosition m_inputCamera = CameraPosition::kNone;
    bool m_running = false;
};

}  // namespace platform
