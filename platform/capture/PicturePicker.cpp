#include "platform/capture/PicturePicker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace platform {

bool PlainFileName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool PicturePicker::SourceAvailable(PictureSource source) const {
    if (source == PictureSource::kCamera) return !m_settings.cameraStill.empty();
    return !m_settings.albumFolder.empty();
}

bool PicturePicker::Start(PictureSource source, Picked picked, Cancelled cancelled) {
    if (!SourceAvailable(source)) return false;
    m_source = source;
    m_picked = std::move(picked);
    m_cancelled = std::move(cancelled);
    m_showing = true;
    return true;
}

std::vector<std::string> PicturePicker::AlbumPictures() const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_settings.albumFolder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error) && PlainFileName(it->path().filename().string()))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool PicturePicker::Read(const std::string& path, std::vector<std::uint8_t>& bytes) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool PicturePicker::Choose(const std::string& name) {
    if (!m_showing) return false;
    std::vector<std::uint8_t> bytes;
    if (m_source == PictureSource::kCamera) {
        if (!Read(m_settings.cameraStill, bytes)) return false;
    } else if (!PlainFileName(name) || !Read(m_settings.albumFolder + "/" + name, bytes)) {
        return false;
    }
    m_showing = false;
    m_cancelled = nullptr;
    Picked picked = std::move(m_picked);
    m_picked = nullptr;
    if (picked) picked(std::move(bytes));
    return true;
}

bool PicturePicker::Cancel() {
    if (!m_showing) return false;
    m_showing = false;
    m_picked = nullptr;
    Cancelled cancelled = std::move(m_cancelled);
    m_cancelled = nullptr;
    if (cancelled) cancelled();
    return true;
}

}  // namespace platform
