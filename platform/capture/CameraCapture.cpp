#include "platform/capture/CameraCapture.h"

#include <algorithm>
#include <utility>

namespace platform {

RgbaImage::RgbaImage(int w, int h, std::uint32_t rgba) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) Set(x, y, rgba);
}

std::uint32_t RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    return static_cast<std::uint32_t>(pixels[at]) << 24 | static_cast<std::uint32_t>(pixels[at + 1]) << 16 |
           static_cast<std::uint32_t>(pixels[at + 2]) << 8 | pixels[at + 3];
}

void RgbaImage::Set(int x, int y, std::uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    pixels[at] = static_cast<std::uint8_t>(rgba >> 24);
    pixels[at + 1] = static_cast<std::uint8_t>(rgba >> 16);
    pixels[at + 2] = static_cast<std::uint8_t>(rgba >> 8);
    pixels[at + 3] = static_cast<std::uint8_t>(rgba);
}

// ------------------------------------------------------------------ stand-in

void StillCameraSource::SetStill(CameraPosition camera, RgbaImage still) {
    for (auto& entry : m_stills) {
        if (entry.first != camera) continue;
        entry.second = std::move(still);
        return;
    }
    m_stills.emplace_back(camera, std::move(still));
}

const RgbaImage* StillCameraSource::StillOf(CameraPosition camera) const {
    if (!m_enabled) return nullptr;
    for (const auto& entry : m_stills)
        if (entry.first == camera) return &entry.second;
    return nullptr;
}

std::vector<CameraPosition> StillCameraSource::Cameras() const {
    std::vector<CameraPosition> cameras;
    if (!m_enabled) return cameras;
    for (const auto& entry : m_stills) cameras.push_back(entry.first);
    return cameras;
}

bool StillCameraSource::TakeStill(CameraPosition camera, RgbaImage& out, std::string& error) {
    const RgbaImage* still = StillOf(camera);
    if (still == nullptr || still->Empty()) {
        error = "The camera delivered no picture.";
        return false;
    }
    out = *still;
    return true;
}

int StillCameraSource::FormatWidth(CameraPosition camera) const {
    const RgbaImage* still = StillOf(camera);
    return still != nullptr ? still->width : 0;
}

int StillCameraSource::FormatHeight(CameraPosition camera) const {
    const RgbaImage* still = StillOf(camera);
    return still != nullptr ? still->height : 0;
}

bool HasCameraDevice(const ICameraSource& source) {
    return !source.Cameras().empty();
}

// ------------------------------------------------------------------ manager

CaptureManager::CaptureManager(ICameraSource& source, ICaptureDelegate* delegate, int orientation)
    : m_source(source), m_delegate(delegate) {
    DeviceOrientationDidChange(orientation);
}

bool CaptureManager::HasCamera(CameraPosition camera) const {
    const std::vector<CameraPosition> cameras = m_source.Cameras();
    return std::find(cameras.begin(), cameras.end(), camera) != cameras.end();
}

bool CaptureManager::SetupSession() {
    const CameraPosition first = HasCamera(CameraPosition::kBack)    ? CameraPosition::kBack
                                 : HasCamera(CameraPosition::kFront) ? CameraPosition::kFront
                                                                     : CameraPosition::kNone;
    if (first == CameraPosition::kNone) return false;
    m_videoInput = first;
    m_inputCamera = first;
    m_running = true;
    return true;
}

bool CaptureManager::SeeNow(RgbaImage& still, std::string& error) {
    error = "The camera is not running.";
    if (!m_running || m_inputCamera == CameraPosition::kNone ||
        !m_source.TakeStill(m_inputCamera, still, error))
        return false;
    // A front camera sees the player as a mirror does.
    if (m_videoInput == CameraPosition::kFront) {
        for (int y = 0; y < still.height; ++y)
            for (int x = 0; x < still.width / 2; ++x) {
                const std::uint32_t left = still.At(x, y);
                still.Set(x, y, still.At(still.width - 1 - x, y));
                still.Set(still.width - 1 - x, y, left);
            }
    }
    return true;
}

void CaptureManager::CaptureImage() {
    if (m_delegate == nullptr) return;
    RgbaImage still;
    std::string error;
    if (!SeeNow(still, error)) {
        m_delegate->CaptureFailed(*this, error);
        return;
    }
    m_delegate->ImageWasCaptured(*this, still);
}

bool CaptureManager::PreviewImage(RgbaImage& out) {
    std::string error;
    return SeeNow(out, error);
}

bool CaptureManager::ToggleCamera() {
    if (CameraCount() < 2) return false;
    const CameraPosition next = m_videoInput == CameraPosition::kBack    ? CameraPosition::kFront
                                : m_videoInput == CameraPosition::kFront ? CameraPosition::kBack
                                                                         : CameraPosition::kNone;
    if (next == CameraPosition::kNone) return false;
    if (!HasCamera(next)) {
        if (m_delegate != nullptr) m_delegate->CaptureFailed(*this, "The other camera is not there.");
        return false;
    }
    m_videoInput = next;
    m_inputCamera = next;
    return true;
}

unsigned CaptureManager::CameraCount() const {
    return static_cast<unsigned>(m_source.Cameras().size());
}

float CaptureManager::GetCameraAspect() const {
    const int width = m_source.FormatWidth(m_inputCamera);
    const int height = m_source.FormatHeight(m_inputCamera);
    if (width <= 0 || height <= 0) return kDefaultAspect;
    return static_cast<float>(width) / static_cast<float>(height);
}

void CaptureManager::DeviceOrientationDidChange(int orientation) {
    if (orientation >= 1 && orientation <= 4) m_orientation = orientation;
}

void CaptureManager::OnCameraConnected(CameraPosition camera) {
    if (!m_running || m_inputCamera != CameraPosition::kNone || !HasCamera(camera)) return;
    m_inputCamera = camera;
}

void CaptureManager::OnCameraDisconnected(CameraPosition camera) {
    if (camera == CameraPosition::kNone) return;
    m_inputCamera = CameraPosition::kNone;
    m_videoInput = CameraPosition::kNone;
}

void CaptureManager::KillSession() {
    m_running = false;
    m_delegate = nullptr;
}

}  // namespace platform
